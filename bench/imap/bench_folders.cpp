// What watching further folders costs on the wire, against the tests' private Dovecot over a
// counting proxy (plain IMAP on 127.0.0.1, so the bytes are the protocol's own):
//
//   bench_folders [POLLS] [DELIVERIES]
//
// 1. An unchanged poll of a configuration of 1 and of 10 folders: bytes each way and round trips
//    per poll (a round trip is a burst the client sends after the server last answered), with
//    NOTIFY as Dovecot offers it, with NOTIFY taken out of the capabilities the proxy passes on
//    (STATUS of each further folder at each poll), and with the session's extensions off.
// 2. The latency from a delivery into a further folder (from the moment Dovecot's delivery agent
//    has stored it) to the mailbox table's announcement, with NOTIFY and the connection waiting
//    in IDLE; and, beside it, a delivery into the INBOX.
#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "engine/MailboxTable.h"
#include "imap/ImapSession.h"
#include "tests/support/DovecotFixture.h"
#include "tests/support/doubles/ManualSystemState.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

const QString User = QStringLiteral("folders");
const QString Password = QStringLiteral("bench");
constexpr int FurtherFolders = 9;

QString FolderName(int i) {
    return QStringLiteral("Folder%1").arg(i);
}

// Forwards one client's connection to the server and counts what crosses it.
class CountingProxy : public QObject {
public:
    CountingProxy(quint16 serverPort, bool hideNotify)
        : m_serverPort(serverPort), m_hideNotify(hideNotify) {
        connect(&m_listener, &QTcpServer::newConnection, this, &CountingProxy::Accept);
        m_listener.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return m_listener.serverPort(); }

    quint64 sent = 0;     // client to server
    quint64 received = 0; // server to client
    int roundTrips = 0;

private:
    void Accept() {
        QTcpSocket* client = m_listener.nextPendingConnection();
        auto* server = new QTcpSocket(client);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        connect(client, &QTcpSocket::readyRead, this, [this, client, server] {
            const QByteArray bytes = client->readAll();
            if (m_answered) {
                ++roundTrips;
                m_answered = false;
            }
            sent += bytes.size();
            server->write(bytes);
        });
        connect(server, &QTcpSocket::readyRead, this, [this, client, server] {
            QByteArray bytes = server->readAll();
            if (m_hideNotify)
                bytes.replace(" NOTIFY", "");
            m_answered = true;
            received += bytes.size();
            client->write(bytes);
        });
        connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    }

    QTcpServer m_listener;
    quint16 m_serverPort;
    bool m_hideNotify;
    bool m_answered = true;
};

void UnchangedPolls(const DovecotFixture& dovecot, int polls) {
    std::printf("| folders | server | bytes sent | bytes received | round trips | time |\n");
    std::printf("|---|---|---|---|---|---|\n");
    struct Case {
        int folders;
        const char* name;
        bool hideNotify;
        bool extensions;
    };
    for (const Case& c :
         {Case{1, "NOTIFY, CONDSTORE", false, true}, Case{10, "NOTIFY, CONDSTORE", false, true},
          Case{1, "CONDSTORE, no NOTIFY", true, true}, Case{10, "CONDSTORE, no NOTIFY", true, true},
          Case{1, "extensions off", false, false}, Case{10, "extensions off", false, false}}) {
        CountingProxy proxy(dovecot.ImapPort(), c.hideNotify);
        CImapSession session;
        session.SetUseExtensions(c.extensions);
        QStringList further;
        for (int i = 1; i < c.folders; ++i)
            further << FolderName(i);
        session.WatchFolders(further);
        if (QCoro::waitFor(session.Connect("127.0.0.1", proxy.Port(), {Encryption::None, {}})) != 0)
            qFatal("connect: %s", qPrintable(session.LastErrorText()));
        QCoro::waitFor(session.Login(User, Password));
        if (QCoro::waitFor(session.CheckMailbox("INBOX")).Disconnected)
            qFatal("first check failed");
        session.TakeFolderStatuses();
        const quint64 sent = proxy.sent, received = proxy.received;
        const int turns = proxy.roundTrips;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < polls; ++i) {
            if (QCoro::waitFor(session.CheckMailbox("INBOX")).Disconnected)
                qFatal("poll failed");
            session.TakeFolderStatuses();
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6 / polls;
        std::printf("| %d | %s | %.0f | %.0f | %.2f | %.2f ms |\n", c.folders, c.name,
                    double(proxy.sent - sent) / polls, double(proxy.received - received) / polls,
                    double(proxy.roundTrips - turns) / polls, ms);
        QCoro::waitFor(session.Logout());
    }
}

