// The OAuth 2.0 sign-in and refresh against the test's provider on 127.0.0.1, the browser
// played by a program that follows the authorization URL to the redirect.
#include "oauth/OAuthClient.h"
#include "tests/support/OAuthServerFixture.h"

#include <QCoroTask>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

// Runs the sign-in and refresh coroutines to their end against a live provider and checks both
// sides: the grant that comes back, and what the provider and its browser saw. Settings takes its
// addresses from the current provider, SignIn hands the authorization URL to that provider's
// browser, and the URL stays in m_opened so that a test can take the request apart afterwards.
// Failures arrive as an error text or a flag in the grant, so the tests compare exact messages.
class TestOAuthClient : public QObject {
    Q_OBJECT
    std::unique_ptr<OAuthServerFixture> m_provider;

    OAuthClientSettings Settings() const {
        return {m_provider->Url("/authorize"), m_provider->Url("/token"),
                QStringLiteral("imap offline"), QStringLiteral("kerbo-test"), QString()};
    }
    // QCoro::waitFor blocks here while running an event loop, so the lambda's references to this
    // object and to forgedState stay valid for the whole sign-in.
    OAuthGrant SignIn(const QString& forgedState = {}, std::chrono::milliseconds limit = 20s) {
        return QCoro::waitFor(SignInWithBrowser(
            Settings(),
            [&](const QUrl& url) {
                m_opened = url;
                m_provider->Browse(url, forgedState);
            },
            limit));
    }
    OAuthGrant Refresh(const QString& refreshToken) {
        return QCoro::waitFor(RefreshAccessToken(Settings(), refreshToken));
    }
    QUrl m_opened;

private slots:
    // Qt Test calls this before each test function and each data row, and skips that run if the
    // check fails. The new fixture is built before the assignment destroys the previous one, so
    // both exist for a moment.
    void init() {
        m_provider = std::make_unique<OAuthServerFixture>();
        QVERIFY(m_provider->IsRunning());
        m_opened.clear();
    }

