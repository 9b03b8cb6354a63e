// The password key is looked up when a password is first protected or read, never before; the
// demo's passwords never look it up. Its own process: the key is looked up once per process.
#include "config/PasswordProtection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestPasswordKeyOnFirstUse : public QObject {
    Q_OBJECT

private slots:
    void keyLookedUpOnlyForTheUsersPasswords() {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        qputenv("KERBO_KEY_BACKEND", "file");
        const QString keyFile = data.filePath(QStringLiteral("Orvane/Kerbo/password.key"));

        const QString demo = ProtectDemoPassword(QStringLiteral("demo secret"));
        QVERIFY(demo.startsWith(QStringLiteral("kerbo-demo1:")));
        QCOMPARE(UnprotectPassword(demo), QStringLiteral("demo secret"));
        QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("Orvane"))));
        QCOMPARE(ActiveKeyBackend(), KeyBackend::Automatic);

        const QString stored = ProtectPassword(QStringLiteral("user secret"));
        QVERIFY(stored.startsWith(QStringLiteral("kerbo1:")));
        QVERIFY(QFileInfo::exists(keyFile));
        QCOMPARE(ActiveKeyBackend(), KeyBackend::KeyFile);
        QCOMPARE(UnprotectPassword(stored), QStringLiteral("user secret"));
        // A demo password is not one of the user's, nor the other way round.
        QCOMPARE(UnprotectPassword(QStringLiteral("kerbo1:") + demo.mid(12)), QString());
        // The key file alone needs neither the keyring plugin nor the libraries it brings.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        for (const char* library : {"kerbo_keyring", "libgio-2.0", "libqt6keychain"})
            QVERIFY2(!mapped.contains(library), library);
    }
};

QTEST_GUILESS_MAIN(TestPasswordKeyOnFirstUse)
#include "test_password_key_on_first_use.moc"
