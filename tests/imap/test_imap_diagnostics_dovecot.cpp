// What a session tells with every diagnostic turned on and the protocol log open, against the
// private Dovecot: the steps a bug report needs are there, the password is nowhere.
#include "imap/ProtocolLog.h"
#include "tests/imap/SessionScript.h"
#include "tests/support/DovecotFixture.h"

#include <QCoroTask>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Quoted on the wire with escapes, so a leak would show in either form.
const QString password = QStringLiteral("pa55 \"w\\rd\" 7Kq");

// Capture appends here, one entry per message with its category in front, so the checks can match
// text and category together, as in "kerbo.imap: Home: login accepted".
QStringList messages;

// While installed it stands in for the previous handler and writes nothing itself; what arrives
// can only be seen in the list.
void Capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    messages << QString::fromLatin1(context.category) + QStringLiteral(": ") + text;
}

// Matches any part of a line, so an expected text may stop before what varies, as "TLSv1." does
// before the minor version.
bool AnyContains(const QStringList& lines, const QString& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.contains(part); });
}

} // namespace

class TestImapDiagnosticsDovecot : public QObject {
    Q_OBJECT
private slots:
    void sessionStepsWithoutThePassword() {
        DovecotFixture dovecot(QList<DovecotFixture::User>{{"kerbo", password}});
        QVERIFY2(dovecot.IsRunning(), qPrintable(dovecot.Error()));
        CImapSession::AddTrustedCa(dovecot.CaCertificates());
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("protocol.log"));
        // Open returns an empty text on success. It comes before any session connects, so that the
        // log holds the commands from the first one on.
        QCOMPARE(ProtocolLog::Open(log), QString());
        QLoggingCategory::setFilterRules(QStringLiteral("kerbo.*=true"));
        const QtMessageHandler previous = qInstallMessageHandler(Capture);

        CImapSession session;
        session.SetLogName(QStringLiteral("Home"));
        QCOMPARE(QCoro::waitFor(session.Connect(QStringLiteral("127.0.0.1"), dovecot.ImapPort(),
                                                {Encryption::StartTls, {}})),
                 0);
        QCoro::waitFor(session.Login(QStringLiteral("kerbo"), password));
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QVERIFY(!QCoro::waitFor(session.CheckMailbox(QStringLiteral("INBOX"))).Disconnected);
        // No mail arrives in these 300 ms, so the wait runs out and yields Renew, the source of
        // the "to be renewed" message expected below.
        QCOMPARE(QCoro::waitFor(session.Idle(std::chrono::milliseconds(300))), IdleOutcome::Renew);

        CImapSession refused; // no name given: the server's stands in
        QCOMPARE(QCoro::waitFor(refused.Connect(QStringLiteral("127.0.0.1"), dovecot.ImapPort(),
                                                {Encryption::StartTls, {}})),
                 0);
        // The wrong password contains the whole right one, so the searches for the secret at the
        // end cover this refused attempt too.
        QCoro::waitFor(refused.Login(QStringLiteral("kerbo"), password + QStringLiteral("x")));
        QVERIFY(refused.GetStatus() != StatusOk);
        session.Disconnect();
        QTest::qWait(50); // the end is told from the event loop

        // The handler and the filter rules go back, and the log is closed, before anything is
        // judged: the checks below then work on a finished list and a finished file.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        ProtocolLog::Close();

        const QString port = QString::number(dovecot.ImapPort());
        for (const QString& expected :
             {QStringLiteral("kerbo.imap: Home: encrypted: TLSv1."),
              QStringLiteral("kerbo.imap: Home: connected to 127.0.0.1 port ") + port +
                  QStringLiteral(" with STARTTLS"),
              QStringLiteral("kerbo.imap: Home: login accepted"),
              QStringLiteral("kerbo.imap: Home: IDLE begun"),
              QStringLiteral("kerbo.imap: Home: IDLE ended: to be renewed"),
              QStringLiteral("kerbo.imap: 127.0.0.1: login refused: "),
              QStringLiteral("kerbo.imap: Home: connection ended: ")})
            QVERIFY2(AnyContains(messages, expected), qPrintable(messages.join('\n')));

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(file.readAll());
        // Both sessions show LOGIN as a3, since each counts its own tags.
        QVERIFY2(logged.contains(QStringLiteral("[Home] C: a3 LOGIN \"kerbo\" ***\n")),
                 qPrintable(logged));
        QVERIFY(logged.contains(QStringLiteral("[127.0.0.1] C: a3 LOGIN \"kerbo\" ***\n")));
        // The tag of IDLE depends on how many commands the check before it sent, so any number
        // will do.
        QVERIFY(logged.contains(QRegularExpression(QStringLiteral("\\[Home\\] C: a\\d+ IDLE\n"))));
        // Three forms of a leak: the password as typed, its tail, which has nothing to escape and
        // so reads the same in either form, and the middle with its backslash doubled as in a
        // quoted string.
        for (const QString& secret : {password, QStringLiteral("7Kq"), QStringLiteral("w\\\\rd")}) {
            QVERIFY2(!logged.contains(secret), qPrintable(secret));
            QVERIFY2(!AnyContains(messages, secret), qPrintable(secret));
        }
    }
};

QTEST_GUILESS_MAIN(TestImapDiagnosticsDovecot)
#include "test_imap_diagnostics_dovecot.moc"
