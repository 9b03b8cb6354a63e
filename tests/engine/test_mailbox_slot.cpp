// One mailbox slot alone against scripted servers: IDLE between checks and a reported change
// checked at once, a check ending the IDLE, quiet reconnection with growing pauses, what the
// network's state and a wake do, and the UID values recorded after a check.
#include "SlotFixture.h"
#include "imap/ImapSession.h"
#include "tests/support/ImapDialogue.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
using Outcome = CMailboxSlot::CheckOutcome;
} // namespace

class TestMailboxSlot : public QObject {
    Q_OBJECT

    std::unique_ptr<SlotFixture> f;

    // Connects, logs in and checks; the check's outcome.
    Outcome Open(quint16 port) {
        f->Configure(port);
        if (!QCoro::waitFor(f->ConnectAndLogin()))
            return Outcome::NotChecked;
        return QCoro::waitFor(f->slot->Check());
    }

private slots:
    void initTestCase() { QVERIFY(InitPasswordProtection(KeyBackend::KeyFile)); }
    void init() { f = std::make_unique<SlotFixture>(); }
    void cleanup() { f.reset(); }

    // After a check the session waits in IDLE; a change the server reports asks for a check,
    // and IDLE follows that check.
    void reportedChangeIsCheckedAtOnce() {
        ScriptedImapServer server;
        Dialogue::IdleSession(server, {3, "", "", "1 2 3"});
        Dialogue::Idle(server, "* 4 EXISTS\r\n", 50ms);
        Dialogue::Check(server, false, {4, "4", "", "1 2 3 4"});
        Dialogue::Idle(server);
        QSignalSpy idling(f->slot.get(), &CMailboxSlot::idling);
        QSignalSpy checked(f->slot.get(), &CMailboxSlot::checked);
        QCOMPARE(Open(server.Port()), Outcome::Checked);
        QVERIFY(idling.wait());
        QTRY_COMPARE(checked.size(), 2);
        QTRY_COMPARE(idling.size(), 2);
        VERIFY_SCRIPT(server);
        QCOMPARE(f->slot->Status().GetTotal(), 4);
        QCOMPARE(f->slot->Status().GetUnread(), 4);
        QVERIFY(f->slot->Status().HasNewMail());
        QVERIFY(f->slot->IsIdling());
    }

    // A check asked for in IDLE ends it with DONE before its NOOP, and IDLE follows it.
    void checkEndsIdle() {
        ScriptedImapServer server;
        Dialogue::IdleSession(server, {3, "", "", "1 2 3"});
        Dialogue::Idle(server);
        server.Expect(QStringLiteral("^DONE$")).Send("{tag} OK Idle completed.\r\n");
        Dialogue::Check(server, false, {3, "", "1", "2 3"});
        Dialogue::Idle(server);
        QSignalSpy idling(f->slot.get(), &CMailboxSlot::idling);
        QCOMPARE(Open(server.Port()), Outcome::Checked);
        QVERIFY(idling.wait());
        QCOMPARE(QCoro::waitFor(f->slot->Check()), Outcome::Checked);
        QVERIFY(idling.size() > 1 || idling.wait());
        VERIFY_SCRIPT(server);
        QCOMPARE(f->slot->Status().GetDeleted(), 1);
        QCOMPARE(f->slot->Status().GetUnread(), 2);
        QVERIFY(f->slot->IsIdling());
    }

    // Without IDLE, from the configuration or from the server, the session only polls.
    void noIdleWithout_data() {
        QTest::addColumn<int>("useIdle");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::newRow("UseIdle 0") << 0 << QByteArray("IMAP4rev1 IDLE");
        QTest::newRow("server without IDLE") << 1 << QByteArray("IMAP4rev1");
    }
    void noIdleWithout() {
        QFETCH(int, useIdle);
        QFETCH(QByteArray, capabilities);
        ScriptedImapServer server;
        Dialogue::Greet(server, capabilities);
        Dialogue::Login(server);
        Dialogue::Check(server, true, {1, "", "", "1"});
        f->Configure(server.Port());
        CMailConfig config = f->slot->Config();
        config.UseIdle = useIdle;
        f->slot->SetConfig(config);
        QVERIFY(QCoro::waitFor(f->ConnectAndLogin()));
        QCOMPARE(QCoro::waitFor(f->slot->Check()), Outcome::Checked);
        VERIFY_SCRIPT(server);
        QVERIFY(!f->slot->IsIdling());
    }

