/*
 * Checks that a protected password reads back under the key that made it and not otherwise, and
 * that the key ends up in the expected place. A case calls InitPasswordProtection, which loads or
 * creates the key, and then looks at the active backend, the key file, the marker file and a trip
 * through ProtectPassword and UnprotectPassword. The backend, the key and the environment
 * variables belong to the whole process, so init resets the environment and the cases initialise
 * the key anew. Cases that need a Secret Service are skipped unless KERBO_TEST_SECRET_SERVICE is
 * 1.
 */
#include "config/PasswordProtection.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qt6keychain/keychain.h>

#include <memory>
#include <sys/stat.h>

namespace {

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky, so a
// plain private file compares equal to 0600. A path that cannot be read gives -1, which equals no
// mode.
int ModeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// A missing file and an empty one both read as an empty array, which is why the cases also check
// the size or use QFile::exists.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An unset variable reads as empty and counts as no. This guard keeps RemoveSecretServiceKey away
// from the user's own keyring.
bool HasPrivateSecretService() {
    return qEnvironmentVariable("KERBO_TEST_SECRET_SERVICE") == QLatin1StringView("1");
}

} // namespace

class PasswordProtectionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();
    void undecryptableTextReadsEmpty_data();
    void undecryptableTextReadsEmpty();
    void keyFileIsPrivateAndKept();
    void damagedKeyFileIsNotReplaced();
    void automaticUsesKeyFileWithoutSessionBus();
    void keyInSecretServiceIsNeverReplaced();
    void secretServiceKeepsTheKey();
    void automaticPrefersAnExistingKeyFile();
    void environmentForcesKeyFile();

private:
    QString KeyDirectory() const { return m_data->filePath(QStringLiteral("Orvane/Kerbo")); }
    QString KeyFile() const { return KeyDirectory() + QStringLiteral("/password.key"); }
    QString Marker() const {
        return KeyDirectory() + QStringLiteral("/password.key-in-secret-service");
    }
    void RemoveSecretServiceKey();
    void UseKnownKey();

    std::unique_ptr<QTemporaryDir> m_data;
    QByteArray m_sessionBus;
};

void PasswordProtectionTest::initTestCase() {
    qunsetenv("KERBO_KEY_BACKEND");
    // Kept because some cases unset the variable; init puts it back from here.
    m_sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Every case starts with no key file, its own data directory and no key in the Secret Service.
void PasswordProtectionTest::init() {
    // Replacing the pointer deletes the previous directory, and with it that case's key file and
    // marker.
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    qunsetenv("KERBO_KEY_BACKEND");
    if (m_sessionBus.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_sessionBus);
    if (HasPrivateSecretService())
        RemoveSecretServiceKey();
}

void PasswordProtectionTest::RemoveSecretServiceKey() {
    // Both names have to be those under which the key is stored, or a key from an earlier case
    // would survive into the next.
    auto* job = new QKeychain::DeletePasswordJob(QStringLiteral("Kerbo"));
    job->setKey(QStringLiteral("password-key"));
    // The spy is connected before the job starts, so the signal cannot be missed.
    QSignalSpy finished(job, &QKeychain::Job::finished);
    job->start();
    // Waits for the end of the job without looking at its error, since having no key to delete is
    // a normal start.
    QVERIFY(finished.wait(10000));
}

void PasswordProtectionTest::roundTrip_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << QString();
    QTest::newRow("ASCII") << QStringLiteral("correct horse battery staple");
    QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b'c\\d\\\"");
    QTest::newRow("8-bit") << QStringLiteral("pässwörd€");
    QTest::newRow("500 characters") << QString(500, QLatin1Char('k'));
}

void PasswordProtectionTest::roundTrip() {
    QFETCH(QString, password);
    QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));

    const QString stored = ProtectPassword(password);
    QCOMPARE(UnprotectPassword(stored), password);
    // An empty password is stored as an empty string without a prefix. It has to leave here,
    // because every string contains the empty one and the searches below would fail.
    if (password.isEmpty()) {
        QCOMPARE(stored, QString());
        return;
    }
    QVERIFY(stored.startsWith(QLatin1StringView("kerbo1:")));
    QVERIFY(!stored.contains(password));
    const QByteArray utf8 = password.toUtf8();
    // Base64 without its last two characters is searched for as well, since inside longer data the
    // ending would differ. The 28 bytes of the ASCII row encode to 40 characters ending in "==",
    // of which the last form keeps 38.
    for (const QByteArray& form : {utf8, utf8.toBase64(), utf8.toBase64().chopped(2)})
        QVERIFY(!stored.toLatin1().contains(form));
    QVERIFY(ProtectPassword(password) != stored); // a fresh nonce each time
}

