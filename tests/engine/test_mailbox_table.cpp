// The mailbox table without a window against scripted servers: what it asks the user when a
// login is refused or a server cannot be reached, the UID values written in one go, and
// quitting while its work waits.
#include "TableFixture.h"
#include "imap/ImapSession.h"
#include "tests/support/ImapDialogue.h"

#include <QElapsedTimer>

using namespace std::chrono_literals;

class TestMailboxTable : public QObject {
    Q_OBJECT

    std::unique_ptr<TableFixture> f;

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() { f = std::make_unique<TableFixture>(); }
    void cleanup() { f.reset(); }

    // A refused login asks Retry or Cancel: Retry logs in again on the same connection,
    // Cancel ends the step without a check of that configuration; the next configuration is
    // logged in and checked all the same.
    void refusedLoginAsksRetryThenCancel() {
        ScriptedImapServer refusing, other;
        Dialogue::Greet(refusing);
        Dialogue::Login(refusing, false);
        Dialogue::Login(refusing, false);
        Dialogue::Session(other, {2, "", "", "1 2"});
        f->AddConfig(QStringLiteral("A"), refusing.Port());
        f->AddConfig(QStringLiteral("B"), other.Port());
        f->user.retryAnswers = {true, false};
        f->Start();
        QSignalSpy loggedIn(&f->table, &CMailboxTable::loggedIn);
        QVERIFY(f->Poll());
        VERIFY_SCRIPT(refusing);
        VERIFY_SCRIPT(other);
        QCOMPARE(f->user.asked, (QStringList{"retry login 0", "retry login 0"}));
        QCOMPARE(refusing.Received().size(), 3); // CAPABILITY, LOGIN, LOGIN
        QVERIFY(!f->table.Status(0).IsLoggedIn());
        QCOMPARE(loggedIn.size(), 1);
        QCOMPARE(loggedIn.first().first().toInt(), 1);
        QCOMPARE(f->table.Status(1).GetTotal(), 2);
    }

    // A server that cannot be reached is told once an outage and named as unreachable until
    // it connects again; the others are checked meanwhile.
    void unreachableServerToldOnce() {
        ScriptedImapServer server;
        Dialogue::Session(server, {1, "", "", "1"});
        Dialogue::Check(server, false, {1, "", "", "1"});
        f->AddConfig(QStringLiteral("A-down"), RefusingPort());
        f->AddConfig(QStringLiteral("B-up"), server.Port());
        f->Start();
        QVERIFY(f->Poll());
        QVERIFY(f->Poll());
        VERIFY_SCRIPT(server);
        QCOMPARE(f->user.asked, QStringList{"unreachable 0"});
        QCOMPARE(f->table.UnreachableNames(), QStringList{"A-down"});
        QVERIFY(f->table.Slot(1).IsLoggedIn());
        QVERIFY(!f->table.IsPolling());
    }

    // The UID values the checks of every configuration left go to the store together, in one
    // write, in a pass of the event loop after the check.
    void uidValuesRecordedInOneWrite() {
        ScriptedImapServer first, second;
        Dialogue::Session(first, {1, "", "", "1"});
        Dialogue::Session(second, {2, "", "", "1 2"});
        f->AddConfig(QStringLiteral("A"), first.Port());
        f->AddConfig(QStringLiteral("B"), second.Port());
        f->Start();
        const quint64 before = f->store.Version();
        std::optional<quint64> atCheckEnd;
        connect(&f->table, &CMailboxTable::checkIdle, this,
                [&] { atCheckEnd = f->store.Version(); });
        QVERIFY(f->Poll());
        QTRY_COMPARE(f->store.Version(), before + 1);
        QCoreApplication::processEvents();
        QCOMPARE(f->store.Version(), before + 1);
        QCOMPARE(atCheckEnd, std::optional<quint64>(before));
        for (int i = 0; i < 2; ++i) {
            const CMailConfig& config = f->table.Config(i);
            QCOMPARE(config.UidValidity, 7u);
            QCOMPARE(f->store.GetProfileString(config.Section, QStringLiteral("UidValidity")),
                     QStringLiteral("7"));
            QCOMPARE(f->store.GetProfileString(config.Section, QStringLiteral("UidNext")),
                     QString::number(config.UidNext));
        }
    }

    // Quitting while the work waits: in a question to the user, on a server that says nothing
    // more, or in IDLE. Each ends within the time limit, the connections that can say LOGOUT
    // do, and nothing is left running.
    void quittingWhileWorkWaits_data() {
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<bool>("logoutSeen");
        QTest::newRow("a question") << "question" << true;
        QTest::newRow("a check on a silent server") << "silent" << false;
        QTest::newRow("IDLE") << "idle" << true;
    }
    void quittingWhileWorkWaits() {
        QFETCH(QString, waiting);
        QFETCH(bool, logoutSeen);
        ScriptedImapServer server;
        if (waiting == QLatin1String("question")) {
            Dialogue::Greet(server);
            Dialogue::Login(server, false);
        } else if (waiting == QLatin1String("silent")) {
            Dialogue::Session(server, {1, "", "", "1"});
            server.Expect(QStringLiteral("^a\\d+ NOOP$"));
        } else {
            Dialogue::IdleSession(server, {1, "", "", "1"});
            Dialogue::Idle(server);
        }
        f->AddConfig(QStringLiteral("Home"), server.Port(), "kerbo", "secret", 3,
                     waiting == QLatin1String("idle") ? 1 : 0);
        f->Start();
        if (waiting == QLatin1String("question")) {
            QSignalSpy opened(&f->user, &ScriptedUser::questionOpened);
            f->table.OnPollTimer();
            QVERIFY(opened.wait());
            QVERIFY(f->table.IsPolling());
        } else {
            QSignalSpy idling(&f->table, &CMailboxTable::idling);
            QVERIFY(f->Poll());
            if (waiting == QLatin1String("idle"))
                QVERIFY(idling.size() > 0 || idling.wait());
            else
                f->table.RequestCheck();
            QTRY_VERIFY(server.Finished());
        }
        QVERIFY(f->table.Slot(0).Session());

        QElapsedTimer clock;
        clock.start();
        QSignalSpy closed(&f->table, &CMailboxTable::closed);
        f->Close();
        QVERIFY(clock.elapsed() < 2 * CMailboxTable::CloseTimeLimit.count());
        QCOMPARE(closed.size(), 1);
        QVERIFY(f->table.IsClosed());
        QVERIFY(!f->table.IsPolling() && !f->table.IsChecking());
        QVERIFY(!f->table.Slot(0).Session());
        QCOMPARE(server.Received().last().endsWith(" LOGOUT"), logoutSeen);
        QCOMPARE(f->table.PollTimerInterval(), -1);
    }
};

QTEST_MAIN(TestMailboxTable)
#include "test_mailbox_table.moc"
