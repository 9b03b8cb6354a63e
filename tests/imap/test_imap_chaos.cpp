// Chaos: for each seed, the scripted server's chaos mode serves a mailbox that changes between
// polls and spoils a reply of every other poll with a random fault, against one session that
// reconnects as the polling driver does. After every poll:
// - the poll took no longer than the time limits of what it did allow;
// - the heap grew by no more than a bound far below what a flood would need unbounded;
// - new mail was reported only when a message arrived since the last report;
// - after a poll in which the server behaved, the counts are the server's.
// KERBO_CHAOS_SEEDS=first:count picks the seeds (0:40 when unset); KERBO_CHAOS_SEED=n replays one,
// and KERBO_CHAOS_VERBOSE=1 prints each poll's commands and result.
#include "imap/ImapLimits.h"
#include "imap/ImapSession.h"
#include "tests/imap/SessionScript.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer run-time, whose header g++ does not install.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace std::chrono_literals;

namespace {

constexpr int pollsPerSeed = 8;
constexpr qint64 heapBound = 32 * 1024 * 1024;
// Time a poll may take beyond its limits: the work itself, under the sanitizers and on a
// machine busy with other work.
constexpr qint64 slackMs = 1500;

ImapLimits ChaosLimits() {
    ImapLimits limits;
    limits.connect = limits.tlsHandshake = 1s;
    limits.greeting = limits.reply = 300ms;
    limits.maxLineLength = 16 * 1024;
    limits.maxReplyLength = 64 * 1024;
    return limits;
}

// Bytes in use on the heap, as the allocator counts them.
qint64 HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}

struct Counts {
    int total = 0;
    int unseen = 0;
    int deleted = 0;
};

class ChaosRun {
public:
    ChaosRun(quint32 seed, QList<int>& faultsPlayed)
        : m_seed(seed), m_random(seed), m_faultsPlayed(faultsPlayed) {}

    // Empty when every poll held; otherwise what went wrong first.
    QString Run() {
        ChaosOptions options;
        options.esearch = m_random.bounded(2) == 1;
        options.uidNext = m_random.bounded(3) != 0;
        options.overLongLine = ChaosLimits().maxLineLength + 10;
        options.delay = ChaosLimits().reply + 200ms;
        m_server.ServeChaos(options);
        for (int n = m_random.bounded(5); n > 0; --n)
            m_server.Deliver();
        QString failure;
        for (int poll = 0; poll < pollsPerSeed && failure.isEmpty(); ++poll)
            failure = Poll(poll);
        m_session.Disconnect();
        QCoreApplication::processEvents();
        return failure;
    }

private:
    void ChangeMailbox() {
        if (m_random.bounded(3) == 0) {
            for (int n = 1 + m_random.bounded(2); n > 0; --n) {
                m_server.Deliver();
                m_arrived.insert(m_server.Messages().last().uid);
            }
        }
        const qsizetype size = m_server.Messages().size();
        if (size > 0 && m_random.bounded(5) == 0)
            m_server.SetSeen(m_random.bounded(size));
        if (size > 0 && m_random.bounded(8) == 0)
            m_server.SetDeleted(m_random.bounded(size));
        if (size > 0 && m_random.bounded(8) == 0)
            m_server.Expunge(m_random.bounded(size));
    }

    Counts ServerCounts() const {
        Counts counts;
        for (const ChaosMessage& message : m_server.Messages()) {
            ++counts.total;
            counts.unseen += message.seen ? 0 : 1;
            counts.deleted += message.deleted ? 1 : 0;
        }
        return counts;
    }

    // The arrivals since the last report that a search for new mail could still find.
    bool ArrivalsToReport() {
        QSet<quint32> unseen;
        for (const ChaosMessage& message : m_server.Messages()) {
            if (!message.seen)
                unseen.insert(message.uid);
        }
        m_arrived.intersect(unseen);
        return !m_arrived.isEmpty();
    }

    QString Poll(int poll) {
        ChangeMailbox();
        const bool faulty = poll % 2 == 0;
        ChaosFault fault = ChaosFault::None;
        if (faulty) {
            fault = ChaosFault(1 + m_random.bounded(chaosFaultCount - 1));
            m_server.ArmFault(fault, m_random.bounded(4), m_random.generate());
        }
        // Let the session notice a connection the server dropped, as between two timer ticks.
        QTest::qWait(2);

        const ImapLimits limits = ChaosLimits();
        const qsizetype commandsBefore = m_server.Received().size();
        const qint64 heapBefore = HeapInUse();
        qint64 heapPeak = heapBefore;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout,
                         [&] { heapPeak = qMax(heapPeak, HeapInUse()); });
        sampler.start(2);
        QElapsedTimer clock;
        clock.start();