qint64 NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Delivers a message into the folder through Dovecot's own delivery agent, which tells the
// sessions that watch the folder; the instant it has stored it (the agent has ended).
qint64 Deliver(DovecotFixture& dovecot, const QString& folder, int n) {
    if (!dovecot.Deliver(User, DovecotFixture::Message(QStringLiteral("bench %1").arg(n)), folder))
        return -1;
    return NowNs();
}

// Records when each announcement came; asks nothing.
class TimingUser : public CMailboxTableUser {
public:
    QList<qint64> announced;
    QCoro::Task<bool> AskTrustCertificate(int, CertificateFailure) override { co_return false; }
    void TellConnectFailure(int, SessionError, QString) override {}
    void TellFolderMissing(int, QString) override {}
    QCoro::Task<bool> AskRetryLogin(int, LoginFailure) override { co_return false; }
    QCoro::Task<bool> AskToSignInAgain(int, QString) override { co_return false; }
    void OpenSignInPage(const QUrl&) override {}
    QCoro::Task<> TellSignInFailed(int, QString) override { co_return; }
    QCoro::Task<> Announce(CNewMailAnnouncement) override {
        announced << NowNs();
        co_return;
    }
};

double Percentile(QList<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values.value(qsizetype(p * double(values.size() - 1) + 0.5));
}

void Latency(DovecotFixture& dovecot, int deliveries) {
    QTemporaryDir dir;
    CSettingsStore store(dir.filePath("Kerbo.conf"));
    CManualSystemState system;
    TimingUser user;
    CMailboxTable table(store, user);
    CMailConfig config;
    config.Server = QStringLiteral("127.0.0.1");
    config.Port = dovecot.ImapPort();
    config.Username = User;
    config.Password = Password;
    config.Encryption = int(Encryption::StartTls);
    config.MailBoxName = QStringLiteral("INBOX");
    config.MoreMailBoxNames = QStringList{FolderName(1), FolderName(2)}.join('\n');
    CSettingsBatch batch;
    WriteMailConfig(batch, QStringLiteral("Bench"), config);
    store.Commit(batch);
    table.LoadConfigurations();
    table.StartOpening();
    table.OnPollTimer();
    QElapsedTimer wait;
    wait.start();
    while (!(table.Slot(0).IsIdling() && !table.IsPolling()) && wait.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!table.Slot(0).Session() || !table.Slot(0).Session()->NotifiesFolders())
        qFatal("the connection does not wait in IDLE with NOTIFY");

    std::printf("\n| delivered into | deliveries | median | 90th percentile | slowest |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const QString& folder : {FolderName(1), QStringLiteral("INBOX")}) {
        QList<double> latencies;
        for (int n = 0; n < deliveries; ++n) {
            // Each delivery comes once the connection waits in IDLE again.
            QElapsedTimer settle;
            settle.start();
            while ((!table.Slot(0).IsIdling() || settle.elapsed() < 300) &&
                   settle.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const qsizetype before = user.announced.size();
            const qint64 delivered = Deliver(dovecot, folder, n);
            QElapsedTimer limit;
            limit.start();
            while (user.announced.size() == before && limit.elapsed() < 10000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (delivered < 0 || user.announced.size() == before)
                qFatal("delivery %d into %s was not announced", n, qPrintable(folder));
            latencies << double(user.announced.last() - delivered) / 1e6;
        }
        std::printf("| %s | %d | %.0f ms | %.0f ms | %.0f ms |\n", qPrintable(folder), deliveries,
                    Percentile(latencies, 0.5), Percentile(latencies, 0.9),
                    *std::max_element(latencies.begin(), latencies.end()));
    }
    QCoro::waitFor(table.Close());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int polls = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const int deliveries = argc > 2 ? QByteArray(argv[2]).toInt() : 20;
    if (!InitPasswordProtection(KeyBackend::KeyFile))
        qFatal("no password key");
    DovecotFixture dovecot({{User, Password}});
    if (!dovecot.IsRunning())
        qFatal("dovecot: %s", qPrintable(dovecot.Error()));
    CImapSession::AddTrustedCa(dovecot.CaCertificates());
    for (int i = 1; i <= FurtherFolders; ++i) {
        if (!dovecot.Doveadm({"mailbox", "create", "-u", User, FolderName(i)}) ||
            !dovecot.Deliver(User, DovecotFixture::Message("there"), FolderName(i)))
            qFatal("cannot make the folders");
    }
    dovecot.Deliver(User, DovecotFixture::Message("there"));
    UnchangedPolls(dovecot, polls);
    Latency(dovecot, deliveries);
    return 0;
}
