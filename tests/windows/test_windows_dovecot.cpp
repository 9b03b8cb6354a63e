// The IMAP session of the Windows build, with Windows' own TLS (Schannel), against the private
// Dovecot that with-linux-dovecot.sh runs on the Linux side.
#include "imap/ImapSession.h"
#include "imap/ImapTls.h"
#include "tests/imap/SessionScript.h"
#include "tests/support/RawImapClient.h"

#include <QCoroTask>
#include <QSslCertificate>
#include <QTest>

namespace {

quint16 Port(const char* name) {
    return quint16(qEnvironmentVariableIntValue(name));
}

// Under Wine, Qt's Schannel backend finds no issuer for the server's certificate even with the
// test CA among the session's CA certificates, so the server's certificate is trusted the way
// a user trusts one: by its fingerprint.
ConnectOptions Trusting(Encryption encryption) {
    const auto certificates =
        QSslCertificate::fromPath(qEnvironmentVariable("KERBO_DOVECOT_CERTIFICATE"));
    return {encryption,
            certificates.isEmpty() ? QString() : CertificateFingerprint(certificates.first())};
}

} // namespace

class TestWindowsDovecot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(Port("KERBO_DOVECOT_IMAP_PORT") != 0,
                 "run through tests/windows/with-linux-dovecot.sh");
        QVERIFY(!Trusting(Encryption::StartTls).trustedCertificate.isEmpty());
    }

    void encryption_data() {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<Encryption>("encryption");
        QTest::newRow("STARTTLS") << QByteArray("KERBO_DOVECOT_IMAP_PORT") << Encryption::StartTls;
        QTest::newRow("implicit TLS")
            << QByteArray("KERBO_DOVECOT_IMAPS_PORT") << Encryption::ImplicitTls;
    }
    void encryption() {
        QFETCH(QByteArray, port);
        QFETCH(Encryption, encryption);
        CImapSession session;
        const int failure =
            QCoro::waitFor(session.Connect("127.0.0.1", Port(port), Trusting(encryption)));
        QVERIFY2(failure == 0, qPrintable(session.LastErrorText()));
        QVERIFY(session.IsEncrypted());
        QCoro::waitFor(session.Login("tls", "secret"));
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QVERIFY(!Check(session).Disconnected);
    }

    void newMailSeenOnTheNextCheck() {
        CImapSession session;
        const quint16 port = Port("KERBO_DOVECOT_IMAP_PORT");
        const int failure =
            QCoro::waitFor(session.Connect("127.0.0.1", port, Trusting(Encryption::StartTls)));
        QVERIFY2(failure == 0, qPrintable(session.LastErrorText()));
        QCoro::waitFor(session.Login("arrivals", "secret"));
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 0, deleted 0, total 0, new 0, unseen 0"));

        // Delivered by a second client, as another mail program would store it.
        RawImapClient other;
        QVERIFY(other.Open(port));
        QVERIFY(other.Login("arrivals", "secret"));
        const QByteArray message = "Subject: first\r\n\r\nHello\r\n";
        QVERIFY(RawImapClient::IsOk(other.Command(
            "APPEND INBOX {" + QByteArray::number(message.size()) + "+}\r\n" + message)));
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 1, deleted 0, total 1, new 1, unseen 1"));
    }
};

QTEST_GUILESS_MAIN(TestWindowsDovecot)
#include "test_windows_dovecot.moc"