    void signInThenRefreshWithTheRotatedToken() {
        const OAuthGrant first = SignIn();
        QVERIFY2(first.Succeeded(), qPrintable(first.error));
        QVERIFY(!first.accessToken.isEmpty());
        QVERIFY(!first.refreshToken.isEmpty());
        // Measured after the sign-in returned, so a token granted for 3600 seconds shows 3600 or
        // slightly less; 3598 passes, 3500 does not.
        const qint64 lifetime = QDateTime::currentDateTimeUtc().secsTo(first.expiresAt);
        QVERIFY(lifetime > 3500 && lifetime <= 3600);
        QVERIFY(m_provider->WaitForBrowser().startsWith("200 "));

        // The request the browser took there: PKCE, the loopback redirect and the state.
        const QUrlQuery asked(m_opened);
        QCOMPARE(asked.queryItemValue("code_challenge_method"), "S256");
        // A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits a character, base64url without
        // padding needs 43 characters. A padded one would have 44.
        QCOMPARE(asked.queryItemValue("code_challenge").size(), 43);
        // QUrlQuery does not turn a plus sign into a space, even when fully decoding, so a scope
        // sent as "imap+offline" would fail here.
        QCOMPARE(asked.queryItemValue("scope", QUrl::FullyDecoded), "imap offline");
        QVERIFY(asked.queryItemValue("state").size() >= 22);
        const QUrl redirect(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QCOMPARE(redirect.host(), "127.0.0.1");
        // The listener took one answer and closed.
        QTcpSocket late;
        late.connectToHost("127.0.0.1", quint16(redirect.port()));
        QVERIFY(!late.waitForConnected(2000));

        const OAuthGrant refreshed = Refresh(first.refreshToken);
        QVERIFY2(refreshed.Succeeded(), qPrintable(refreshed.error));
        QVERIFY(refreshed.accessToken != first.accessToken);
        QVERIFY(!refreshed.refreshToken.isEmpty());
        // Counted before the spent token is tried below, so that only the successful refresh is in
        // the number.
        QCOMPARE(m_provider->Count("refresh_token"), 1);
        // The provider rotated the refresh token: the old one is spent.
        const OAuthGrant spent = Refresh(first.refreshToken);
        QVERIFY(spent.signInNeeded);
    }

    void revokedRefreshTokenAsksForSignIn() {
        const OAuthGrant first = SignIn();
        QVERIFY2(first.Succeeded(), qPrintable(first.error));
        QVERIFY(m_provider->Control("revoke"));
        const OAuthGrant refused = Refresh(first.refreshToken);
        QVERIFY(refused.signInNeeded);
        QCOMPARE(refused.error, "The provider refused: invalid_grant: The grant is not valid");
        QVERIFY(refused.accessToken.isEmpty());
        // QString::contains is true for an empty string, so an empty refresh token would fail this
        // check, not slip through it.
        QVERIFY(!refused.error.contains(first.refreshToken));
    }

    void wrongStateIsRefused() {
        // A wrong state does not end the sign-in, which goes on waiting until its limit. The 3
        // seconds keep that wait short.
        const OAuthGrant grant = SignIn("forged-state", 3s);
        QCOMPARE(grant.error, "No answer came from the browser in time.");
        QVERIFY(m_provider->WaitForBrowser().startsWith("400 "));
        // The code that came with the wrong state was never exchanged.
        QCOMPARE(m_provider->Count("authorization_code"), 0);
        QCOMPARE(m_provider->Count("refused"), 0);
    }

    // A token endpoint that answers without end, or too slowly to finish in time, is given up
    // at a limit the user is told, with the endpoint's name.
    void hostileTokenEndpointsAreCut_data() {
        // The rows hold paths, not whole URLs: Qt Test calls this function before init, when the
        // provider for the row does not exist yet.
        QTest::addColumn<QString>("path");
        // The flood gets 30 seconds so that the size limit is met before the clock; the trickle's
        // 2 seconds reappear in its message.
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("error");
        QTest::newRow("flood") << "/flood" << 30
                               << "The token endpoint 127.0.0.1 sent an answer larger than "
                                  "256 KiB; it was not read.";
        QTest::newRow("trickle") << "/trickle" << 2
                                 << "The token endpoint 127.0.0.1 did not answer within 2 seconds.";
    }
    void hostileTokenEndpointsAreCut() {
        QFETCH(QString, path);
        QFETCH(int, seconds);
        QFETCH(QString, error);
        OAuthClientSettings settings = Settings();
        settings.tokenUrl = m_provider->Url(path);
        const OAuthGrant grant = QCoro::waitFor(
            RefreshAccessToken(settings, "r", {.timeLimit = std::chrono::seconds(seconds)}));
        QCOMPARE(grant.error, error);
        QVERIFY(grant.accessToken.isEmpty());
    }

    void unusableSettingsOpenNoBrowser_data() {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("tokenUrl");
        QTest::addColumn<QString>("error");
        QTest::newRow("no client id") << ""
                                      << "/token"
                                      << "No client id is set for the OAuth 2.0 sign-in.";
        QTest::newRow("plain http off this machine")
            << "kerbo-test"
            << "http://id.example/token"
            << "The OAuth 2.0 endpoints must be https addresses.";
    }
    void unusableSettingsOpenNoBrowser() {
        QFETCH(QString, clientId);
        QFETCH(QString, tokenUrl);
        QFETCH(QString, error);
        OAuthClientSettings settings = Settings();
        settings.clientId = clientId;
        // A leading slash marks a path on this row's provider; anything else is used as a complete
        // address.
        if (tokenUrl.startsWith('/'))
            tokenUrl = m_provider->Url(tokenUrl);
        settings.tokenUrl = tokenUrl;
        bool opened = false;
        const OAuthGrant grant = QCoro::waitFor(SignInWithBrowser(
            settings, [&](const QUrl&) { opened = true; }, 1s));
        QCOMPARE(grant.error, error);
        QVERIFY(!opened);
        // The refresh must turn down the same settings with the same text as the sign-in.
        QCOMPARE(QCoro::waitFor(RefreshAccessToken(settings, "r")).error, error);
    }
};

// The guiless main creates a QCoreApplication, enough for the event loop and sockets used here.
QTEST_GUILESS_MAIN(TestOAuthClient)
#include "test_oauth_client.moc"
