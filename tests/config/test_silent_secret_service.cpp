#include "config/PasswordProtection.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

// A session bus that accepts the connection and then says nothing, as a hung desktop
// service would. Its own process: the D-Bus client library keeps its first session bus.
class SilentSecretServiceTest : public QObject {
    Q_OBJECT

private slots:
    void fallsBackToKeyFileWithinTheTimeLimit() {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        QLocalServer silentBus;
        const QString socket = directory.filePath(QStringLiteral("bus"));
        QVERIFY(silentBus.listen(socket));
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(socket));
        qputenv("XDG_DATA_HOME", QFile::encodeName(directory.path()));
        qunsetenv("KERBO_KEY_BACKEND");

        QVERIFY(InitPasswordProtection(KeyBackend::Automatic));
        QCOMPARE(ActiveKeyBackend(), KeyBackend::KeyFile);
        const QString keyFile = directory.filePath(QStringLiteral("Orvane/Kerbo/password.key"));
        QVERIFY(QFile::exists(keyFile));
        // The user is told once where the key went instead of the keyring.
        QCOMPARE(TakeKeyFileNotice(), keyFile);
        QCOMPARE(TakeKeyFileNotice(), QString());
    }
};

QTEST_GUILESS_MAIN(SilentSecretServiceTest)
#include "test_silent_secret_service.moc"
