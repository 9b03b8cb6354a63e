// A first sign-in at the test's provider, then AUTHENTICATE with the access token at a real
// Dovecot that asks the provider about it, with either mechanism.
#include "imap/ImapSession.h"
#include "oauth/OAuthClient.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/OAuthServerFixture.h"

#include <QCoroTask>
#include <QTest>

// These tests take an access token from the provider fixture and present it to a real Dovecot,
// which checks it at the provider's introspection address. Both servers are started once and
// shared by the rows, while each row opens a session of its own, so a refused login leaves nothing
// behind for the next. The metatype declaration is what lets the mechanism be a test data column.
Q_DECLARE_METATYPE(TokenMechanism)

using namespace std::chrono_literals;

class TestOAuthDovecot : public QObject {
    Q_OBJECT
    std::unique_ptr<OAuthServerFixture> m_provider;
    // Declared after the provider and so destroyed before it: Dovecot never outlives the server it
    // asks about tokens.
    std::unique_ptr<DovecotFixture> m_dovecot;

    // Returns the caller's own session as a pointer, null when connecting failed, so that QVERIFY
    // can take the result directly.
    CImapSession* Connected(CImapSession& session) {
        const int result = QCoro::waitFor(
            session.Connect("127.0.0.1", m_dovecot->ImapPort(), {Encryption::StartTls, {}}));
        return result == 0 ? &session : nullptr;
    }

private slots:
    void initTestCase() {
        m_provider = std::make_unique<OAuthServerFixture>();
        QVERIFY(m_provider->IsRunning());
        // The provider has to be up first, since its address goes into Dovecot's setup.
        m_dovecot = std::make_unique<DovecotFixture>(
            QList<DovecotFixture::User>{{"kerbo", "kerbo"}}, m_provider->Url("/introspect"));
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        // Set on the class and not on a session, so it has to come before the first Connected
        // call, whose StartTls meets the fixture's own certificate.
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }

    void signInThenCheck_data() {
        QTest::addColumn<TokenMechanism>("mechanism");
        QTest::newRow("XOAUTH2") << TokenMechanism::XOAuth2;
        QTest::newRow("OAUTHBEARER") << TokenMechanism::OAuthBearer;
    }
    void signInThenCheck() {
        QFETCH(TokenMechanism, mechanism);
        const OAuthClientSettings settings{
            m_provider->Url("/authorize"), m_provider->Url("/token"), "imap", "kerbo-test", {}};
        const OAuthGrant grant = QCoro::waitFor(SignInWithBrowser(
            settings, [&](const QUrl& url) { m_provider->Browse(url); }, 20s));
        QVERIFY2(grant.Succeeded(), qPrintable(grant.error));
        // The mailbox is shared by both rows, so the second may find two messages; that is why the
        // count below is checked as at least one.
        QVERIFY(m_dovecot->Deliver("kerbo", DovecotFixture::Message("hello")));

        CImapSession session;
        QVERIFY(Connected(session));
        // Looked at before logging in, so that a mechanism the server does not offer shows here
        // and not as a refused token.
        QVERIFY(session.Capabilities().contains("AUTH=XOAUTH2"));
        QVERIFY(session.Capabilities().contains("AUTH=OAUTHBEARER"));
        QCoro::waitFor(session.AuthenticateWithToken("kerbo", grant.accessToken, mechanism));
        QVERIFY2(session.GetStatus() == StatusOk, qPrintable(session.LastErrorText()));
        const CheckResult result = QCoro::waitFor(session.CheckMailbox("INBOX"));
        QVERIFY(!result.Disconnected);
        QVERIFY(result.TotalCount >= 1);
    }

    // The server's refusal comes with its own text; the connection stays for another try.
    void refusedTokenIsReported_data() { signInThenCheck_data(); }
    void refusedTokenIsReported() {
        QFETCH(TokenMechanism, mechanism);
        CImapSession session;
        QVERIFY(Connected(session));
        QCoro::waitFor(session.AuthenticateWithToken("kerbo", "not-a-live-token", mechanism));
        QCOMPARE(session.GetStatus(), int(StatusNo));
        QCOMPARE(session.LastError(), SessionError::TokenRejected);
        // Only the beginning is compared, because the rest is the server's own wording.
        QVERIFY2(session.LastErrorText().startsWith("The server refused the access token: "),
                 qPrintable(session.LastErrorText()));
        QVERIFY(session.IsConnected());
    }
};

QTEST_GUILESS_MAIN(TestOAuthDovecot)
#include "test_oauth_dovecot.moc"