    // A check that finds mail arriving reads the sender and subject of the newest new messages
    // when asked to; a later check with nothing new fetches nothing, and neither does any check
    // with the headers off. A counter reset forgets them.
    void newestMessagesOfArrivals_data() {
        QTest::addColumn<bool>("show");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void newestMessagesOfArrivals() {
        QFETCH(bool, show);
        ScriptedImapServer server;
        Dialogue::Greet(server);
        Dialogue::Login(server);
        Dialogue::Check(server, true, {2, "1 2", "", "1 2"});
        if (show) {
            server
                .Expect(QStringLiteral("^a\\d+ FETCH 1:2 \\(UID BODY.PEEK\\[HEADER.FIELDS "
                                       "\\(FROM SUBJECT\\)\\]\\)$"))
                .Send("* 1 FETCH (UID 1 BODY[HEADER.FIELDS (FROM SUBJECT)] {16}\r\n"
                      "Subject: first\r\n)\r\n"
                      "* 2 FETCH (UID 2 BODY[HEADER.FIELDS (FROM SUBJECT)] {41}\r\n"
                      "From: Ann <ann@example.org>\r\n"
                      "Subject: 2\r\n)\r\n"
                      "{tag} OK Fetch completed.\r\n");
        }
        // A stray FETCH would meet the expected NOOP.
        Dialogue::Check(server, false, {2, "1 2", "", "1 2"});
        f->Configure(server.Port());
        f->slot->SetShowMailHeaders(show);
        QVERIFY(QCoro::waitFor(f->ConnectAndLogin()));
        QCOMPARE(QCoro::waitFor(f->slot->Check()), Outcome::NewMail);
        QCOMPARE(QCoro::waitFor(f->slot->Check()), Outcome::Checked);
        VERIFY_SCRIPT(server);
        const QList<MessageSummary> expected =
            show ? QList<MessageSummary>{{"Ann", "2"}, {"", "first"}} : QList<MessageSummary>{};
        QCOMPARE(f->slot->NewestMessages(), expected);
        QCOMPARE(f->slot->MoreNewMessages(), 0);
        f->slot->AcknowledgeNewMail();
        QVERIFY(f->slot->NewestMessages().isEmpty());
    }

    // Growing pauses between quiet attempts, up to the poll interval.
    void reconnectPauses_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("queryTime");
        QTest::addColumn<int>("pause");
        QTest::newRow("lost: at once") << 0 << 5 << 0;
        QTest::newRow("1 failed") << 1 << 5 << 30000;
        QTest::newRow("2 failed") << 2 << 5 << 60000;
        QTest::newRow("3 failed") << 3 << 5 << 120000;
        QTest::newRow("4 failed") << 4 << 5 << 240000;
        QTest::newRow("5 failed, capped by Query Time 5") << 5 << 5 << 300000;
        QTest::newRow("40 failed") << 40 << 5 << 300000;
        QTest::newRow("3 failed, Query Time 1") << 3 << 1 << 60000;
        QTest::newRow("1 failed, Query Time 1") << 1 << 1 << 30000;
    }
    void reconnectPauses() {
        QFETCH(int, failures);
        QFETCH(int, queryTime);
        QFETCH(int, pause);
        QCOMPARE(CMailboxSlot::ReconnectPause(failures, queryTime * 60000), pause);
    }

