// Passwords protected with DPAPI for the user who runs the tests, and every other text
// (the Linux form, damaged or foreign values) read as an empty password.

#include "config/PasswordProtection.h"

#include <QTest>

namespace {
const QLatin1StringView StoredPrefix("kerbo-dpapi1:");
const QLatin1StringView DemoPrefix("kerbo-dpapi-demo1:");
} // namespace

class TestWindowsPasswords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection()); }

    void roundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("ASCII") << QStringLiteral("correct horse battery staple");
        QTest::newRow("8-bit") << QStringLiteral("pässwörd€");
        // Where QtKeychain's Windows backend failed under Wine.
        QTest::newRow("600 characters") << QString(600, QLatin1Char('k'));
    }
    void roundTrip() {
        QFETCH(QString, password);
        const QString stored = ProtectPassword(password);
        QCOMPARE(UnprotectPassword(stored), password);
        if (password.isEmpty()) {
            QCOMPARE(stored, QString());
            return;
        }
        QVERIFY2(stored.startsWith(StoredPrefix), qPrintable(stored));
        const QByteArray utf8 = password.toUtf8();
        for (const QByteArray& form : {utf8, utf8.toBase64(), utf8.toBase64().chopped(2)})
            QVERIFY(!stored.contains(QString::fromUtf8(form)));
    }

    void otherTextReadsEmpty_data() {
        QTest::addColumn<QString>("stored");
        const QString good = ProtectPassword(QStringLiteral("secret"));
        const QString blob = good.sliced(StoredPrefix.size());
        // DPAPI does not sign every field of its blob's header, but the encrypted text and
        // its signature at the end are.
        QString flipped = good;
        const qsizetype end = flipped.size() - 24;
        flipped[end] = flipped[end] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        const QString demo = ProtectDemoPassword(QStringLiteral("secret"));

        QTest::newRow("encrypted part damaged") << flipped;
        QTest::newRow("truncated") << good.chopped(8);
        QTest::newRow("the Linux form") << QStringLiteral("kerbo1:") + blob;
        QTest::newRow("prefix in other case") << QString(StoredPrefix).toUpper() + blob;
        QTest::newRow("plain old value") << QStringLiteral("secret");
        QTest::newRow("prefix only") << QString(StoredPrefix);
        QTest::newRow("not base64") << StoredPrefix + QStringLiteral("%%%%not*base64");
        QTest::newRow("non-Latin-1 text") << StoredPrefix + QStringLiteral("€€€€");
        QTest::newRow("not a protected blob") << StoredPrefix + QStringLiteral("QUJD");
        // The demo's blob carries this process's secret; without it DPAPI refuses.
        QTest::newRow("the demo's blob as the user's")
            << StoredPrefix + demo.sliced(DemoPrefix.size());
    }
    void otherTextReadsEmpty() {
        QFETCH(QString, stored);
        QCOMPARE(UnprotectPassword(stored), QString());
    }

    void demoRoundTrip() {
        const QString stored = ProtectDemoPassword(QStringLiteral("kerbo-demo"));
        QVERIFY2(stored.startsWith(DemoPrefix), qPrintable(stored));
        QCOMPARE(UnprotectPassword(stored), QStringLiteral("kerbo-demo"));
        const QString user = ProtectPassword(QStringLiteral("kerbo-demo"));
        QCOMPARE(UnprotectPassword(DemoPrefix + user.sliced(StoredPrefix.size())), QString());
    }
};

QTEST_GUILESS_MAIN(TestWindowsPasswords)
#include "test_windows_passwords.moc"
