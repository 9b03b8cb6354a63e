// The user's own settings on Windows: the registry key HKCU\Software\Orvane\Kerbo, laid out as
// reg.exe shows it, and read back as they were saved.

#include "config/MailConfig.h"
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "tests/support/Wine.h"

#include <QMap>
#include <QProcess>
#include <QTest>

namespace {

// Writes settings through CSettingsStore and then examines them from two sides. One test has
// reg.exe list the keys and compares each value's type with the tables the program itself stores
// by; the others read back through the store. Every test starts by deleting the whole key, so none
// depends on another's leftovers. That deletion is why the tests run under Wine only.
const QString Key = QStringLiteral("HKCU\\Software\\Orvane\\Kerbo");
// The full section path, as the GetProfile calls and CMailConfig::Section take it; WriteMailConfig
// and StoreUidValues are given the bare name "Work" instead.
const QString Work = CSettingsStore::ConfigurationsPrefix + QStringLiteral("Work");

struct RegistryValue {
    QString type;
    QString data;
};

QString Reg(const QStringList& arguments) {
    QProcess reg;
    reg.start(QStringLiteral("reg.exe"), arguments);
    // A timeout or a crash gives a null string. The exit code is not looked at, so a command that
    // ran but failed still returns whatever it printed.
    if (!reg.waitForFinished(30000) || reg.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromLocal8Bit(reg.readAllStandardOutput());
}

// The values of one key as `reg query` lists them: "    Name    REG_SZ    data".
QMap<QString, RegistryValue> QueryValues(const QString& key) {
    QMap<QString, RegistryValue> values;
    for (const QString& line : Reg({QStringLiteral("query"), key}).split(QLatin1Char('\n'))) {
        // Trimming drops the indentation and any trailing carriage return, so the name is field 0.
        // Key paths and blank lines have no second field starting with REG_ and are passed over.
        const QStringList fields = line.trimmed().split(QStringLiteral("    "));
        if (fields.size() >= 2 && fields[1].startsWith(QLatin1StringView("REG_")))
            values[fields[0]] = {fields[1], fields.value(2)};
    }
    return values;
}

// Derives the expected type from the kind of member the table row points to: Port, an int, gives
// REG_DWORD, while a QString or an unsigned UidValidity gives REG_SZ.
template <typename Record> QString RegistryType(const CStoredValue<Record>& value) {
    // Unsigned numbers are kept as their decimal text.
    return std::holds_alternative<int Record::*>(value.member) ? QStringLiteral("REG_DWORD")
                                                               : QStringLiteral("REG_SZ");
}

CMailConfig Configuration() {
    CMailConfig config;
    config.Server = "imap.example";
    config.Username = "ann";
    // The comma, quotes, equals sign and space would show any quoting or splitting of the text on
    // its way through the store.
    config.Password = "pass, word=\"x\"";
    config.Port = 993;
    config.MailBoxName = "Archive/2026";
    config.Beep = config.FlashWindow = 1;
    config.SoundFilename = "C:\\Sounds\\ding.wav";
    config.Encryption = 2;
    config.TrustedCertificate = QString(64, 'a');
    config.UseIdle = 0;
    config.OAuthClientSecret = "client-secret";
    config.OAuthRefreshToken = "refresh-token"; // written only when the record holds one
    return config;
}

} // namespace

class TestWindowsSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection()); }
    void init() {
        // Must stay ahead of the deletion: skipping here leaves init before the user's key is
        // touched.
        if (!RunningUnderWine())
            QSKIP("This test rewrites the user's own Kerbo key; it runs in a Wine prefix only.");
        // The result is ignored because the key may not exist yet; the next line checks that no
        // values remain.
        Reg({QStringLiteral("delete"), Key, QStringLiteral("/f")});
        QVERIFY(QueryValues(Key).isEmpty());
    }

    void savedValuesHaveTheirRegistryTypes() {
        CSettingsStore store;
        QCOMPARE(store.FileName(), "HKEY_CURRENT_USER\\Software\\Orvane\\Kerbo");
        CAppSettings app;
        app.QueryTime = 10;
        app.MailClient = "C:\\Mail\\client.exe";
        CSettingsBatch batch;
        WriteAppSettings(batch, app);
        WriteMailConfig(batch, "Work", Configuration());
        QVERIFY(store.Commit(batch));
        // 4000000000 is above 2147483647, the largest signed 32-bit number, so a detour through
        // int would show in the text compared below.
        QVERIFY(StoreUidValues(store, "Work", 4000000000u, 17));
        CMailConfig recorded;
        recorded.UidValidity = 4000000000u;
        recorded.UidNext = 17;
        recorded.MoreMailBoxUids = "9 4 2 Lists";
        CSettingsBatch folders;
        QVERIFY(AddRecordedValues(store, folders, "Work", recorded));
        QVERIFY(store.Commit(folders));

        const QMap<QString, RegistryValue> own = QueryValues(Key + "\\Configurations\\Work");
        // Each row of the table must be present, so the three writes above have to cover all of
        // them between them. A value added to the table but written by none fails here by name.
        for (const CStoredValue<CMailConfig>& value : MailConfigValues()) {
            QVERIFY2(own.contains(value.name), value.name);
            QCOMPARE(own[value.name].type, RegistryType(value));
        }
        // reg.exe prints a REG_DWORD in hexadecimal: 993 is 3 * 256 + 14 * 16 + 1, hence 0x3e1.
        QCOMPARE(own["Port"].data, "0x3e1");
        QCOMPARE(own["Server"].data, "imap.example");
        QCOMPARE(own["UidValidity"].data, "4000000000");
        QCOMPARE(own["MoreMailBoxUids"].data, "9 4 2 Lists");
        for (const char* secret : {"Password", "OAuthClientSecret", "OAuthRefreshToken"})
            QVERIFY2(own[secret].data.startsWith("kerbo-dpapi1:"), qPrintable(own[secret].data));

        const QMap<QString, RegistryValue> global = QueryValues(Key);
        for (const CStoredValue<CAppSettings>& value : AppSettingsValues()) {
            QVERIFY2(global.contains(value.name), value.name);
            QCOMPARE(global[value.name].type, RegistryType(value));
        }
        QCOMPARE(global["Query Time"].data, "0xa");
        QCOMPARE(global["MailClient"].data, "C:\\Mail\\client.exe");
    }

    void valuesReadBackWithoutRegardToCase() {
        {
            // The writing store is destroyed at the end of this block, so the reads below go
            // through an object that never held the batch.
            CSettingsStore store;
            CSettingsBatch batch;
            WriteMailConfig(batch, "Work", Configuration());
            QVERIFY(store.Commit(batch));
        }
        const CSettingsStore store;
        QCOMPARE(store.GetProfileString("configurations\\WORK", "server"), "imap.example");
        QCOMPARE(store.GetProfileInt(Work, "PORT", 0), 993);
        // Text that spells a number reads as one, a number as its text.
        QCOMPARE(store.GetProfileInt(Work, "Server", 7), 7);
        QCOMPARE(store.GetProfileString(Work, "Port"), "993");
        QCOMPARE(store.GetProfileString(Work, "Absent", "fallback"), "fallback");
        CMailConfig read;
        // Set before reading, since ReadMailConfig gets no other word of which configuration to
        // read.
        read.Section = Work;
        ReadMailConfig(store, read);
        const CMailConfig saved = Configuration();
        QCOMPARE(read.Password, saved.Password);
        QCOMPARE(read.OAuthRefreshToken, saved.OAuthRefreshToken);
        QCOMPARE(read.SoundFilename, saved.SoundFilename);
        QCOMPARE(read.UseIdle, saved.UseIdle);
        QCOMPARE(read.TrustedCertificate, saved.TrustedCertificate);
    }

    void configurationKeysAreListedAndDeleted() {
        CSettingsStore store;
        // With no Configurations key there is no list at all, which differs from the empty list
        // expected at the end.
        QCOMPARE(store.EnumConfigurations(), std::nullopt);
        for (const char* name : {"Work", "alpha", "Zed"})
            QVERIFY(store.CreateKey(CSettingsStore::ConfigurationsPrefix + name));
        // Sorted without regard to case; by character code "alpha" would come after "Zed".
        QCOMPARE(store.EnumConfigurations(), QStringList({"alpha", "Work", "Zed"}));

        CSettingsBatch batch;
        // Deletes the key created as "Zed", in the same commit that writes a value to another
        // configuration.
        batch.DeleteConfiguration("ZED");
        batch.WriteProfileInt(CSettingsStore::ConfigurationsPrefix + "alpha", "Port", 1);
        QVERIFY(store.Commit(batch));
        QCOMPARE(store.EnumConfigurations(), QStringList({"alpha", "Work"}));
        QVERIFY(store.DeleteConfiguration("work"));
        // The second deletion finds no such key and reports false.
        QVERIFY(!store.DeleteConfiguration("work"));
        QVERIFY(store.DeleteConfiguration("alpha"));
        // The Configurations key outlives its last configuration.
        QCOMPARE(store.EnumConfigurations(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestWindowsSettings)
#include "test_windows_settings.moc"
