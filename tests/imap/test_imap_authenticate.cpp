// Signing in with an access token against a scripted server that speaks TLS: the wire forms
// of both mechanisms, the error challenge, and the refusal to send a token in the clear.
#include "imap/ImapSession.h"
#include "tests/imap/SessionScript.h"
#include "tests/support/TestTlsIdentity.h"
#include "tests/support/Wine.h"

#include <QCoroTask>
#include <QTest>

Q_DECLARE_METATYPE(TokenMechanism)
Q_DECLARE_METATYPE(SessionError)

namespace {

// Contains '+', '/' and '=', so escaping or altering the token would change the expected bytes.
// Its '=' stays as it is, unlike one in a user name.
const QString token = QStringLiteral("ya29.tok-en_~+/A==");

QByteArray Base64(const QByteArray& bytes) {
    return bytes.toBase64();
}

} // namespace

// One certificate and key serve all tests. Each test queues the server's side first, then connects
// and signs in, and reads the outcome from the session and from the lines the server received.
class TestImapAuthenticate : public QObject {
    Q_OBJECT
    const TestTlsIdentity m_identity = TestTlsIdentity::Make();

    // Greets, agrees to STARTTLS and announces `capabilities` once encrypted; the next command
    // is a3.
    void GreetOverTls(ScriptedImapServer& server, const QByteArray& capabilities) {
        // This first list names no token mechanism. The session can learn of one only from the
        // list it asks for again after the handshake.
        Greet(server, "IMAP4rev1 STARTTLS");
        server.Expect("^a1 STARTTLS$").Send("a1 OK Begin TLS\r\n");
        // Queued behind the OK, which still has to go out unencrypted; the handshake comes next,
        // and a2 arrives through TLS.
        server.StartTls(m_identity.certificate, m_identity.key);
        server.Expect("^a2 CAPABILITY$");
        Answer(server, "* CAPABILITY IMAP4rev1 " + capabilities + "\r\n");
    }
    int ConnectOverTls(CImapSession& session, const ScriptedImapServer& server) {
        // The fingerprint is how the session comes to accept a certificate made for this test,
        // with no CA involved.
        return Connect(session, server, {Encryption::StartTls, m_identity.fingerprint});
    }
    static void SignIn(CImapSession& session, const QString& user,
                       TokenMechanism mechanism = TokenMechanism::Automatic) {
        QCoro::waitFor(session.AuthenticateWithToken(user, token, mechanism));
    }

private slots:
    void initTestCase() {
        QVERIFY(!m_identity.certificate.isNull());
        QVERIFY(!m_identity.key.isNull());
    }
    void init() { UseShortTimeLimits(); }

