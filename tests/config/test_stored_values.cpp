// The table of stored values over a real settings file: defaults, a full round trip, and
// which values each writer touches.

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

namespace {

// The full section path, which CreateKey, WriteProfileString and the Section field take.
// WriteMailConfig and the Store functions take the bare name "Work" instead, and in the file's own
// keys the same place reads "Configurations/Work/".
const QString Work = QStringLiteral("Configurations\\Work");

// Every key of the file, read past the store, as "group/name" -> text. QSettings keeps what it
// parsed per path, so it reads a copy under a new name.
QMap<QString, QString> FileValues(const QString& path) {
    // The result is an empty map when any step fails, so a test that checks for a missing key
    // should also check one that has to be there.
    QTemporaryFile copy;
    QFile file(path);
    // QSettings opens the copy by name, so the bytes have to leave the write buffer first. A
    // settings file of zero bytes passes, as write then returns 0, and gives an empty map too.
    if (!copy.open() || !file.open(QIODevice::ReadOnly) || copy.write(file.readAll()) < 0 ||
        !copy.flush())
        return {};
    QMap<QString, QString> values;
    QSettings settings(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values[key] = settings.value(key).toString();
    return values;
}

// The record for the round trip. Its texts carry what an INI file has to escape: commas, quotes,
// backslashes, line breaks and a letter outside ASCII. Section and the recorded UID values stay
// unset, because a save takes the name separately and must not write those values.
CMailConfig EveryValueSet() {
    CMailConfig config;
    config.Server = "imap.example";
    config.Username = "ann";
    config.Password = "pass, word=\"x\"";
    config.Port = 993;
    config.MailBoxName = "Archive/2026";
    config.Beep = config.FlashWindow = config.PlaySound = config.RunMailClient = 1;
    config.DisplayMBox = config.DesktopNotification = 1;
    config.SoundFilename = "/sounds/ding.wav";
    config.NewMailIconFilename = "/icons/new.ico";
    config.NoMailIconFilename = "/icons/none.ico";
    config.Encryption = 2;
    config.TrustedCertificate = QString(64, 'a');
    config.UseIdle = 0;
    config.Authentication = 1;
    config.OAuthProvider = 2;
    config.OAuthAuthorizationUrl = "https://id.example/authorize";
    config.OAuthTokenUrl = "https://id.example/token";
    config.OAuthScopes = "imap offline";
    config.OAuthClientId = "kerbo-client";
    // The endings "secret-42" here and "token-42" below are what the round trip searches for in
    // the file, so they must change together with that check.
    config.OAuthClientSecret = "client-secret-42";
    config.OAuthRefreshToken = "refresh-token-42";
    config.TokenCommand = "pass show \"mail token\"";
    // One folder name per line. The third has a comma, quotes and a backslash, so an escaping
    // mistake would split or alter it.
    config.MoreMailBoxNames = "Lists\nProjekte.Ärger\nA, b=\"c\" \\d";
    return config;
}

} // namespace

// Each test writes through m_store or the functions of StoredValues, then looks at the result from
// two sides: FileValues shows the raw text in the file, and ReadMailConfig or ReadAppSettings
// shows what the program gets back. Comparing whole maps from FileValues before and after a write
// proves that no other key was touched.
class StoredValuesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so on destruction the store goes before the directory that holds its
    // file.
    std::unique_ptr<CSettingsStore> m_store;
    QString Path() const { return m_dir->filePath("Kerbo.conf"); }

private slots:
    // Naming the backend keeps the run independent of a desktop keyring. It comes before all tests
    // because saving a password or token needs a key.
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    // Qt Test calls this before every test function and every data row, so each starts without a
    // settings file. The directory has to come first, since Path() reads m_dir.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<CSettingsStore>(Path());
    }

    void absentValuesReadAsTheirDefaults() {
        QVERIFY(m_store->CreateKey(Work));
        CMailConfig config;
        config.Section = Work;
        // Reading must replace these with the defaults 143 and 1, not leave fields alone when the
        // file has no value for them.
        config.Port = 1; // whatever the record held before
        config.UseIdle = 0;
        ReadMailConfig(*m_store, config);
        QCOMPARE(config.Port, 143);
        QCOMPARE(config.MailBoxName, "INBOX");
        QCOMPARE(config.UseIdle, 1);
        // A configuration announces by the message window and the desktop's notification
        // until the user chooses otherwise; by nothing else.
        QCOMPARE(config.DisplayMBox, 1);
        QCOMPARE(config.DesktopNotification, 1);
        QCOMPARE(config.Beep + config.FlashWindow + config.PlaySound + config.RunMailClient, 0);
        QCOMPARE(config.Password, QString());
        QCOMPARE(config.UidValidity, 0u);
        QCOMPARE(config.MoreMailBoxes(), QStringList());
        const CAppSettings settings = ReadAppSettings(*m_store);
        QCOMPARE(settings.QueryTime, 5);
        QCOMPARE(settings.MailClientForeground, 0);
        QCOMPARE(settings.DefaultConfiguration, QString());
        QCOMPARE(settings.Autostart, 0);
        QCOMPARE(settings.ShowMailHeaders, 1);
        QCOMPARE(settings.ProtocolLog, 0);
        // Quiet hours are offered for every night but kept off; the count shows on the icon.
        QCOMPARE(settings.QuietHours, 0);
        QCOMPARE(settings.QuietFrom, QStringLiteral("22:00"));
        QCOMPARE(settings.QuietTo, QStringLiteral("07:00"));
        // The seven low bits, one for each day of the week. The round trip below uses 0x1f, five
        // of them, to differ from this default.
        QCOMPARE(settings.QuietDays, 0x7f);
        QCOMPARE(settings.UnreadCountOnIcon, 1);
    }

    // The options' save writes every edited value, the password protected, and nothing the
    // program records itself.
    void savedValuesReadBackAsTheyWere() {
        const CMailConfig saved = EveryValueSet();
        CAppSettings settings;
        settings.QueryTime = 0;
        settings.MailClient = "/usr/bin/thunderbird";
        settings.MailClientWindowName = "Mozilla Thunderbird";
        settings.MailClientWorkingDirectory = "/home/ann";
        settings.MailClientForeground = 1;
        settings.DefaultConfiguration = "Work";
        settings.Autostart = 1;
        settings.ShowMailHeaders = 0;
        settings.ProtocolLog = 1;
        settings.QuietHours = 1;
        settings.QuietFrom = "23:30";
        settings.QuietTo = "06:15";
        settings.QuietDays = 0x1f;
        settings.UnreadCountOnIcon = 0;
        // Neither writer is given the store: both only fill the batch, and Commit brings it to the
        // file.
        CSettingsBatch batch;
        WriteMailConfig(batch, "Work", saved);
        WriteAppSettings(batch, settings);
        QVERIFY(m_store->Commit(batch));

        const QMap<QString, QString> file = FileValues(Path());
        // The record still holds these fields at their unset values. Writing them would wipe out
        // what StoreUidValues had recorded whenever the user saved the options.
        QVERIFY(!file.contains("Configurations/Work/UidValidity"));
        QVERIFY(!file.contains("Configurations/Work/UidNext"));
        QVERIFY(!file.contains("Configurations/Work/MoreMailBoxUids"));
        for (const char* name : {"Password", "OAuthClientSecret", "OAuthRefreshToken"}) {
            const QString stored = file.value(QStringLiteral("Configurations/Work/") + name);
            // A missing key reads as empty text and fails here as well.
            QVERIFY2(stored.startsWith("kerbo1:"), name);
            QVERIFY2(!stored.contains("secret-42") && !stored.contains("token-42"), name);
        }
        QCOMPARE(file.value("Configurations/Work/Port"), "993");
        // Application settings have no group, so the key stands alone.
        QCOMPARE(file.value("Query Time"), "0");

        CMailConfig read;
        read.Section = Work;
        ReadMailConfig(CSettingsStore(Path()), read);
        // The table's own rows drive the comparison: each holds a pointer to a member, applied to
        // both records. A value added to the table is covered at once, but it proves something
        // only if EveryValueSet gives it a value other than its default.
        for (const CStoredValue<CMailConfig>& value : MailConfigValues()) {
            const bool same = std::visit([&](auto member) { return read.*member == saved.*member; },
                                         value.member);
            QVERIFY2(same, value.name);
        }
        const CAppSettings readSettings = ReadAppSettings(CSettingsStore(Path()));
        for (const CStoredValue<CAppSettings>& value : AppSettingsValues()) {
            const bool same =
                std::visit([&](auto member) { return readSettings.*member == settings.*member; },
                           value.member);
            QVERIFY2(same, value.name);
        }
    }

    void uidRecordingWritesOnlyWhatChanged() {
        // The configuration has to exist first, as StoreUidValues refuses an unknown one.
        QVERIFY(m_store->WriteProfileString(Work, "Server", "imap.example"));
        QVERIFY(StoreUidValues(*m_store, "Work", 7, 100));
        QMap<QString, QString> expected = FileValues(Path());
        QCOMPARE(expected.value("Configurations/Work/UidValidity"), "7");
        QCOMPARE(expected.value("Configurations/Work/UidNext"), "100");

        // Only UidNext moves, from 100 to 120. Comparing the whole map also shows that no second
        // group "work" appeared beside "Work".
        QVERIFY(StoreUidValues(*m_store, "work", 7, 120)); // names ignore case
        expected["Configurations/Work/UidNext"] = "120";
        QCOMPARE(FileValues(Path()), expected);

        // A configuration deleted meanwhile is not brought back.
        QVERIFY(!StoreUidValues(*m_store, "Gone", 7, 120));
        QCOMPARE(FileValues(Path()), expected);

        // The further folders' values go with them; the first folder's stay as stored.
        CMailConfig recorded;
        // Both equal what is stored, so the folders' line is the only difference and the batch
        // gets exactly one write.
        recorded.UidValidity = 7;
        recorded.UidNext = 120;
        recorded.MoreMailBoxUids = "9 4 2 Lists\n1 2 0 Projekte.Ärger";
        CSettingsBatch batch;
        QVERIFY(AddRecordedValues(*m_store, batch, "Work", recorded));
        QCOMPARE(batch.Writes().size(), 1);
        QVERIFY(m_store->Commit(batch));
        CMailConfig read;
        read.Section = Work;
        ReadMailConfig(*m_store, read);
        QCOMPARE(read.MoreMailBoxUids, recorded.MoreMailBoxUids);
        QCOMPARE(read.UidNext, 120u);
    }

    // The further folders: each once, and never the first folder again.
    void moreMailBoxes_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("none") << "INBOX"
                              << "" << QStringList();
        QTest::newRow("in order") << "INBOX"
                                  << "Lists\nArchiv.2026" << QStringList{"Lists", "Archiv.2026"};
        // Empty lines and the second "Lists" drop out, while "lists" stays: apart from INBOX,
        // folder names differ by case.
        QTest::newRow("empty lines and twice")
            << "INBOX"
            << "\nLists\n\nLists\nlists" << QStringList{"Lists", "lists"};
        QTest::newRow("the first folder, INBOX in any case")
            << "inbox"
            << "Inbox\nINBOX\nLists" << QStringList{"Lists"};
        // INBOX is an ordinary further folder when another one is first; here "Lists" is the one
        // left out.
        QTest::newRow("another first folder") << "Lists"
                                              << "INBOX\nLists" << QStringList{"INBOX"};
    }
    void moreMailBoxes() {
        QFETCH(QString, first);
        QFETCH(QString, stored);
        QFETCH(QStringList, folders);
        CMailConfig config;
        config.MailBoxName = first;
        config.MoreMailBoxNames = stored;
        QCOMPARE(config.MoreMailBoxes(), folders);
    }

    void trustedCertificateWritesOnlyItself() {
        QVERIFY(m_store->WriteProfileString(Work, "Server", "imap.example"));
        QMap<QString, QString> expected = FileValues(Path());
        QVERIFY(StoreTrustedCertificate(*m_store, "Work", QString(64, 'b')));
        expected["Configurations/Work/TrustedCertificate"] = QString(64, 'b');
        QCOMPARE(FileValues(Path()), expected);
        // A slash separates groups in the file's keys, so such a name must be refused, not stored
        // under a group "Wo".
        QVERIFY(!StoreTrustedCertificate(*m_store, "Wo/rk", QString(64, 'b')));
    }

    // A save keeps the refresh token the program stored unless it brings a new one.
    void saveKeepsTheRefreshTokenUnlessItHasANewOne() {
        // No configuration was written before, so unlike StoreUidValues this call succeeds without
        // one.
        QVERIFY(StoreRefreshToken(*m_store, "Work", "rotated-by-the-program"));
        CMailConfig saved = EveryValueSet();
        // An empty token means there is no new one, so the save has to leave the key out; writing
        // the empty text would lose the login.
        saved.OAuthRefreshToken.clear();
        CSettingsBatch batch;
        WriteMailConfig(batch, "Work", saved);
        QVERIFY(m_store->Commit(batch));
        CMailConfig read;
        read.Section = Work;
        ReadMailConfig(*m_store, read);
        QCOMPARE(read.OAuthRefreshToken, "rotated-by-the-program");
    }

    void refreshTokenWritesOnlyItselfProtected() {
        QVERIFY(m_store->WriteProfileString(Work, "Server", "imap.example"));
        const QMap<QString, QString> before = FileValues(Path());
        QVERIFY(StoreRefreshToken(*m_store, "Work", "rotated-refresh-token"));
        QMap<QString, QString> after = FileValues(Path());
        // Taking the token out leaves a map that has to equal the one from before the call.
        const QString stored = after.take("Configurations/Work/OAuthRefreshToken");
        QVERIFY(!stored.contains("rotated"));
        QCOMPARE(UnprotectPassword(stored), "rotated-refresh-token");
        QCOMPARE(after, before);
    }
};

// A core application is enough, so the tests run without a display.
QTEST_GUILESS_MAIN(StoredValuesTest)
#include "test_stored_values.moc"