    // A lost connection is tried again at once, then after 30 s, 1 min, 2 min, quietly; when
    // the server is back the slot logs in and checks, and no attempt is armed.
    void lostConnectionReconnectsQuietly() {
        ScriptedImapServer lost, back;
        Dialogue::Session(lost, {3, "", "", "3"});
        lost.Close();
        Dialogue::Session(back, {4, "4", "", "3 4"});
        CMailboxSlot& slot = f->Configure(lost.Port());
        QSignalSpy failed(&slot, &CMailboxSlot::quietAttemptFailed);
        QCOMPARE(Open(lost.Port()), Outcome::Checked);
        QTRY_COMPARE(slot.ReconnectInterval(), 0);
        QVERIFY(!slot.IsConnected());

        f->SetPort(RefusingPort());
        for (int pause : {30000, 60000, 120000}) {
            QSignalSpy attempts(&slot, &CMailboxSlot::attemptEnded);
            slot.OnReconnectTimer();
            QVERIFY(attempts.wait());
            QCOMPARE(slot.ReconnectInterval(), pause);
        }
        QCOMPARE(failed.size(), 3);

        f->SetPort(back.Port());
        QSignalSpy checked(&slot, &CMailboxSlot::checked);
        slot.OnReconnectTimer();
        QVERIFY(checked.wait());
        VERIFY_SCRIPT(back);
        QVERIFY(slot.IsConnected());
        QVERIFY(slot.Status().HasNewMail());
        QCOMPARE(slot.ReconnectInterval(), -1);
    }

    // Offline no attempt is made and none is armed; dropping the connection and reconnecting,
    // as the network's return and a wake ask, connects anew and checks.
    void offlineThenBack() {
        ScriptedImapServer first, back;
        Dialogue::Session(first, {1, "", "", "1"});
        Dialogue::Session(back, {2, "2", "", "1 2"});
        CMailboxSlot& slot = f->Configure(first.Port());
        QCOMPARE(Open(first.Port()), Outcome::Checked);

        f->system.SetOnline(false);
        slot.DropConnection();
        QVERIFY(!slot.IsConnected());
        f->SetPort(back.Port());
        QCoro::waitFor(slot.ReconnectQuietly());
        QVERIFY(!back.ClientConnected());
        QCOMPARE(slot.ReconnectInterval(), -1);

        f->system.SetOnline(true);
        QSignalSpy checked(&slot, &CMailboxSlot::checked);
        QCoro::waitFor(slot.ReconnectQuietly());
        QVERIFY(checked.size() == 1 || checked.wait());
        VERIFY_SCRIPT(back);
        QCOMPARE(slot.Status().GetTotal(), 2);
        QVERIFY(slot.Status().HasNewMail());
    }

    // A wake drops a connection that waits in IDLE; the new connection is checked and IDLEs.
    void wakeLeavesIdleForANewConnection() {
        ScriptedImapServer before, after;
        Dialogue::IdleSession(before, {1, "", "", "1"});
        Dialogue::Idle(before);
        Dialogue::IdleSession(after, {2, "2", "", "1 2"});
        Dialogue::Idle(after);
        CMailboxSlot& slot = f->Configure(before.Port());
        QSignalSpy idling(&slot, &CMailboxSlot::idling);
        QCOMPARE(Open(before.Port()), Outcome::Checked);
        QVERIFY(idling.wait());

        f->SetPort(after.Port());
        slot.DropConnection();
        QCoro::waitFor(slot.ReconnectQuietly());
        QTRY_COMPARE(idling.size(), 2);
        VERIFY_SCRIPT(after);
        QCOMPARE(slot.Status().GetTotal(), 2);
    }

    // The UID values are written after a check where they changed, never for a configuration
    // deleted meanwhile; the next connection starts from them.
    void recordsUidValues() {
        ScriptedImapServer server;
        Dialogue::Session(server, {2, "", "", "1 2"});
        CMailboxSlot& slot = f->Configure(server.Port());
        QCOMPARE(Open(server.Port()), Outcome::Checked);
        slot.RecordUidValues();
        QCOMPARE(f->Stored(QStringLiteral("UidValidity")), QStringLiteral("7"));
        QCOMPARE(f->Stored(QStringLiteral("UidNext")), QStringLiteral("1"));
        QCOMPARE(slot.Config().UidValidity, 7u);

        QVERIFY(f->store.DeleteConfiguration(QStringLiteral("Home")));
        CMailConfig config = slot.Config();
        config.UidValidity = 0;
        slot.SetConfig(config);
        slot.RecordUidValues();
        QVERIFY(!f->store.EnumConfigurations()->contains(QStringLiteral("Home")));
    }
};

QTEST_MAIN(TestMailboxSlot)
#include "test_mailbox_slot.moc"
