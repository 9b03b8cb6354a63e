// What one keep-alive costs a session waiting in IDLE over TLS. A scripted server, in a thread
// of its own, signs the session in over STARTTLS, answers one check, and in the IDLE that
// follows sends "* OK Still here" KEEPALIVES times, PAUSE_MS apart, then EXISTS; the CPU time
// of the session's thread in that IDLE, divided among the keep-alives, is the cost of one.
//
//   bench_keepalive [KEEPALIVES] [PAUSE_MS]
#include "imap/ImapSession.h"
#include "tests/support/ScriptedImapServer.h"
#include "tests/support/TestTlsIdentity.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Reply(ScriptedImapServer& server, const QByteArray& pattern, const QByteArray& untagged) {
    server.Expect(QString::fromLatin1(pattern)).Send(untagged + "{tag} OK done\r\n");
}

void Script(ScriptedImapServer& server, const TestTlsIdentity& identity, int keepAlives,
            std::chrono::milliseconds pause) {
    server.Send("* OK ready\r\n");
    Reply(server, "^a0 CAPABILITY$", "* CAPABILITY IMAP4rev1 STARTTLS\r\n");
    server.Expect("^a1 STARTTLS$").Send("a1 OK Begin TLS\r\n");
    server.StartTls(identity.certificate, identity.key);
    Reply(server, "^a2 CAPABILITY$", "* CAPABILITY IMAP4rev1 IDLE\r\n");
    server.Expect("^a3 LOGIN ").Send("a3 OK [CAPABILITY IMAP4rev1 IDLE] Logged in\r\n");
    Reply(server, "^a\\d+ SELECT ",
          "* 3 EXISTS\r\n* OK [UIDVALIDITY 7] UIDs valid\r\n* OK [UIDNEXT 4] Next UID\r\n");
    Reply(server, "^a\\d+ SEARCH UNSEEN UID \\d+:\\*$", "* SEARCH\r\n");
    Reply(server, "^a\\d+ SEARCH Deleted$", "* SEARCH\r\n");
    Reply(server, "^a\\d+ SEARCH UNSEEN$", "* SEARCH\r\n");
    server.Expect("^a\\d+ IDLE$").Send("+ idling\r\n");
    for (int i = 0; i < keepAlives; ++i)
        server.Pause(pause).Send("* OK Still here\r\n");
    server.Pause(pause).Send("* 4 EXISTS\r\n");
}

// Runs the server in its own thread, so that its work stays out of the session's CPU time.
class ServerThread {
public:
    ServerThread(int keepAlives, std::chrono::milliseconds pause)
        : m_thread(QThread::create([this, keepAlives, pause] {
              const TestTlsIdentity identity = TestTlsIdentity::Make();
              ScriptedImapServer server;
              Script(server, identity, keepAlives, pause);
              m_port = server.Port();
              m_fingerprint = identity.fingerprint;
              m_ready.release();
              QEventLoop().exec();
              if (!server.Failure().isEmpty())
                  std::fprintf(stderr, "server: %s\n", qPrintable(server.Failure()));
          })) {
        m_thread->start();
        m_ready.acquire();
    }
    ~ServerThread() {
        m_thread->quit();
        m_thread->wait();
    }
    quint16 Port() const { return m_port; }
    const QString& Fingerprint() const { return m_fingerprint; }

private:
    QSemaphore m_ready;
    quint16 m_port = 0;
    QString m_fingerprint;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int keepAlives = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::chrono::milliseconds pause(argc > 2 ? std::atoi(argv[2]) : 2);
    ServerThread server(keepAlives, pause);
    CImapSession session;
    if (QCoro::waitFor(session.Connect(QStringLiteral("127.0.0.1"), server.Port(),
                                       {Encryption::StartTls, server.Fingerprint()})) != 0) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(session.LastErrorText()));
        return 1;
    }
    QCoro::waitFor(session.Login(QStringLiteral("joe"), QStringLiteral("secret")));
    QCoro::waitFor(session.CheckMailbox(QStringLiteral("INBOX")));
    qint64 started = 0;
    QObject::connect(&session, &CImapSession::idleStarted, [&started] { started = ThreadCpuNs(); });
    const IdleOutcome outcome = QCoro::waitFor(session.Idle(std::chrono::minutes(10)));
    const qint64 spent = ThreadCpuNs() - started;
    if (outcome != IdleOutcome::MailboxChanged || started == 0) {
        std::fprintf(stderr, "the IDLE did not end with the EXISTS: %s\n",
                     qPrintable(session.LastErrorText()));
        return 1;
    }
    std::printf("%d keep-alives %lld ms apart over TLS: %.1f us of the session's thread each\n",
                keepAlives, qint64(pause.count()), spent / 1000.0 / keepAlives);
    return 0;
}