    void wireForms_data() {
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<TokenMechanism>("mechanism");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("message"); // before base64; {port} the server's port
        const QByteArray bearer = "auth=Bearer " + token.toLatin1() + "\x01\x01";
        // Both mechanisms share the bearer field and its two closing \x01 bytes; XOAUTH2 puts only
        // the user field in front of it.
        const QByteArray xoauth2 = "user=joe@example.com\x01" + bearer;

        // OAUTHBEARER is announced last and still expected, so the choice does not follow the
        // server's order.
        QTest::newRow("OAUTHBEARER preferred, initial response")
            << QByteArray("AUTH=XOAUTH2 AUTH=OAUTHBEARER SASL-IR") << TokenMechanism::Automatic
            << "joe@example.com" << QByteArray("a3 AUTHENTICATE OAUTHBEARER ")
            << "n,a=joe@example.com,\x01host=127.0.0.1\x01port={port}\x01" + bearer;
        QTest::newRow("XOAUTH2 alone, initial response")
            << QByteArray("AUTH=XOAUTH2 SASL-IR") << TokenMechanism::Automatic << "joe@example.com"
            << QByteArray("a3 AUTHENTICATE XOAUTH2 ") << xoauth2;
        // Automatic would take OAUTHBEARER here, as in the first row; only the explicit request
        // leads to XOAUTH2.
        QTest::newRow("XOAUTH2 asked for where both are offered")
            << QByteArray("AUTH=OAUTHBEARER AUTH=XOAUTH2 SASL-IR") << TokenMechanism::XOAuth2
            << "joe@example.com" << QByteArray("a3 AUTHENTICATE XOAUTH2 ") << xoauth2;
        QTest::newRow("XOAUTH2 after the continuation without SASL-IR")
            << QByteArray("AUTH=XOAUTH2") << TokenMechanism::Automatic << "joe@example.com"
            << QByteArray("a3 AUTHENTICATE XOAUTH2") << xoauth2;
        // A comma ends the name in this header and '=' starts an escape, so "a,b=c" has to travel
        // as "a=2Cb=3Dc".
        QTest::newRow("OAUTHBEARER escapes comma and equals in the name")
            << QByteArray("AUTH=OAUTHBEARER") << TokenMechanism::Automatic << "a,b=c"
            << QByteArray("a3 AUTHENTICATE OAUTHBEARER")
            << "n,a=a=2Cb=3Dc,\x01host=127.0.0.1\x01port={port}\x01" + bearer;
    }
    // A command that ends in a space carries the message as its initial response; otherwise
    // the message follows the server's continuation on a line of its own.
    void wireForms() {
        if (RunningUnderWine())
            QSKIP(NoTlsServerUnderWine);
        QFETCH(QByteArray, capabilities);
        QFETCH(TokenMechanism, mechanism);
        QFETCH(QString, user);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, message);
        ScriptedImapServer server;
        GreetOverTls(server, capabilities);
        // The port is known only once the server exists, so the placeholder is filled in here and
        // the base64 form made afterwards.
        const QByteArray response =
            Base64(message.replace("{port}", QByteArray::number(server.Port())));
        const QByteArrayList lines = command.endsWith(' ') ? QByteArrayList{command + response}
                                                           : QByteArrayList{command, response};
        for (const QByteArray& line : lines) {
            // Base64 can contain '+', which a regular expression would read as a repetition.
            // Escaped and anchored, the line has to match exactly.
            server.Expect('^' + QRegularExpression::escape(QString::fromLatin1(line)) + '$');
            // With an initial response the only line is also the last and gets the OK at once.
            // Without one, the command gets the continuation and the response gets the OK.
            server.Send(line == lines.last() ? "a3 OK [CAPABILITY IMAP4rev1 IDLE] Logged in\r\n"
                                             : "+ \r\n");
        }
        CImapSession session;
        QCOMPARE(ConnectOverTls(session, server), 0);
        SignIn(session, user, mechanism);
        QCOMPARE(server.Failure(), QString());
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QVERIFY(session.IsAuthenticated());
        // IDLE is named only in the OK that completes the login, so the session must have taken
        // its capabilities from there.
        QVERIFY(session.Capabilities().contains("IDLE"));
        // Skips a0 CAPABILITY, a1 STARTTLS and a2 CAPABILITY. What remains must be the expected
        // lines and nothing more.
        QCOMPARE(server.Received().mid(3), lines);
    }

    void errorChallengeAnsweredAndReported_data() {
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("XOAUTH2: an empty response") << QByteArray("AUTH=XOAUTH2") << QByteArray();
        QTest::newRow("OAUTHBEARER: the kvsep")
            << QByteArray("AUTH=OAUTHBEARER") << QByteArray("AQ==");
    }
    void errorChallengeAnsweredAndReported() {
        if (RunningUnderWine())
            QSKIP(NoTlsServerUnderWine);
        QFETCH(QByteArray, capabilities);
        QFETCH(QByteArray, answer);
        ScriptedImapServer server;
        GreetOverTls(server, capabilities + " SASL-IR");
        server.Expect("^a3 AUTHENTICATE ");
        // A refusal comes in two steps: a continuation carrying the reason as JSON, then the
        // tagged NO, which the server holds back until the client has answered.
        server.Send("+ " + Base64(R"({"status":"invalid_token","schemes":"bearer"})") + "\r\n");
        // For XOAUTH2 the pattern becomes "^$", which only an empty line matches.
        server.Expect('^' + QString::fromLatin1(answer) + '$');
        server.Send("a3 NO [AUTHENTICATIONFAILED] Authentication failed.\r\n");
        CImapSession session;
        QCOMPARE(ConnectOverTls(session, server), 0);
        SignIn(session, "joe");
        QCOMPARE(server.Failure(), QString());
        QCOMPARE(session.GetStatus(), int(StatusNo));
        QVERIFY(!session.IsAuthenticated());
        // A refused token is not a lost connection: the session stays open, though not signed in.
        QVERIFY(session.IsConnected());
        QCOMPARE(session.LastError(), SessionError::TokenRejected);
        // Joins two sources: the text of the NO without its bracketed code, and the status from
        // the JSON in parentheses.
        QCOMPARE(session.LastErrorText(), QStringLiteral("The server refused the access token: "
                                                         "Authentication failed. (invalid_token)"));
        // Three commands up to the encrypted CAPABILITY, then AUTHENTICATE and the answer to the
        // challenge: the session makes no second attempt of its own.
        QCOMPARE(server.Received().size(), 5);
    }

    void nothingSentWhereItCannotGo_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QString>("user");
        QTest::addColumn<SessionError>("error");
        // The mechanism is offered, so the missing encryption is the only obstacle.
        QTest::newRow("no encryption") << false << QByteArray("AUTH=XOAUTH2 SASL-IR") << "joe"
                                       << SessionError::TokenNeedsEncryption;
        QTest::newRow("no mechanism announced")
            << true << QByteArray("AUTH=PLAIN SASL-IR") << "joe" << SessionError::NoTokenMechanism;
        // \x01 separates the fields of the message, so this name would add an auth field of its
        // own. The literal is split because "\x01a" would be read as a single hex escape.
        QTest::newRow("a name that would end a field") << true << QByteArray("AUTH=XOAUTH2")
                                                       << "joe\x01"
                                                          "auth=x"
                                                       << SessionError::LoginRejected;
    }
    void nothingSentWhereItCannotGo() {
        QFETCH(bool, tls);
        QFETCH(QByteArray, capabilities);
        QFETCH(QString, user);
        QFETCH(SessionError, error);
        // The unencrypted row needs no TLS server and runs under Wine as well.
        if (tls && RunningUnderWine())
            QSKIP(NoTlsServerUnderWine);
        ScriptedImapServer server;
        CImapSession session;
        if (tls) {
            GreetOverTls(server, capabilities);
            QCOMPARE(ConnectOverTls(session, server), 0);
        } else {
            Greet(server, "IMAP4rev1 " + capabilities);
            QCOMPARE(Connect(session, server), 0);
        }
        const qsizetype commandsBefore = server.Received().size();
        SignIn(session, user);
        QCOMPARE(session.LastError(), error);
        // Not StatusNo, which stands for a refusal by the server: here the session gave up before
        // asking it.
        QCOMPARE(session.GetStatus(), int(StatusOther));
        // Lets the event loop run, so that a command sent by mistake would reach the server before
        // the lines are counted.
        QTest::qWait(50);
        QCOMPARE(server.Received().size(), commandsBefore);
    }
};

QTEST_GUILESS_MAIN(TestImapAuthenticate)
#include "test_imap_authenticate.moc"