// The rows are protected under a key of known bytes, which each row loads again, so that only
// the damage keeps a row from reading back; the intact row shows it.
void PasswordProtectionTest::undecryptableTextReadsEmpty_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Qt Test runs a data function before the init() of its rows, so this one prepares a data
    // directory for itself.
    init();
    UseKnownKey();
    const QString good = ProtectPassword(QStringLiteral("secret"));
    QString flipped = good;
    const qsizetype middle = flipped.size() / 2;
    // Picks a letter that differs from the one in place. Both are Base64 letters, so the text
    // still decodes and the damage has to be noticed in the data.
    flipped[middle] = flipped[middle] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    // With the file gone, the next call creates another key. The text made under it is well formed
    // but does not belong to the key the rows load.
    QVERIFY(QFile::remove(KeyFile()));
    QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
    const QString otherKeys = ProtectPassword(QStringLiteral("secret"));

    QTest::newRow("intact") << good << QStringLiteral("secret");
    QTest::newRow("damaged") << flipped << QString();
    // Eight characters are two whole Base64 groups, so the rest still decodes and the loss shows
    // in the data.
    QTest::newRow("truncated") << good.chopped(8) << QString();
    QTest::newRow("under another key") << otherKeys << QString();
    // mid(7) drops the seven characters of "kerbo1:" and keeps the intact payload, so the prefix
    // alone is wrong here.
    QTest::newRow("wrong prefix") << QStringLiteral("kerbo2:") + good.mid(7) << QString();
    QTest::newRow("prefix in other case") << QStringLiteral("KERBO1:") + good.mid(7) << QString();
    QTest::newRow("plain old value") << QStringLiteral("secret") << QString();
    QTest::newRow("the Windows form") << QStringLiteral("kerbo-dpapi1:") + good.mid(7) << QString();
    QTest::newRow("prefix only") << QStringLiteral("kerbo1:") << QString();
    QTest::newRow("not base64") << QStringLiteral("kerbo1:%%%%not*base64") << QString();
    QTest::newRow("non-Latin-1 text") << QStringLiteral("kerbo1:€€€€") << QString();
    // Four Base64 characters hold three bytes.
    QTest::newRow("shorter than a nonce") << QStringLiteral("kerbo1:QUJD") << QString();
}

void PasswordProtectionTest::undecryptableTextReadsEmpty() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // init has given this row an empty directory, so without this call a new key would be created
    // and the intact row would fail too.
    UseKnownKey();
    QCOMPARE(UnprotectPassword(stored), expected);
}

