// Writes the settings an end-to-end run of Kerbo starts with, into the store Kerbo itself
// reads (the XDG config location of this environment), with the password protected as
// Kerbo protects it. The password comes on standard input, never on the command line.
//
//   kerbo_e2e_settings PORT USER COUNT [NAME=VALUE ...]
//
// COUNT 0 writes one configuration "E2E" for USER; otherwise COUNT configurations "E2E 1"
// ... "E2E COUNT" for the users USER1 ... USERCOUNT. Each NAME=VALUE is an application
// value (MailClient=..., Query Time=...) or a value of every configuration (FlashWindow=0);
// Query Time is 1 unless given.
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <span>

namespace {

// Sets the value written as NAME=VALUE if the table stores one of that name.
template <typename Record>
bool SetValue(std::span<const CStoredValue<Record>> values, Record& record,
              const QString& assignment) {
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    const QString name = assignment.left(equals);
    const QString text = assignment.mid(equals + 1);
    for (const CStoredValue<Record>& value : values) {
        if (equals <= 0 || name.compare(QLatin1String(value.name), Qt::CaseInsensitive) != 0)
            continue;
        std::visit(
            [&](auto member) {
                using Type = std::remove_cvref_t<decltype(record.*member)>;
                if constexpr (std::is_same_v<Type, QString>)
                    record.*member = text;
                else
                    record.*member = Type(text.toLongLong());
            },
            value.member);
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Kerbo"));
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fputs("usage: kerbo_e2e_settings PORT USER COUNT [NAME=VALUE ...] < password\n",
                   stderr);
        return 2;
    }
    const int count = args[3].toInt();
    CAppSettings settings;
    settings.QueryTime = 1;
    QStringList configValues;
    for (const QString& assignment : args.mid(4)) {
        if (SetValue(AppSettingsValues(), settings, assignment))
            continue;
        CMailConfig probe;
        if (!SetValue(MailConfigValues(), probe, assignment)) {
            std::fprintf(stderr, "kerbo_e2e_settings: not a stored value: %s\n",
                         qPrintable(assignment));
            return 2;
        }
        configValues.append(assignment);
    }
    if (!InitPasswordProtection()) {
        std::fputs("kerbo_e2e_settings: no password key\n", stderr);
        return 1;
    }
    const QString password = QTextStream(stdin).readLine();
    CSettingsBatch batch;
    WriteAppSettings(batch, settings);
    for (int i = count ? 1 : 0; i <= count; ++i) {
        CMailConfig config;
        config.Server = QStringLiteral("127.0.0.1");
        config.Port = args[1].toInt();
        config.Encryption = 2; // STARTTLS
        config.Username = count ? args[2] + QString::number(i) : args[2];
        config.Password = password;
        config.MailBoxName = QStringLiteral("INBOX");
        config.FlashWindow = 1;
        config.DisplayMBox = 1;
        config.RunMailClient = 1;
        for (const QString& assignment : configValues)
            SetValue(MailConfigValues(), config, assignment);
        WriteMailConfig(batch, count ? QStringLiteral("E2E %1").arg(i) : QStringLiteral("E2E"),
                        config);
    }
    return CSettingsStore().Commit(batch) ? 0 : 1;
}