        int connects = 0;
        CheckResult result;
        result.Disconnected = true;
        // Where the server behaves, a connection it dropped before is found dead by the first
        // command, and the driver connects again at once.
        for (int attempt = 0; attempt < (faulty ? 1 : 2) && result.Disconnected; ++attempt) {
            if (!m_session.IsConnected()) {
                ++connects;
                if (Connect(m_session, m_server) == 0)
                    LogIn(m_session);
            }
            if (m_session.IsAuthenticated())
                result = Check(m_session);
        }
        const qint64 elapsed = clock.elapsed();
        if (qEnvironmentVariableIsSet("KERBO_CHAOS_VERBOSE"))
            qInfo().noquote() << "poll" << poll << ChaosFaultName(fault) << "-"
                              << m_server.Received().mid(commandsBefore).join(", ") << "-"
                              << Describe(result);
        sampler.stop();
        heapPeak = qMax(heapPeak, HeapInUse());
        if (faulty && !m_server.FaultArmed())
            ++m_faultsPlayed[int(fault)];
        if (faulty)
            m_server.ArmFault(ChaosFault::None, 0, 0);

        const qsizetype commands = m_server.Received().size() - commandsBefore;
        const qint64 allowed = connects * (limits.connect + limits.greeting).count() +
                               (commands + connects + 1) * limits.reply.count() + slackMs;
        const QString where = QStringLiteral("seed %1, poll %2 (%3, %4 commands)")
                                  .arg(m_seed)
                                  .arg(poll)
                                  .arg(faulty ? ChaosFaultName(fault) : QStringLiteral("no fault"))
                                  .arg(commands);
        if (elapsed > allowed)
            return where +
                   QStringLiteral(": took %1 ms, its limits allow %2").arg(elapsed).arg(allowed);
        if (heapPeak - heapBefore > heapBound)
            return where + QStringLiteral(": the heap grew by %1 bytes").arg(heapPeak - heapBefore);
        if (!result.Disconnected && result.NewMail == 1) {
            if (!ArrivalsToReport())
                return where + QStringLiteral(": new mail reported, but none arrived");
            // The report covers the arrivals up to the highest UID the session has seen.
            m_arrived.removeIf([&](quint32 uid) { return uid < m_session.UidNext(); });
        }
        if (faulty)
            return {};
        if (result.Disconnected)
            return where + QStringLiteral(": no check where the server behaved: %1")
                               .arg(m_session.LastErrorText());
        const Counts counts = ServerCounts();
        if (result.TotalCount != counts.total || result.UnseenCount != counts.unseen ||
            result.DeletedCount != counts.deleted)
            return where + QStringLiteral(": shows %1 total, %2 unseen, %3 deleted; the server "
                                          "has %4, %5, %6")
                               .arg(result.TotalCount)
                               .arg(result.UnseenCount)
                               .arg(result.DeletedCount)
                               .arg(counts.total)
                               .arg(counts.unseen)
                               .arg(counts.deleted);
        return {};
    }

    const quint32 m_seed;
    QRandomGenerator m_random;
    ScriptedImapServer m_server;
    CImapSession m_session;
    QSet<quint32> m_arrived;    // UIDs delivered that no report of new mail has covered
    QList<int>& m_faultsPlayed; // how often each fault spoiled a reply
};

// The seeds to run: KERBO_CHAOS_SEED alone, or the range KERBO_CHAOS_SEEDS.
QList<quint32> Seeds() {
    bool ok = false;
    const quint32 one = qEnvironmentVariable("KERBO_CHAOS_SEED").toUInt(&ok);
    if (ok)
        return {one};
    const QStringList range = qEnvironmentVariable("KERBO_CHAOS_SEEDS", "0:40").split(':');
    const quint32 first = range.value(0).toUInt();
    const quint32 count = range.value(1).toUInt();
    QList<quint32> seeds;
    for (quint32 seed = first; seed < first + count; ++seed)
        seeds.append(seed);
    return seeds;
}

} // namespace

class TestImapChaos : public QObject {
    Q_OBJECT
private slots:
    void init() { ImapLimits::Set(ChaosLimits()); }
    void cleanupTestCase() { ImapLimits::Reset(); }

    void everySeedHolds() {
        QStringList failures;
        QList<int> faultsPlayed(chaosFaultCount, 0);
        const QList<quint32> seeds = Seeds();
        for (quint32 seed : seeds) {
            const QString failure = ChaosRun(seed, faultsPlayed).Run();
            if (failure.isEmpty())
                continue;
            qWarning().noquote() << failure
                                 << "- replay: KERBO_CHAOS_SEED=" + QString::number(seed);
            failures.append(failure);
        }
        QStringList played;
        for (int fault = 1; fault < chaosFaultCount; ++fault)
            played.append(ChaosFaultName(ChaosFault(fault)) + ' ' +
                          QString::number(faultsPlayed[fault]));
        qInfo().noquote() << seeds.size() << "seeds," << pollsPerSeed
                          << "polls each; faults played:" << played.join(", ");
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestImapChaos)
#include "test_imap_chaos.moc"