void PasswordProtectionTest::UseKnownKey() {
    QVERIFY(QDir().mkpath(KeyDirectory()));
    QFile file(KeyFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 32 bytes is the size of a key file; a file of another length, as in
    // damagedKeyFileIsNotReplaced, is refused.
    QCOMPARE(file.write(QByteArray(32, 'K')), 32);
    // Closing writes out the buffered bytes before the key is loaded from the file.
    file.close();
    QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
}

void PasswordProtectionTest::keyFileIsPrivateAndKept() {
    QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
    QCOMPARE(ActiveKeyBackend(), KeyBackend::KeyFile);
    QCOMPARE(ModeOf(KeyDirectory()), 0700);
    QCOMPARE(ModeOf(KeyFile()), 0600);
    const QByteArray key = ReadBytes(KeyFile());
    QCOMPARE(key.size(), 32);
    // Hidden files are listed too, so a temporary file left over from creating the key would show.
    QCOMPARE(QDir(KeyDirectory()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("password.key")});

    const QString stored = ProtectPassword(QStringLiteral("pässwörd€"));
    // A second initialisation has to load the existing key and leave the file as it is, or
    // passwords stored earlier would become unreadable.
    QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
    QCOMPARE(ReadBytes(KeyFile()), key);
    QCOMPARE(UnprotectPassword(stored), QStringLiteral("pässwörd€"));

    // Another key cannot read it.
    QVERIFY(QFile::remove(KeyFile()));
    QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
    QVERIFY(ReadBytes(KeyFile()) != key);
    QCOMPARE(UnprotectPassword(stored), QString());
}

void PasswordProtectionTest::damagedKeyFileIsNotReplaced() {
    QVERIFY(QDir().mkpath(KeyDirectory()));
    QFile file(KeyFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("too short");
    file.close();

    // Neither backend may repair the nine bytes by writing a new key. After the refusal the
    // backend reads Automatic, which here means that no key is loaded, and ProtectPassword returns
    // an empty string.
    for (const KeyBackend backend : {KeyBackend::KeyFile, KeyBackend::Automatic}) {
        QVERIFY(!InitPasswordProtection(backend));
        QCOMPARE(ActiveKeyBackend(), KeyBackend::Automatic);
        QCOMPARE(ProtectPassword(QStringLiteral("secret")), QString());
        QCOMPARE(ReadBytes(KeyFile()), QByteArray("too short"));
    }
}

void PasswordProtectionTest::automaticUsesKeyFileWithoutSessionBus() {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QVERIFY(InitPasswordProtection(KeyBackend::Automatic));
    QCOMPARE(ActiveKeyBackend(), KeyBackend::KeyFile);
    QCOMPARE(ReadBytes(KeyFile()).size(), 32);
    // The marker stands for a key held by the Secret Service, so using a key file must not create
    // it.
    QVERIFY(!QFile::exists(Marker()));
}

// Once the Secret Service has held the key, a run in which it does not answer gets no key
// rather than a new key file that would orphan every stored password.
void PasswordProtectionTest::keyInSecretServiceIsNeverReplaced() {
    QVERIFY(QDir().mkpath(KeyDirectory()));
    // An empty file will do, as its existence alone carries the message.
    QFile marker(Marker());
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    QVERIFY(!InitPasswordProtection(KeyBackend::Automatic));
    QVERIFY(!QFile::exists(KeyFile()));
    QCOMPARE(ProtectPassword(QStringLiteral("secret")), QString());

    qputenv("KERBO_KEY_BACKEND", "file"); // the way to move to a key file for good
    QVERIFY(InitPasswordProtection(KeyBackend::Automatic));
    QCOMPARE(ActiveKeyBackend(), KeyBackend::KeyFile);
}

void PasswordProtectionTest::secretServiceKeepsTheKey() {
    if (!HasPrivateSecretService())
        QSKIP("No private Secret Service: run through with-secret-service.sh (needs "
              "dbus-run-session and gnome-keyring-daemon).");
    QVERIFY(InitPasswordProtection(KeyBackend::SecretService));
    QCOMPARE(ActiveKeyBackend(), KeyBackend::SecretService);
    const QString stored = ProtectPassword(QStringLiteral("pässwörd€"));

    // Initialising again must fetch the stored key and not make a new one; the text protected
    // before shows which of the two happened.
    QVERIFY(InitPasswordProtection(KeyBackend::SecretService));
    QCOMPARE(UnprotectPassword(stored), QStringLiteral("pässwörd€"));
    // Automatic has to arrive at the same key, with the marker written and no key file beside it.
    QVERIFY(InitPasswordProtection(KeyBackend::Automatic));
    QCOMPARE(ActiveKeyBackend(), KeyBackend::SecretService);
    QCOMPARE(UnprotectPassword(stored), QStringLiteral("pässwörd€"));
    QVERIFY(!QFile::exists(KeyFile()));
    QVERIFY(QFile::exists(Marker()));
}

void PasswordProtectionTest::automaticPrefersAnExistingKeyFile() {
    if (!HasPrivateSecretService())
        QSKIP("No private Secret Service: run through with-secret-service.sh.");
    // The key file exists before Automatic is asked, and it wins even though a Secret Service is
    // there to answer.
    QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
    const QString stored = ProtectPassword(QStringLiteral("secret"));

    QVERIFY(InitPasswordProtection(KeyBackend::Automatic));
    QCOMPARE(ActiveKeyBackend(), KeyBackend::KeyFile);
    QCOMPARE(UnprotectPassword(stored), QStringLiteral("secret"));
    QVERIFY(!QFile::exists(Marker()));
}

void PasswordProtectionTest::environmentForcesKeyFile() {
    if (!HasPrivateSecretService())
        QSKIP("No private Secret Service: run through with-secret-service.sh.");
    qputenv("KERBO_KEY_BACKEND", "file");
    QVERIFY(InitPasswordProtection(KeyBackend::Automatic));
    QCOMPARE(ActiveKeyBackend(), KeyBackend::KeyFile);

    // The variable is read again at each initialisation. By now a key file exists, which Automatic
    // would prefer, so this also shows that the variable overrules that preference.
    qputenv("KERBO_KEY_BACKEND", "secret-service");
    QVERIFY(InitPasswordProtection(KeyBackend::Automatic));
    QCOMPARE(ActiveKeyBackend(), KeyBackend::SecretService);
}

QTEST_GUILESS_MAIN(PasswordProtectionTest)
#include "test_password_protection.moc"
