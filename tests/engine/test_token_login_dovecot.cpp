// A slot signing in with access tokens at a real Dovecot that asks the test's OAuth 2.0
// provider about them: refreshes before expiry and after a refusal, a revoked sign-in, and
// the token command.
#include "SlotFixture.h"
#include "imap/ImapSession.h"
#include "oauth/OAuthClient.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/OAuthServerFixture.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Outcome = CMailboxSlot::CheckOutcome;

// The provider and Dovecot are started once and shared by all test functions, while init() builds
// a new SlotFixture before each function and each data row. What a test changes at the provider
// therefore outlasts it, and its counters run on, so tests compare differences and not totals.
class TestTokenLoginDovecot : public QObject {
    Q_OBJECT
    std::unique_ptr<OAuthServerFixture> m_provider;
    // Declared after the provider, so it is destroyed first: Dovecot holds the provider's
    // introspection URL and must not outlive it.
    std::unique_ptr<DovecotFixture> m_dovecot;
    std::unique_ptr<SlotFixture> f;

    // Plays the whole authorization in the browser's place: the sign-in hands its URL to Browse()
    // while waitFor() runs the event loop. The grant can be a failed one, so callers look at
    // Succeeded() before they rely on its tokens.
    OAuthGrant FirstSignIn() {
        const OAuthClientSettings settings{
            m_provider->Url("/authorize"), m_provider->Url("/token"), "imap", "kerbo-test", {}};
        return QCoro::waitFor(SignInWithBrowser(
            settings, [&](const QUrl& url) { m_provider->Browse(url); }, 20s));
    }
    // User name and password match the one Dovecot user, so the same configuration can sign in by
    // password or by token; only `method` decides which. It carries no refresh token and no token
    // command: the tests add those.
    CMailConfig Config(SignInMethod method, int encryption = int(Encryption::StartTls)) {
        CMailConfig config;
        config.Server = "127.0.0.1";
        config.Port = m_dovecot->ImapPort();
        config.Encryption = encryption;
        config.Username = "kerbo";
        config.Password = "kerbo";
        config.MailBoxName = "INBOX";
        config.Authentication = int(method);
        config.OAuthProvider = 2;
        config.OAuthAuthorizationUrl = m_provider->Url("/authorize");
        config.OAuthTokenUrl = m_provider->Url("/token");
        config.OAuthScopes = "imap";
        config.OAuthClientId = "kerbo-test";
        return config;
    }
    // Passes on the refresh token alone and drops the grant's access token, so the first login
    // afterwards has to refresh. A failed grant is only logged here; it shows up as a failed login
    // in the test.
    CMailboxSlot& SignedIn() {
        const OAuthGrant grant = FirstSignIn();
        if (!grant.Succeeded())
            qWarning() << grant.error;
        CMailConfig config = Config(SignInMethod::OAuth);
        config.OAuthRefreshToken = grant.refreshToken;
        return f->Configure(config, "Home");
    }
    bool ConnectAndLogin() { return QCoro::waitFor(f->ConnectAndLogin()); }
    // Drops the connection but keeps the slot, so an access token the slot still holds can be used
    // again. The refresh counts below depend on that.
    bool LoginAgain() {
        f->slot->DropConnection();
        return ConnectAndLogin();
    }
    // Counts since the provider started, across tests; read it before the step under test and
    // compare with that value.
    int Refreshes() { return m_provider->Count("refresh_token"); }
    // A script in the fixture's folder; its path.
    QString Script(const QString& name, const QByteArray& body) {
        const QString path = f->dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body) < 0)
            return {};
        // The file is still open here. Its destructor flushes and closes it on return, before a
        // slot can run the script.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() {
        // Has to precede the first slot that stores a token, since firstSignInThenCheck expects to
        // find the stored one in its protected form.
        QVERIFY(InitPasswordProtection(KeyBackend::KeyFile));
        m_provider = std::make_unique<OAuthServerFixture>();
        QVERIFY(m_provider->IsRunning());
        // Needs the running provider: the introspection URL is fixed when Dovecot is set up.
        m_dovecot = std::make_unique<DovecotFixture>(
            QList<DovecotFixture::User>{{"kerbo", "kerbo"}}, m_provider->Url("/introspect"));
        QVERIFY2(m_dovecot->IsRunning(), qPrintable(m_dovecot->Error()));
        // Static, so one call covers the sessions that the slots of all tests open; without it the
        // STARTTLS logins would meet a certificate from an unknown CA.
        CImapSession::AddTrustedCa(m_dovecot->CaCertificates());
    }
    void init() {
        f = std::make_unique<SlotFixture>();
        // Undoes a short lifetime that refreshedBeforeExpiryOnly leaves behind when it fails
        // halfway.
        QVERIFY(m_provider->Control("lifetime", 3600));
    }
    void cleanup() { f.reset(); }

    void firstSignInThenCheck() {
        CMailboxSlot& slot = SignedIn();
        const QString firstRefreshToken = slot.Config().OAuthRefreshToken;
        const int before = Refreshes();
        QVERIFY2(ConnectAndLogin(), qPrintable(slot.LoginProblem()));
        QCOMPARE(Refreshes(), before + 1); // the access token of the sign-in was not kept
        QCOMPARE(QCoro::waitFor(slot.Check()), Outcome::Checked);
        // The provider rotated the refresh token; the new one is stored, protected.
        const QString stored = f->Stored("OAuthRefreshToken");
        QVERIFY(stored.startsWith("kerbo1:"));
        QCOMPARE(UnprotectPassword(stored), slot.Config().OAuthRefreshToken);
        QVERIFY(slot.Config().OAuthRefreshToken != firstRefreshToken);
    }

    void refreshedBeforeExpiryOnly() {
        SignedIn();
        QVERIFY(m_provider->Control("lifetime", 60)); // inside the margin before expiry
        const int before = Refreshes();
        QVERIFY(ConnectAndLogin());
        // The token from the login just before has at most 60 seconds left, so this login
        // refreshes too: one refresh each, before + 2.
        QVERIFY(LoginAgain());
        QCOMPARE(Refreshes(), before + 2);
        QVERIFY(m_provider->Control("lifetime", 3600));
        // The longer lifetime applies to tokens issued from now on. The slot still holds a
        // 60-second one, so this login makes the third refresh, and the next finds a token good
        // for an hour and makes none.
        QVERIFY(LoginAgain());
        QVERIFY(LoginAgain());
        QCOMPARE(Refreshes(), before + 3); // a token with time left is used again
    }

    void refusedTokenIsRefreshedOnce() {
        CMailboxSlot& slot = SignedIn();
        QVERIFY(ConnectAndLogin());
        const int before = Refreshes();
        // By its lifetime the slot's token is still good for about an hour, so nothing but the
        // server's refusal can cause the refresh counted below.
        QVERIFY(m_provider->Control("expire")); // the server no longer takes the token
        QVERIFY2(LoginAgain(), qPrintable(slot.LoginProblem()));
        QCOMPARE(Refreshes(), before + 1);
        QCOMPARE(QCoro::waitFor(slot.Check()), Outcome::Checked);
    }

    void revokedSignInAsksForANewOne() {
        CMailboxSlot& slot = SignedIn();
        QVERIFY(ConnectAndLogin());
        QSignalSpy signInNeeded(&slot, &CMailboxSlot::signInNeeded);
        QVERIFY(m_provider->Control("revoke"));
        // Both are needed: the refused access token forces a refresh, and the revoked grant makes
        // that refresh fail. With the refresh token still good, the login would recover as in
        // refusedTokenIsRefreshedOnce.
        QVERIFY(m_provider->Control("expire"));
        QVERIFY(!LoginAgain());
        QVERIFY(slot.SignInNeeded());
        QCOMPARE(signInNeeded.size(), 1);
        QCOMPARE(slot.LoginProblem(),
                 "The provider refused: invalid_grant: The grant is not valid");
        QVERIFY(!LoginAgain());
        QCOMPARE(signInNeeded.size(), 1); // asked once, not at every attempt
        QCOMPARE(QCoro::waitFor(slot.Check()), Outcome::NotChecked);
    }

    void tokenCommand() {
        const OAuthGrant grant = FirstSignIn();
        QVERIFY2(grant.Succeeded(), qPrintable(grant.error));
        QFile tokenFile(f->dir.filePath("token"));
        QVERIFY(tokenFile.open(QIODevice::WriteOnly));
        tokenFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // The script prints this line end along with the token, so the login also shows that it
        // does not become part of the token sent.
        tokenFile.write(grant.accessToken.toLatin1() + '\n');
        // Writes out what QFile has buffered; the script reads the file through its path.
        tokenFile.close();
        CMailConfig config = Config(SignInMethod::TokenCommand);
        // Gives '<script>' '<token file>': the quotes keep each path one argument, and the script
        // sees the second as $1.
        config.TokenCommand =
            '\'' + Script("print-token", "exec cat \"$1\"\n") + "' '" + tokenFile.fileName() + '\'';
        CMailboxSlot& slot = f->Configure(config, "Home");
        QVERIFY2(ConnectAndLogin(), qPrintable(slot.LoginProblem()));
        QCOMPARE(QCoro::waitFor(slot.Check()), Outcome::Checked);
    }

    void failingTokenCommandIsTold() {
        CMailConfig config = Config(SignInMethod::TokenCommand);
        config.TokenCommand = Script("fail", "echo 'vault is locked' >&2\nexit 2\n");
        CMailboxSlot& slot = f->Configure(config, "Home");
        QVERIFY(!ConnectAndLogin());
        QCOMPARE(slot.LoginProblem(),
                 "The token command failed with exit status 2:\nvault is locked");
        // A new sign-in in the browser would not mend a failing command, so the slot reports the
        // problem without asking for one.
        QVERIFY(!slot.SignInNeeded());
    }

    // The token command runs only where it is the way to sign in, and only where its token
    // could be sent.
    void tokenCommandRunsOnlyWhereAskedFor_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("password sign-in")
            << int(SignInMethod::Password) << int(Encryption::StartTls) << true;
        QTest::newRow("no encryption")
            << int(SignInMethod::TokenCommand) << int(Encryption::None) << false;
    }
    void tokenCommandRunsOnlyWhereAskedFor() {
        QFETCH(int, method);
        QFETCH(int, encryption);
        QFETCH(bool, loggedIn);
        const QString marker = f->dir.filePath("ran");
        CMailConfig config = Config(SignInMethod(method), encryption);
        // The script leaves the marker as its trace and then prints a token, as a working command
        // would. The marker lies in the folder of this row's own fixture.
        config.TokenCommand = Script("mark", "touch \"$1\"\necho token\n") + ' ' + marker;
        f->Configure(config, "Home");
        QCOMPARE(ConnectAndLogin(), loggedIn);
        // The login result alone is not enough: without encryption it would be false whether or
        // not the command had run.
        QVERIFY(!QFile::exists(marker));
    }
};

QTEST_MAIN(TestTokenLoginDovecot)
#include "test_token_login_dovecot.moc"
