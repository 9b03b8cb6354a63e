// Writes the settings an end-to-end run of Kerbo starts with, into the store Kerbo itself
// reads (the XDG config location of this environment), with the password protected as
// Kerbo protects it. The password comes on standard input, never on the command line.
//
//   kerbo_e2e_settings PORT USER COUNT [NAME=VALUE ...]
//
// COUNT 0 writes one configuration "E2E" for USER; otherwise COUNT configurations "E2E 1"
// ... "E2E COUNT" for the users USER1 ... USERCOUNT. Each NAME=VALUE is an application
// value (MailClient=..., Query Time=...); Query Time is 1 unless given.
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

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
    if (!InitPasswordProtection()) {
        std::fputs("kerbo_e2e_settings: no password key\n", stderr);
        return 1;
    }
    const QString password = QTextStream(stdin).readLine();
    CSettingsStore store;
    bool written = store.WriteProfileInt(QString(), QStringLiteral("Query Time"), 1);
    for (const QString& value : args.mid(4)) {
        const qsizetype equals = value.indexOf(QLatin1Char('='));
        written &= equals > 0 &&
                   store.WriteProfileString(QString(), value.left(equals), value.mid(equals + 1));
    }
    for (int i = count ? 1 : 0; i <= count; ++i) {
        const QString name = count ? QStringLiteral("E2E %1").arg(i) : QStringLiteral("E2E");
        const QString user = count ? args[2] + QString::number(i) : args[2];
        const QString s = CSettingsStore::ConfigurationsPrefix + name;
        written &=
            store.WriteProfileString(s, QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        written &= store.WriteProfileInt(s, QStringLiteral("Port"), args[1].toInt());
        written &= store.WriteProfileInt(s, QStringLiteral("Encryption"), 2); // STARTTLS
        written &= store.WriteProfileString(s, QStringLiteral("Username"), user);
        written &=
            store.WriteProfileString(s, QStringLiteral("Password"), ProtectPassword(password));
        written &=
            store.WriteProfileString(s, QStringLiteral("MailBoxName"), QStringLiteral("INBOX"));
        written &= store.WriteProfileInt(s, QStringLiteral("FlashWindow"), 1);
        written &= store.WriteProfileInt(s, QStringLiteral("DisplayMBox"), 1);
        written &= store.WriteProfileInt(s, QStringLiteral("RunMailClient"), 1);
    }
    return written ? 0 : 1;
}
