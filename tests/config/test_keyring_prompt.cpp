#include "config/PasswordProtection.h"

#include <QFile>
#include <QTest>

// The Secret Service asks the user to create a keyring and the answer comes later than a
// silent service is waited for: the answer decides where the key goes.
class KeyringPromptTest : public QObject {
    Q_OBJECT

private slots:
    void theUsersAnswerDecidesWhereTheKeyGoes() {
        const QString answer = qEnvironmentVariable("KERBO_TEST_PROMPT_ANSWER");
        if (answer.isEmpty())
            QSKIP("needs the prompting Secret Service of with-prompting-secret-service.sh");
        qunsetenv("KERBO_KEY_BACKEND");
        const QString keyFile =
            qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Orvane/Kerbo/password.key");
        QFile::remove(keyFile);

        QVERIFY(InitPasswordProtection(KeyBackend::Automatic));
        if (answer == QLatin1StringView("accept")) {
            QCOMPARE(ActiveKeyBackend(), KeyBackend::SecretService);
            QVERIFY(!QFile::exists(keyFile));
            QCOMPARE(TakeKeyFileNotice(), QString());
        } else {
            // Declined: the key goes to a file, and the user is told once where.
            QCOMPARE(ActiveKeyBackend(), KeyBackend::KeyFile);
            QVERIFY(QFile::exists(keyFile));
            QCOMPARE(TakeKeyFileNotice(), keyFile);
        }
        QCOMPARE(UnprotectPassword(ProtectPassword(QStringLiteral("s3cret"))),
                 QStringLiteral("s3cret"));
    }
};

QTEST_GUILESS_MAIN(KeyringPromptTest)
#include "test_keyring_prompt.moc"
