// The session against a scripted server: new mail told by UID, the cheap polls of ESEARCH and
// CONDSTORE, and waiting in IDLE, with the faults a real server will not produce on demand.
#include "imap/ImapLimits.h"
#include "imap/ImapSession.h"
#include "tests/imap/SessionScript.h"
#include "tests/support/TestTlsIdentity.h"
#include "tests/support/Wine.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// QVariant needs both types declared at global scope; SessionError is a column type in the data
// tables below.
Q_DECLARE_METATYPE(IdleOutcome)
Q_DECLARE_METATYPE(SessionError)

namespace {

// A mailbox of three messages, UIDs 1 to 3.
const QByteArray threeMessages =
    "* 3 EXISTS\r\n* OK [UIDVALIDITY 5] UIDs valid\r\n* OK [UIDNEXT 4] Predicted next UID\r\n";

// The commands of the conversation after LOGIN, tags left out.
QList<QByteArray> CommandsAfterLogin(const ScriptedImapServer& server) {
    // The first two commands received, a0 and a1, end with the LOGIN, so index 0 of the result is
    // the SELECT. The tag ends at the first space: "a3 SEARCH UNSEEN" becomes "SEARCH UNSEEN". A
    // DONE has no space, so indexOf() gives -1, mid(0) follows and the word stays whole.
    QList<QByteArray> commands;
    for (const QByteArray& command : server.Received().mid(2))
        commands.append(command.mid(command.indexOf(' ') + 1));
    return commands;
}

// Turns the outcome into words, so that a failed comparison prints something readable and the data
// tables can hold plain strings.
QString Outcome(IdleOutcome outcome) {
    switch (outcome) {
    case IdleOutcome::MailboxChanged:
        return QStringLiteral("mailbox changed");
    case IdleOutcome::Stopped:
        return QStringLiteral("stopped");
    case IdleOutcome::Renew:
        return QStringLiteral("renew");
    case IdleOutcome::Disconnected:
        return QStringLiteral("disconnected");
    case IdleOutcome::Unavailable:
        return QStringLiteral("unavailable");
    }
    // Reached only by a value without a case above; the empty string then matches no expected
    // outcome.
    return {};
}

// A server with IDLE whose mailbox the session has checked once: messages 2 and 3 are new.
void SelectedWithIdle(ScriptedImapServer& server) {
    // The check uses the tags a2 to a5, which is why tests built on this expect the IDLE as a6.
    // The two counting searches get no reply of their own in the list, so the unseen count is 0 in
    // these tests even though two messages are new.
    GreetAndLogIn(server, "IMAP4rev1 IDLE");
    AnswerCheck(server, Opening::Select, {"* 3 EXISTS\r\n", "* SEARCH 2 3\r\n"});
}

void ExpectIdle(ScriptedImapServer& server) {
    server.Expect("^a\\d+ IDLE$").Send("+ idling\r\n");
}

// DONE is a bare line without a tag. The tagged OK that follows completes the IDLE command itself.
void ExpectDone(ScriptedImapServer& server) {
    server.Expect("^DONE$").Send("{tag} OK Idle completed.\r\n");
}

} // namespace

// Tests write the server's script first and then drive a session through it. At the end Failure()
// is compared before Finished() is tested, so that a command the script did not expect is printed
// as text, and Finished() then shows that no scripted step was left over.
class TestImapPush : public QObject {
    Q_OBJECT
private slots:
    // Limits set with ImapLimits::Set() outlast the test that set them. Qt Test calls init()
    // before each test function and each data row, so the short time limits are put in place again
    // every time.
    void init() { UseShortTimeLimits(); }
    void cleanupTestCase() { ImapLimits::Reset(); }

    // The greeting offers no IDLE and the reply to LOGIN carries no capability list, so the
    // session has to ask with a2. The list is taken from the untagged line even though the command
    // itself ends in BAD.
    void capabilitiesAskedAgainAfterALoginThatListsNone() {
        ScriptedImapServer server;
        Greet(server, "IMAP4rev1 STARTTLS");
        server.Expect("^a1 LOGIN ");
        Answer(server, "{tag} OK Logged in\r\n");
        server.Expect("^a2 CAPABILITY$");
        Answer(server, "* CAPABILITY IMAP4rev1 IDLE ESEARCH\r\n{tag} BAD Not today\r\n");
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        // Checked before the login, to show that IDLE is learned from the second list and not from
        // the greeting.
        QVERIFY(!session.Capabilities().contains("IDLE"));
        LogIn(session);
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QVERIFY(session.IsAuthenticated());
        QVERIFY(session.SupportsIdle());
        QVERIFY(session.Capabilities().contains("ESEARCH"));
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // The baseline is the lowest UID that counts as new mail, and the search for new mail starts
    // from it. The rows cover its sources: a recorded value, the mailbox's UIDNEXT, and the UID of
    // the last message plus one.
    void baselineFromWhatWasRecorded_data() {
        QTest::addColumn<quint32>("recordedValidity");
        QTest::addColumn<quint32>("recordedNext");
        QTest::addColumn<QByteArray>("selectReply");
        QTest::addColumn<QByteArray>("fetchReply"); // empty: no FETCH expected
        QTest::addColumn<QByteArray>("search");
        QTest::addColumn<quint32>("uidNext"); // UidNext() after the check

        QTest::newRow("nothing recorded: the mailbox's UIDNEXT")
            << 0u << 0u << threeMessages << QByteArray() << QByteArray("SEARCH UNSEEN UID 4:*")
            << 4u;
        // The recorded 2 wins over the UIDNEXT of 4, so the unseen mail with UIDs 2 and 3 that
        // arrived since the recording is searched too. UidNext() still moves on to 4.
        QTest::newRow("recorded under the same UIDVALIDITY")
            << 5u << 2u << threeMessages << QByteArray() << QByteArray("SEARCH UNSEEN UID 2:*")
            << 4u;
        // The recorded value belongs to UIDVALIDITY 4 while the mailbox now says 5, so the old
        // UIDs mean nothing any more. The row ends like the first one, at 4.
        QTest::newRow("recorded under another UIDVALIDITY")
            << 4u << 2u << threeMessages << QByteArray() << QByteArray("SEARCH UNSEEN UID 4:*")
            << 4u;
        // The last message is number 3 and its UID is 9, so new mail starts at 10. Message numbers
        // and UIDs differ here on purpose, to catch one being used for the other.
        QTest::newRow("no UIDNEXT: the last message's UID")
            << 0u << 0u << QByteArray("* 3 EXISTS\r\n* OK [UIDVALIDITY 5] UIDs valid\r\n")
            << QByteArray("* 3 FETCH (UID 9)\r\n") << QByteArray("SEARCH UNSEEN UID 10:*") << 10u;
        // The search starts at the recorded 7, but the FETCH is still needed: it gives the 10 that
        // UidNext() reports.
        QTest::newRow("no UIDNEXT, recorded")
            << 5u << 7u << QByteArray("* 3 EXISTS\r\n* OK [UIDVALIDITY 5] UIDs valid\r\n")
            << QByteArray("* 3 FETCH (UID 9)\r\n") << QByteArray("SEARCH UNSEEN UID 7:*") << 10u;
        // There is no last message to fetch, so the baseline falls to 1, the lowest UID there is.
        QTest::newRow("no UIDNEXT, empty mailbox")
            << 0u << 0u << QByteArray("* 0 EXISTS\r\n* OK [UIDVALIDITY 5] UIDs valid\r\n")
            << QByteArray() << QByteArray("SEARCH UNSEEN UID 1:*") << 1u;
    }
    void baselineFromWhatWasRecorded() {
        QFETCH(quint32, recordedValidity);
        QFETCH(quint32, recordedNext);
        QFETCH(QByteArray, selectReply);
        QFETCH(QByteArray, fetchReply);
        QFETCH(QByteArray, search);
        QFETCH(quint32, uidNext);
        ScriptedImapServer server;
        GreetAndLogIn(server);
        server.Expect("^a2 SELECT ");
        Answer(server, selectReply);
        // When the server gives no UIDNEXT, the FETCH comes between the SELECT and the searches
        // and takes the tag a3. That moves the first search from index 1 to index 2 in the
        // comparison below.
        if (!fetchReply.isEmpty()) {
            server.Expect("^a3 FETCH 3 \\(UID\\)$");
            Answer(server, fetchReply);
        }
        server.Expect("^a\\d+ SEARCH UNSEEN UID");
        Answer(server, "* SEARCH\r\n");
        server.Expect("^a\\d+ SEARCH Deleted$");
        Answer(server, "");
        server.Expect("^a\\d+ SEARCH UNSEEN$");
        Answer(server, "");
        CImapSession session;
        // Set before connecting, because the baseline is settled when the mailbox is first
        // selected.
        session.SetUidBaseline(recordedValidity, recordedNext);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(!Check(session).Disconnected);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
        const QList<QByteArray> commands = CommandsAfterLogin(server);
        QCOMPARE(commands.value(fetchReply.isEmpty() ? 1 : 2), search);
        QCOMPARE(session.UidValidity(), 5u);
        QCOMPARE(session.UidNext(), uidNext);
    }

    // Connecting again, the session goes on from what it knew, unless told otherwise: mail that
    // arrived while it was away is new, mail it announced before is not.
    void reconnectGoesOnFromTheLastCheck_data() {
        QTest::addColumn<quint32>("recordedNext"); // set before connecting again; 0: none
        QTest::addColumn<QByteArray>("search");
        QTest::newRow("from the last check") << 0u << QByteArray("SEARCH UNSEEN UID 5:*");
        QTest::newRow("recorded by the caller") << 3u << QByteArray("SEARCH UNSEEN UID 3:*");
    }
    void reconnectGoesOnFromTheLastCheck() {
        QFETCH(quint32, recordedNext);
        QFETCH(QByteArray, search);
        ScriptedImapServer first;
        GreetAndLogIn(first);
        AnswerCheck(first, Opening::Select, {threeMessages, "* SEARCH\r\n"});
        // The replies are listed as opening command, search for new mail, deleted count, unseen
        // count and, last, the FETCH. On the wire the FETCH comes right after the first search.
        // UID 4 raises the next UID from 4 to 5, which is where the second connection has to go
        // on.
        AnswerCheck(first, Opening::Noop,
                    {"* 4 EXISTS\r\n", "* SEARCH 4\r\n", "", "", "* 4 FETCH (UID 4)\r\n"});
        first.Close();
        ScriptedImapServer second;
        GreetAndLogIn(second);
        const QByteArray oneMore =
            "* 5 EXISTS\r\n* OK [UIDVALIDITY 5] UIDs valid\r\n* OK [UIDNEXT 6] Predicted\r\n";
        AnswerCheck(second, Opening::Select,
                    {oneMore, "* SEARCH 5\r\n", "", "", "* 5 FETCH (UID 5)\r\n"});

        CImapSession session;
        QSignalSpy lost(&session, &CImapSession::disconnected);
        QCOMPARE(Connect(session, first), 0);
        LogIn(session);
        QCOMPARE(Check(session).NewMail, 0);
        QCOMPARE(Check(session).NewMail, 1);
        QCOMPARE(session.UidNext(), 5u);
        // The session must have noticed the loss of the first connection before it is connected to
        // the second server.
        QVERIFY(lost.wait(5000));
        // With 0 the session keeps its own 5. Otherwise the caller's 3 replaces it, and the search
        // on the second connection starts lower.
        if (recordedNext != 0)
            session.SetUidBaseline(5, recordedNext);
        QCOMPARE(Connect(session, second), 0);
        LogIn(session);
        // The scripted replies are the same in both rows, so these counts are too, and the unseen
        // 0 comes from the empty reply to that search. What tells the rows apart is the search
        // command compared next.
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 1, deleted 0, total 5, new 1, unseen 0"));
        QCOMPARE(CommandsAfterLogin(second).value(1), search);
        QCOMPARE(second.Failure(), QString());
        QVERIFY(second.Finished());
    }

    // "UID n:*" holds the mailbox's last message even when its UID is below n.
    void lastMessageBelowTheBaselineIsNotNew_data() {
        QTest::addColumn<quint32>("recordedNext"); // under UIDVALIDITY 5; 0: nothing recorded
        QTest::addColumn<QByteArray>("searchReply");
        QTest::addColumn<QByteArray>("fetch"); // the FETCH expected, empty: none
        QTest::addColumn<QByteArray>("fetchReply");
        QTest::addColumn<QString>("newMessages");
        QTest::addColumn<int>("newMail");
        QTest::addColumn<quint32>("uidNext");

        // The baseline is the UIDNEXT of 4, and "4:*" still returns message 3. It was in the
        // mailbox before the baseline was fixed, so it is dismissed without a FETCH.
        QTest::newRow("unseen last message, there before the baseline was fixed")
            << 0u << QByteArray("* SEARCH 3\r\n") << QByteArray() << QByteArray() << "" << 0 << 4u;
        // Message 3 might be at or below the baseline of 3, so its UID is asked for. The reply
        // does not tell it, and a message that cannot be shown to be new is not reported.
        QTest::newRow("last message whose UID the server does not tell")
            << 3u << QByteArray("* SEARCH 3\r\n") << QByteArray("FETCH 3 (UID)") << QByteArray()
            << "" << 0 << 4u;
        // UID 3 is not below the baseline of 3, so message 3 is new. The set reads "0 0 0 1"
        // because its elements start at the unused index 0.
        QTest::newRow("last message at a recorded baseline")
            << 3u << QByteArray("* SEARCH 3\r\n") << QByteArray("FETCH 3 (UID)")
            << QByteArray("* 3 FETCH (UID 3)\r\n") << "0 0 0 1" << 1 << 4u;
        // UIDs rise with message numbers. Once message 2 is known to have UID 2, at the baseline,
        // message 3 must be above it, and one FETCH settles both.
        QTest::newRow("the lowest number in doubt tells for those above it")
            << 2u << QByteArray("* SEARCH 2 3\r\n") << QByteArray("FETCH 2 (UID)")
            << QByteArray("* 2 FETCH (UID 2)\r\n") << "0 0 1 1" << 1 << 4u;
        // Message 3 is old, and message 4 was not in the search's reply, so nothing is new in this
        // check. The FETCH of message 4 still moves UidNext() from 4 to 5.
        QTest::newRow("mail arriving after the search's line")
            << 0u << QByteArray("* SEARCH 3\r\n* 4 EXISTS\r\n") << QByteArray("FETCH 4 (UID)")
            << QByteArray("* 4 FETCH (UID 4)\r\n") << "" << 0 << 5u;
        // No UID can be below 1, so what the search returns is new without a FETCH: messages 1 and
        // 3 here.
        QTest::newRow("a baseline of 1 holds every message")
            << 1u << QByteArray("* SEARCH 1 3\r\n") << QByteArray() << QByteArray() << "0 1 0 1"
            << 1 << 4u;
    }
    void lastMessageBelowTheBaselineIsNotNew() {
        QFETCH(quint32, recordedNext);
        QFETCH(QByteArray, searchReply);
        QFETCH(QByteArray, fetch);
        QFETCH(QByteArray, fetchReply);
        QFETCH(QString, newMessages);
        QFETCH(int, newMail);
        QFETCH(quint32, uidNext);
        ScriptedImapServer server;
        GreetAndLogIn(server);
        // The two empty strings answer the counting searches. A FETCH reply is appended behind
        // them although the FETCH is sent before them.
        Replies replies{threeMessages, searchReply, "", ""};
        if (!fetch.isEmpty())
            replies.append(fetchReply);
        AnswerCheck(server, Opening::Select, replies);
        CImapSession session;
        session.SetUidBaseline(5, recordedNext);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        const CheckResult result = Check(session);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
        // Index 0 is the SELECT and index 1 the search, so a FETCH sent to settle doubts is at
        // index 2.
        if (!fetch.isEmpty())
            QCOMPARE(CommandsAfterLogin(server).value(2), fetch);
        QCOMPARE(result.NewMail, newMail);
        QCOMPARE(Elements(session.GetNewMessages()), newMessages);
        QCOMPARE(result.NewCount, session.GetNewMessages().CountMembers());
        QCOMPARE(session.UidNext(), uidNext);
    }

    // A server that never sends UIDNEXT, whose mailbox was empty at the last check: a message
    // that arrives while the connection is down, or while Kerbo is not running, is new.
    void arrivalIntoAnEmptyMailboxWithoutUidNext_data() {
        QTest::addColumn<bool>("restarted"); // a new session from the values recorded
        QTest::newRow("connection down") << false;
        QTest::newRow("Kerbo restarted") << true;
    }
    void arrivalIntoAnEmptyMailboxWithoutUidNext() {
        QFETCH(bool, restarted);
        ScriptedImapServer first;
        GreetAndLogIn(first);
        // The first server tells an empty mailbox without a UIDNEXT, so the session starts from
        // UID 1 and has no message to fetch.
        first.Expect("^a2 SELECT ");
        Answer(first, "* 0 EXISTS\r\n* OK [UIDVALIDITY 5] UIDs valid\r\n");
        first.Expect("^a3 SEARCH UNSEEN UID 1:\\*$");
        Answer(first, "* SEARCH\r\n");
        first.Expect("^a4 SEARCH Deleted$");
        Answer(first, "");
        first.Expect("^a5 SEARCH UNSEEN$");
        Answer(first, "");
        first.Close();
        ScriptedImapServer second;
        GreetAndLogIn(second);
        second.Expect("^a2 SELECT ");
        Answer(second, "* 1 EXISTS\r\n* OK [UIDVALIDITY 5] UIDs valid\r\n");
        // The FETCH gives UID 8, so the next UID is 9. The search must nevertheless start at the
        // remembered 1: starting at 9 would pass over the message that arrived in between.
        second.Expect("^a3 FETCH 1 \\(UID\\)$");
        Answer(second, "* 1 FETCH (UID 8)\r\n");
        second.Expect("^a4 SEARCH UNSEEN UID 1:\\*$");
        Answer(second, "* SEARCH 1\r\n");
        second.Expect("^a5 SEARCH Deleted$");
        Answer(second, "");
        second.Expect("^a6 SEARCH UNSEEN$");
        Answer(second, "* SEARCH 1\r\n");

        auto session = std::make_unique<CImapSession>();
        QSignalSpy lost(session.get(), &CImapSession::disconnected);
        QCOMPARE(Connect(*session, first), 0);
        LogIn(*session);
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 0, deleted 0, total 0, new 0, unseen 0"));
        // What the check cycle records for the next run.
        QCOMPARE(session->UidValidity(), 5u);
        QCOMPARE(session->UidNext(), 1u);
        // Waits for the loss of the first connection, so that both rows go on from a session that
        // is down.
        QVERIFY(lost.wait(5000));
        // A new session has no memory, so it gets the two values that were checked above,
        // UIDVALIDITY 5 and UID 1. The other row keeps the session and with it the same values.
        if (restarted) {
            session = std::make_unique<CImapSession>();
            session->SetUidBaseline(5, 1);
        }
        QCOMPARE(Connect(*session, second), 0);
        LogIn(*session);
        QCOMPARE(Describe(Check(*session)),
                 QStringLiteral("new mail 1, deleted 0, total 1, new 1, unseen 1"));
        QCOMPARE(session->UidNext(), 9u);
        QCOMPARE(second.Failure(), QString());
        QVERIFY(second.Finished());
    }

    // A non-compliant server lists numbers the mailbox does not have, or messages below the
    // baseline: none of them is new, however many, and finding out takes a few FETCHes.
    void searchNumbersThatCannotBeNew_data() {
        QTest::addColumn<quint32>("recordedNext"); // under UIDVALIDITY 5; 0: nothing recorded
        QTest::addColumn<QByteArray>("searchReply");
        QTest::addColumn<QList<QByteArray>>("fetches"); // "n uid": FETCH n answered with uid
        QTest::addColumn<QString>("newMessages");

        // Builds "* SEARCH 1 2 3" and so on up to 100. The mailbox has three messages and the
        // baseline is 4, so 1 to 3 are too old and the rest do not exist. No FETCH is scripted, so
        // sending even one would fail the row.
        QByteArray hundred = "* SEARCH";
        for (int n = 1; n <= 100; ++n)
            hundred += ' ' + QByteArray::number(n);
        QTest::newRow("a hundred numbers in a mailbox of three") << 0u << hundred + "\r\n"
                                                                 << QList<QByteArray>{} << "";
        // The lowest number is fetched first, then the highest, then the one between. UIDs 1 and 2
        // are below the baseline of 3 and UID 3 is at it, so only message 3 is new.
        QTest::newRow("two of three below a recorded baseline")
            << 3u << QByteArray("* SEARCH 1 2 3\r\n") << QList<QByteArray>{"1 1", "3 3", "2 2"}
            << "0 0 0 1";
        // The reply is out of order, yet the lowest number is still fetched first. When neither
        // end tells its UID, the session gives up and does not ask for message 2.
        QTest::newRow("none of the three tells its UID")
            << 3u << QByteArray("* SEARCH 3 1 2\r\n") << QList<QByteArray>{"1 0", "3 0"} << "";
    }
    void searchNumbersThatCannotBeNew() {
        QFETCH(quint32, recordedNext);
        QFETCH(QByteArray, searchReply);
        QFETCH(QList<QByteArray>, fetches);
        QFETCH(QString, newMessages);
        ScriptedImapServer server;
        GreetAndLogIn(server);
        server.Expect("^a2 SELECT ");
        Answer(server, threeMessages);
        server.Expect("^a3 SEARCH UNSEEN UID");
        Answer(server, searchReply);
        // Each entry is split into message number and UID: "3 3" expects a FETCH of message 3 and
        // answers UID 3. A UID of 0 stands for a reply without the FETCH line.
        for (const QByteArray& fetch : fetches) {
            const QList<QByteArray> numbers = fetch.split(' ');
            server.Expect("^a\\d+ FETCH " + QString::fromLatin1(numbers[0]) + " \\(UID\\)$");
            Answer(server, numbers[1] == "0"
                               ? QByteArray()
                               : "* " + numbers[0] + " FETCH (UID " + numbers[1] + ")\r\n");
        }
        server.Expect("^a\\d+ SEARCH Deleted$");
        Answer(server, searchReply);
        server.Expect("^a\\d+ SEARCH UNSEEN$");
        Answer(server, searchReply);
        CImapSession session;
        session.SetUidBaseline(5, recordedNext);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        const CheckResult result = Check(session);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
        QCOMPARE(result.NewMail, newMessages.isEmpty() ? 0 : 1);
        QCOMPARE(Elements(session.GetNewMessages()), newMessages);
        // The same reply answers both counting searches. In the first row it lists a hundred
        // numbers, and only the three that the mailbox has may be counted.
        QCOMPARE(result.DeletedCount, 3);
        QCOMPARE(result.UnseenCount, 3);
    }

    // After an EXISTS that goes down with no EXPUNGE, the numbers no longer say which message
    // is which: only messages above the highest UID known count as new, and what was reported
    // before is not reported again when the count comes back.
    void existsGoingDownForgetsNoReport() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        // With the recorded baseline of 2, the FETCH shows that message 2 has UID 2. Messages 2
        // and 3 are therefore both announced by the first check.
        AnswerCheck(server, Opening::Select,
                    {threeMessages, "* SEARCH 2 3\r\n", "", "", "* 2 FETCH (UID 2)\r\n"});
        server.Expect("^a\\d+ NOOP$");
        // The count falls to 1 and returns to 3 within one reply, so the final number alone looks
        // as if nothing had happened.
        Answer(server, "* 1 EXISTS\r\n* 3 EXISTS\r\n");
        // The search now starts at 4, above the highest UID known, and no longer at 2. Since "4:*"
        // includes the last message whatever its UID, message 3 comes back, and its UID of 3 then
        // rules it out.
        server.Expect("^a\\d+ SEARCH UNSEEN UID 4:\\*$");
        Answer(server, "* SEARCH 3\r\n");
        server.Expect("^a\\d+ FETCH 3 \\(UID\\)$");
        Answer(server, "* 3 FETCH (UID 3)\r\n");
        server.Expect("^a\\d+ SEARCH Deleted$");
        Answer(server, "");
        server.Expect("^a\\d+ SEARCH UNSEEN$");
        Answer(server, "* SEARCH 2 3\r\n");
        CImapSession session;
        session.SetUidBaseline(5, 2);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(Check(session).NewMail, 1);
        // The messages are still unseen, but the new set is empty: the old numbers were dropped
        // and nothing lies above UID 3.
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 0, deleted 0, total 3, new 0, unseen 2"));
        QCOMPARE(session.UidBaseline(), 4u);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // A server that never sets \Recent, as IMAP4rev2 has none: each message is announced once,
    // however often it is read and marked unread again.
    void announcedOnceWithoutRecent() {
        ScriptedImapServer server;
        GreetAndLogIn(server, "IMAP4rev1 IMAP4rev2");
        const QByteArray empty =
            "* 0 EXISTS\r\n* OK [UIDVALIDITY 5] UIDs valid\r\n* OK [UIDNEXT 1] Predicted\r\n";
        AnswerCheck(server, Opening::Select, {empty, "* SEARCH\r\n"});
        // The arrival is announced here, and its UID is fetched so that the session knows how far
        // its announcements have gone.
        AnswerCheck(
            server, Opening::Noop,
            {"* 1 EXISTS\r\n", "* SEARCH 1\r\n", "", "* SEARCH 1\r\n", "* 1 FETCH (UID 1)\r\n"});
        AnswerCheck(server, Opening::Noop, {"* 1 FETCH (FLAGS (\\Seen))\r\n", "* SEARCH\r\n"});
        // Message 1 is found by the search again and returns to the new count. It was announced
        // before, so no FETCH is scripted and the check reports no new mail.
        AnswerCheck(server, Opening::Noop,
                    {"* 1 FETCH (FLAGS ())\r\n", "* SEARCH 1\r\n", "", "* SEARCH 1\r\n"});
        // Only message 2 is fetched. Message 1 is listed as well but is already known, and the
        // arrival of message 2 makes this check report new mail again.
        AnswerCheck(server, Opening::Noop,
                    {"* 2 EXISTS\r\n", "* SEARCH 1 2\r\n", "", "* SEARCH 1 2\r\n",
                     "* 2 FETCH (UID 2)\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        const QStringList expected{
            "new mail 0, deleted 0, total 0, new 0, unseen 0",
            "new mail 1, deleted 0, total 1, new 1, unseen 1",
            "new mail 0, deleted 0, total -1, new 0, unseen 0", // read elsewhere
            "new mail 0, deleted 0, total -1, new 1, unseen 1", // unread again: no arrival
            "new mail 1, deleted 0, total 2, new 2, unseen 2",
        };
        for (const QString& result : expected)
            QCOMPARE(Describe(Check(session)), result);
        QCOMPARE(session.UidNext(), 3u);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // With ESEARCH and CONDSTORE, a poll that the server answers with nothing new costs a NOOP.
    void whatMakesAPollSearchAgain_data() {
        QTest::addColumn<QByteArray>("noopReply");
        QTest::addColumn<bool>("searches");
        QTest::addColumn<QByteArray>("fetchReply"); // for a poll that brings new mail
        QTest::addColumn<int>("total");

        QTest::newRow("nothing") << QByteArray() << false << QByteArray() << -1;
        // The count is told, so the total is 3, but it equals the known one and gives no reason to
        // search.
        QTest::newRow("the same EXISTS")
            << QByteArray("* 3 EXISTS\r\n") << false << QByteArray() << 3;
        QTest::newRow("RECENT alone")
            << QByteArray("* 1 RECENT\r\n") << false << QByteArray() << -1;
        QTest::newRow("the same HIGHESTMODSEQ")
            << QByteArray("* OK [HIGHESTMODSEQ 20] Highest\r\n") << false << QByteArray() << -1;
        // Mod-sequence 19 is below the 20 already known, so the searches of the first check had
        // seen this change.
        QTest::newRow("an old mod-sequence")
            << QByteArray("* 2 FETCH (MODSEQ (19))\r\n") << false << QByteArray() << -1;
        QTest::newRow("another HIGHESTMODSEQ")
            << QByteArray("* OK [HIGHESTMODSEQ 21] Highest\r\n") << true << QByteArray() << -1;
        QTest::newRow("flags changed") << QByteArray("* 2 FETCH (FLAGS (\\Seen) MODSEQ (21))\r\n")
                                       << true << QByteArray() << -1;
        // Without a mod-sequence there is no telling whether the change is old, so the session has
        // to search.
        QTest::newRow("flags without a mod-sequence")
            << QByteArray("* 2 FETCH (FLAGS (\\Deleted))\r\n") << true << QByteArray() << -1;
        QTest::newRow("new message")
            << QByteArray("* 4 EXISTS\r\n") << true << QByteArray("* 4 FETCH (UID 4)\r\n") << 4;
        // One of three messages goes, so the total is 2 even though no EXISTS follows.
        QTest::newRow("expunge") << QByteArray("* 3 EXPUNGE\r\n") << true << QByteArray() << 2;
    }
    void whatMakesAPollSearchAgain() {
        QFETCH(QByteArray, noopReply);
        QFETCH(bool, searches);
        QFETCH(QByteArray, fetchReply);
        QFETCH(int, total);
        // Scripts one full round: the search for new mail, a FETCH if a message arrived, and the
        // two counts. The counts are 1 and 2 in every round, so a later check expects the same
        // figures whether it searched or reused the earlier results.
        const auto answerSearches = [](ScriptedImapServer& server, const QByteArray& fetch) {
            server.Expect("^a\\d+ SEARCH UNSEEN UID 4:\\*$");
            Answer(server, "* SEARCH\r\n");
            if (!fetch.isEmpty()) {
                server.Expect("^a\\d+ FETCH 4 \\(UID\\)$");
                Answer(server, fetch);
            }
            server.Expect("^a\\d+ SEARCH RETURN \\(COUNT\\) DELETED$");
            Answer(server, "* ESEARCH (TAG \"{tag}\") COUNT 1\r\n");
            server.Expect("^a\\d+ SEARCH RETURN \\(COUNT\\) UNSEEN$");
            Answer(server, "* ESEARCH (TAG \"{tag}\") COUNT 2\r\n");
        };
        ScriptedImapServer server;
        GreetAndLogIn(server, "IMAP4rev1 ESEARCH CONDSTORE");
        server.Expect("^a2 SELECT \"INBOX\" \\(CONDSTORE\\)$");
        Answer(server, threeMessages + "* OK [HIGHESTMODSEQ 20] Highest\r\n");
        answerSearches(server, {});
        server.Expect("^a\\d+ NOOP$");
        Answer(server, noopReply);
        if (searches)
            answerSearches(server, fetchReply);
        // Once the searches have seen a change, it is no news any more.
        server.Expect("^a\\d+ NOOP$");
        Answer(server, "");

        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        const QString counts = QStringLiteral("new mail 0, deleted 1, total %1, new 0, unseen 2");
        QCOMPARE(Describe(Check(session)), counts.arg(3));
        // Stands in for watching the commands: the searches add well over 100 bytes of replies,
        // while a NOOP and its one short line stay below that. The difference must agree with the
        // row's "searches" column.
        const quint64 before = session.BytesReceived();
        QCOMPARE(Describe(Check(session)), counts.arg(total));
        QCOMPARE(session.BytesReceived() > before + 100, searches);
        QCOMPARE(Describe(Check(session)), counts.arg(-1));
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // In these rows the session cannot rely on mod-sequences, so it has to repeat its searches on
    // the second poll although the NOOP reports nothing.
    void searchesEveryPoll_data() {
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<bool>("useExtensions");
        QTest::addColumn<QByteArray>("select");
        QTest::addColumn<QByteArray>("selectReply");
        QTest::addColumn<QByteArray>("deleted"); // the searches for the counts
        QTest::addColumn<QByteArray>("unseen");
        QTest::addColumn<QByteArray>("deletedReply");

        // The server announces both extensions, but with them switched off the SELECT has no
        // CONDSTORE parameter and the counts use plain searches.
        QTest::newRow("extensions switched off")
            << QByteArray("IMAP4rev1 ESEARCH CONDSTORE") << false << QByteArray("SELECT \"INBOX\"")
            << threeMessages + "* OK [HIGHESTMODSEQ 20] Highest\r\n"
            << QByteArray("SEARCH Deleted") << QByteArray("SEARCH UNSEEN")
            << QByteArray("* SEARCH 1 2\r\n");
        // The extension is announced and asked for, but NOMODSEQ says that this mailbox keeps no
        // mod-sequences. ESEARCH is still used for the counts.
        QTest::newRow("mailbox without mod-sequences")
            << QByteArray("IMAP4rev1 ESEARCH CONDSTORE") << true
            << QByteArray("SELECT \"INBOX\" (CONDSTORE)") << threeMessages + "* OK [NOMODSEQ]\r\n"
            << QByteArray("SEARCH RETURN (COUNT) DELETED")
            << QByteArray("SEARCH RETURN (COUNT) UNSEEN")
            << QByteArray("* ESEARCH (TAG \"{tag}\") COUNT 2\r\n");
        // Without CONDSTORE a flag change cannot be ruled out, but the counts can still come back
        // as single numbers.
        QTest::newRow("ESEARCH without CONDSTORE")
            << QByteArray("IMAP4rev1 ESEARCH") << true << QByteArray("SELECT \"INBOX\"")
            << threeMessages << QByteArray("SEARCH RETURN (COUNT) DELETED")
            << QByteArray("SEARCH RETURN (COUNT) UNSEEN")
            << QByteArray("* ESEARCH (TAG \"{tag}\") COUNT 2\r\n");
    }
    void searchesEveryPoll() {
        QFETCH(QByteArray, capabilities);
        QFETCH(bool, useExtensions);
        QFETCH(QByteArray, select);
        QFETCH(QByteArray, selectReply);
        QFETCH(QByteArray, deleted);
        QFETCH(QByteArray, unseen);
        QFETCH(QByteArray, deletedReply);
        ScriptedImapServer server;
        GreetAndLogIn(server, capabilities);
        for (int poll = 0; poll < 2; ++poll) {
            server.Expect(poll == 0 ? "^a\\d+ SELECT" : "^a\\d+ NOOP$");
            Answer(server, poll == 0 ? selectReply : QByteArray());
            // The replies follow the order of the searches: new mail, deleted, unseen. The last is
            // a plain SEARCH line in every row, including those where the session asked for a
            // count.
            for (const QByteArray& reply :
                 {QByteArray("* SEARCH\r\n"), deletedReply, QByteArray("* SEARCH 3\r\n")}) {
                server.Expect("^a\\d+ SEARCH");
                Answer(server, reply);
            }
        }
        CImapSession session;
        session.SetUseExtensions(useExtensions);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        // A plain "* SEARCH 3" counts one message when a plain search was sent. In reply to SEARCH
        // RETURN it is not the response asked for, and the count stays 0.
        const int unseenCount = unseen.startsWith("SEARCH RETURN") ? 0 : 1;
        for (int poll = 0; poll < 2; ++poll) {
            const CheckResult result = Check(session);
            QCOMPARE(result.DeletedCount, 2);
            QCOMPARE(result.UnseenCount, unseenCount);
        }
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
        // Each poll sends four commands: indexes 0 to 3 are the SELECT and its three searches, 4
        // is the NOOP and 6 the deleted count of the second poll. Finding the count there shows
        // that the searches were repeated.
        const QList<QByteArray> commands = CommandsAfterLogin(server);
        QCOMPARE(commands.value(0), select);
        QCOMPARE(commands.value(2), deleted);
        QCOMPARE(commands.value(3), unseen);
        QCOMPARE(commands.value(4), QByteArray("NOOP"));
        QCOMPARE(commands.value(6), deleted);
    }

    void idleEndsOnMailboxData_data() {
        QTest::addColumn<QByteArray>("idleData"); // sent while the session idles
        QTest::addColumn<Replies>("next");        // the replies to the check that follows
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("newMessages");

        // The reply to the NOOP is empty, because the IDLE has already told the session about the
        // fourth message. The total of 4 must come from there.
        QTest::newRow("EXISTS") << QByteArray("* 4 EXISTS\r\n")
                                << Replies{"", "* SEARCH 2 3 4\r\n", "", "",
                                           "* 4 FETCH (UID 4)\r\n"}
                                << "new mail 1, deleted 0, total 4, new 3, unseen 0"
                                << "0 0 1 1 1";
        // Message 2 goes and the former message 3 takes its number. The new set shrinks from "0 0
        // 1 1" to "0 0 1", and nothing has arrived.
        QTest::newRow("EXPUNGE") << QByteArray("* 2 EXPUNGE\r\n") << Replies{"", "* SEARCH 2\r\n"}
                                 << "new mail 0, deleted 0, total 2, new 1, unseen 0"
                                 << "0 0 1";
        // The expunge leaves two messages, so the EXISTS of 3 means one arrival, although the
        // count is back where it started. Its UID of 4 confirms that.
        QTest::newRow("EXPUNGE, then EXISTS before DONE")
            << QByteArray("* 2 EXPUNGE\r\n* 3 EXISTS\r\n")
            << Replies{"", "* SEARCH 2 3\r\n", "", "", "* 3 FETCH (UID 4)\r\n"}
            << "new mail 1, deleted 0, total 3, new 2, unseen 0"
            << "0 0 1 1";
        QTest::newRow("RECENT") << QByteArray("* 1 RECENT\r\n") << Replies{"", "* SEARCH 2 3\r\n"}
                                << "new mail 0, deleted 0, total -1, new 2, unseen 0"
                                << "0 0 1 1";
        // The search no longer lists message 3, which was read, yet it stays in the new set beside
        // message 2.
        QTest::newRow("FETCH") << QByteArray("* 3 FETCH (FLAGS (\\Seen))\r\n")
                               << Replies{"", "* SEARCH 2\r\n"}
                               << "new mail 0, deleted 0, total -1, new 2, unseen 0"
                               << "0 0 1 1";
        // The \x01 is not sent. It marks where the data is cut, so that the keep-alive arrives
        // alone and must not end the IDLE by itself.
        QTest::newRow("after a keep-alive")
            << QByteArray("* OK Still here\r\n\x01* 4 EXISTS\r\n")
            << Replies{"", "* SEARCH 2 3 4\r\n", "", "", "* 4 FETCH (UID 4)\r\n"}
            << "new mail 1, deleted 0, total 4, new 3, unseen 0"
            << "0 0 1 1 1";
    }
    void idleEndsOnMailboxData() {
        QFETCH(QByteArray, idleData);
        QFETCH(Replies, next);
        QFETCH(QString, result);
        QFETCH(QString, newMessages);
        ScriptedImapServer server;
        SelectedWithIdle(server);
        ExpectIdle(server);
        server.Pause(20ms);
        QList<qsizetype> cuts;
        // The marker's index becomes the place to split once the marker is removed. The keep-alive
        // line is 17 bytes long with its CRLF, so the first piece is 17 bytes and the EXISTS
        // follows 20 ms later.
        if (const qsizetype cut = idleData.indexOf('\x01'); cut >= 0) {
            idleData.remove(cut, 1);
            cuts.append(cut);
        }
        server.SendSplit(idleData, cuts, 20ms);
        ExpectDone(server);
        AnswerCheck(server, Opening::Noop, next);
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(session.SupportsIdle());
        QCOMPARE(Check(session).NewCount, 2);
        QSignalSpy started(&session, &CImapSession::idleStarted);
        // Ten seconds is far longer than the script takes, so the renewal time cannot be what ends
        // the wait.
        QCOMPARE(Outcome(QCoro::waitFor(session.Idle(10s))), QStringLiteral("mailbox changed"));
        QCOMPARE(started.count(), 1);
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QCOMPARE(Describe(Check(session)), result);
        QCOMPARE(Elements(session.GetNewMessages()), newMessages);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // Over TLS every arrival is read on its own, each after the socket has handed over the
    // buffer of the one before: small lines, a line longer than one of the socket's buffers,
    // a response cut in pieces.
    void idleOverTlsReadsEveryArrival_data() {
        QTest::addColumn<QList<QByteArray>>("pieces"); // sent while the session idles, apart

        const QByteArray keepAlive = "* OK Still here\r\n";
        QTest::newRow("keep-alives, then EXISTS")
            << QList<QByteArray>{keepAlive, keepAlive, keepAlive, "* 4 EXISTS\r\n"};
        // The 40,000 characters have to be read in several portions before the line ends, and the
        // session must go on reading after them.
        QTest::newRow("a keep-alive longer than a socket buffer, then EXISTS") << QList<QByteArray>{
            "* OK " + QByteArray(40'000, 'x') + "\r\n", keepAlive, "* 4 EXISTS\r\n"};
        // No piece is a whole line before the third brings the CRLF; joined they read "* 4
        // EXISTS".
        QTest::newRow("EXISTS cut in pieces")
            << QList<QByteArray>{keepAlive, "* 4 EX", "IS", "TS\r\n"};
        QTest::newRow("a keep-alive cut in pieces, then EXISTS with it")
            << QList<QByteArray>{"* OK St", "ill here\r\n", keepAlive + "* 4 EXISTS\r\n"};
    }
    void idleOverTlsReadsEveryArrival() {
        // The skip comes first, before an identity is made or a server started that could not be
        // used.
        if (RunningUnderWine())
            QSKIP(NoTlsServerUnderWine);
        QFETCH(QList<QByteArray>, pieces);
        const TestTlsIdentity identity = TestTlsIdentity::Make();
        ScriptedImapServer server;
        Greet(server, "IMAP4rev1 STARTTLS");
        // After the handshake the session asks for the capabilities again, as a2, because those
        // told in the clear no longer count. IDLE is offered only in this later list.
        server.Expect("^a1 STARTTLS$").Send("a1 OK Begin TLS\r\n");
        server.StartTls(identity.certificate, identity.key);
        server.Expect("^a2 CAPABILITY$");
        Answer(server, "* CAPABILITY IMAP4rev1 IDLE\r\n");
        server.Expect("^a3 LOGIN ");
        Answer(server, "{tag} OK [CAPABILITY IMAP4rev1 IDLE] Logged in\r\n");
        AnswerCheck(server, Opening::Select, {"* 3 EXISTS\r\n", "* SEARCH 2 3\r\n"});
        ExpectIdle(server);
        // The pause before each piece keeps the pieces from reaching the session as one arrival.
        for (const QByteArray& piece : pieces)
            server.Pause(20ms).Send(piece);
        ExpectDone(server);
        AnswerCheck(server, Opening::Noop,
                    {"", "* SEARCH 2 3 4\r\n", "", "", "* 4 FETCH (UID 4)\r\n"});
        CImapSession session;
        // The certificate was made for this test, so the session is given its fingerprint to
        // accept it by.
        QCOMPARE(Connect(session, server, {Encryption::StartTls, identity.fingerprint}), 0);
        LogIn(session);
        QCOMPARE(Check(session).NewCount, 2);
        QCOMPARE(Outcome(QCoro::waitFor(session.Idle(10s))), QStringLiteral("mailbox changed"));
        QCOMPARE(Describe(Check(session)), "new mail 1, deleted 0, total 4, new 3, unseen 0");
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    void idleOutcomes_data() {
        QTest::addColumn<int>("renewAfterMs");
        QTest::addColumn<QByteArray>("reply"); // to IDLE
        QTest::addColumn<bool>("done");        // DONE is expected
        QTest::addColumn<QByteArray>("doneReply");
        QTest::addColumn<bool>("close"); // the server closes after its reply
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<SessionError>("error");

        const QByteArray goAhead = "+ idling\r\n";
        const QByteArray completed = "{tag} OK Idle completed.\r\n";
        // The 50 ms pass without mailbox data, so the session ends the IDLE itself with DONE and
        // reports that it should be started again.
        QTest::newRow("renewal time passes")
            << 50 << goAhead << true << completed << false << "renew" << SessionError::None;
        // The server has already completed the command, so no DONE may follow. The caller is told
        // to renew, as if the time had passed.
        QTest::newRow("server ends the IDLE")
            << 10'000 << goAhead + "{tag} OK Idle timed out\r\n"
            << false << QByteArray() << false << "renew" << SessionError::None;
        // A NO is not a connection fault: the session stays connected and only reports that it
        // cannot wait this way.
        QTest::newRow("IDLE refused")
            << 10'000 << QByteArray("{tag} NO Not now\r\n") << false << QByteArray() << false
            << "unavailable" << SessionError::None;
        // DONE waits for the next call, which sends it with its own first command.
        QTest::newRow("mailbox data ahead of the go-ahead")
            << 10'000 << "* 4 EXISTS\r\n" + goAhead << false << QByteArray() << false
            << "mailbox changed" << SessionError::None;
        // The session sends DONE after 50 ms, then waits for the completion until the reply limit
        // of 300 ms runs out and drops the connection.
        QTest::newRow("DONE never answered") << 50 << goAhead << true << QByteArray() << false
                                             << "disconnected" << SessionError::Timeout;
        QTest::newRow("no go-ahead") << 10'000 << QByteArray() << false << QByteArray() << false
                                     << "disconnected" << SessionError::Timeout;
        QTest::newRow("BYE") << 10'000 << goAhead + "* BYE Shutting down\r\n"
                             << false << QByteArray() << false << "disconnected"
                             << SessionError::ServerBye;
        QTest::newRow("connection closed") << 10'000 << goAhead << false << QByteArray() << true
                                           << "disconnected" << SessionError::ConnectionLost;
        // Each line is 12 bytes, so a thousand make 12,000, above the limit of 4096 set below.
        QTest::newRow("flood of lines an IDLE keeps")
            << 10'000 << goAhead + QByteArray("* SEARCH 1\r\n").repeated(1000) << false
            << QByteArray() << false << "disconnected" << SessionError::ReplyTooLarge;
        // These lines are 17,000 bytes together, far above the same limit, but they are not kept
        // and so do not count towards it. The IDLE goes on until its renewal time.
        QTest::newRow("flood of lines it does not keep")
            << 50 << goAhead + QByteArray("* OK still here\r\n").repeated(1000) << true << completed
            << false << "renew" << SessionError::None;
    }
    void idleOutcomes() {
        QFETCH(int, renewAfterMs);
        QFETCH(QByteArray, reply);
        QFETCH(bool, done);
        QFETCH(QByteArray, doneReply);
        QFETCH(bool, close);
        QFETCH(QString, outcome);
        QFETCH(SessionError, error);
        ScriptedImapServer server;
        SelectedWithIdle(server);
        server.Expect("^a6 IDLE$").Send(reply);
        if (done)
            server.Expect("^DONE$").Send(doneReply);
        if (close)
            server.Close();
        CImapSession session;
        QSignalSpy lost(&session, &CImapSession::disconnected);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(!Check(session).Disconnected);
        // The limits are tightened only now, so that connecting, logging in and the first check
        // still run under the usual test limits.
        ImapLimits limits = ImapLimits::Current();
        limits.reply = 300ms;
        limits.maxReplyLength = 4096;
        ImapLimits::Set(limits);
        const IdleOutcome result =
            QCoro::waitFor(session.Idle(std::chrono::milliseconds(renewAfterMs)));
        QCOMPARE(Outcome(result), outcome);
        QCOMPARE(session.LastError(), error);
        // An outcome with an error ends the connection, and one without leaves it open; the signal
        // polled below follows the same rule.
        QCOMPARE(session.IsConnected(), error == SessionError::None);
        if (error != SessionError::None)
            QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
        // Shows whether DONE went out. When mailbox data ended the wait, the last command is still
        // the IDLE, because DONE is held back for the next call.
        QCOMPARE(server.Received().last(), QByteArray(done ? "DONE" : "a6 IDLE"));
    }

    // After an IDLE wake DONE, the NOOP and the search for new mail go out in one write, with
    // ESEARCH the two counts too: the script answers only once it has them all. The FETCH of
    // the last UID, which names a message number, waits for the NOOP's reply.
    void checkAfterWakeSendsItsSearchesWithDone_data() {
        QTest::addColumn<QByteArray>("capabilities");
        QTest::newRow("plain searches") << QByteArray("IMAP4rev1 IDLE");
        QTest::newRow("ESEARCH") << QByteArray("IMAP4rev1 IDLE ESEARCH");
    }
    void checkAfterWakeSendsItsSearchesWithDone() {
        QFETCH(QByteArray, capabilities);
        const bool esearch = capabilities.contains("ESEARCH");
        ScriptedImapServer server;
        GreetAndLogIn(server, capabilities);
        server.Expect("^a2 SELECT ");
        Answer(server, uidCodes + "* 3 EXISTS\r\n");
        server.Expect("^a3 SEARCH UNSEEN UID 1:\\*$");
        Answer(server, "* SEARCH 2 3\r\n");
        // An ESEARCH response names the tag it answers, so both counts can be under way at once
        // and the script waits for a4 and a5 together. A plain SEARCH response has no tag, so
        // those searches go one after the other.
        if (esearch) {
            server.Expect("^a4 SEARCH RETURN \\(COUNT\\) DELETED$")
                .Expect("^a5 SEARCH RETURN \\(COUNT\\) UNSEEN$")
                .Send("* ESEARCH (TAG \"a4\") COUNT 0\r\na4 OK SEARCH completed.\r\n"
                      "* ESEARCH (TAG \"a5\") COUNT 2\r\na5 OK SEARCH completed.\r\n");
        } else {
            server.Expect("^a4 SEARCH Deleted$");
            Answer(server, "* SEARCH\r\n");
            server.Expect("^a5 SEARCH UNSEEN$");
            Answer(server, "* SEARCH 2 3\r\n");
        }
        server.Expect("^a6 IDLE$").Send("+ idling\r\n* 4 EXISTS\r\n");
        // Nothing is sent between these three expectations. A session that waited for the
        // completion of the IDLE before sending the NOOP would get no answer and run into its time
        // limit.
        server.Expect("^DONE$").Expect("^a7 NOOP$").Expect("^a8 SEARCH UNSEEN UID 1:\\*$");
        QByteArray replies = "a6 OK Idle completed.\r\na7 OK NOOP completed.\r\n"
                             "* SEARCH 2 3 4\r\na8 OK SEARCH completed.\r\n";
        if (esearch) {
            server.Expect("^a9 SEARCH RETURN \\(COUNT\\) DELETED$")
                .Expect("^a10 SEARCH RETURN \\(COUNT\\) UNSEEN$");
            replies += "* ESEARCH (TAG \"a9\") COUNT 1\r\na9 OK SEARCH completed.\r\n"
                       "* ESEARCH (TAG \"a10\") COUNT 3\r\na10 OK SEARCH completed.\r\n";
        }
        server.Send(replies);
        // The tag depends on how many searches went out with DONE: a8 is the last one without
        // ESEARCH and a10 with it.
        server.Expect(esearch ? "^a11 FETCH 4 \\(UID\\)$" : "^a9 FETCH 4 \\(UID\\)$");
        Answer(server, "* 4 FETCH (UID 4)\r\n");
        // The plain counts still follow one by one, after the FETCH. With ESEARCH they were
        // answered in the batch above.
        if (!esearch) {
            server.Expect("^a10 SEARCH Deleted$");
            Answer(server, "* SEARCH 1\r\n");
            server.Expect("^a11 SEARCH UNSEEN$");
            Answer(server, "* SEARCH 2 3 4\r\n");
        }
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(!Check(session).Disconnected);
        QCOMPARE(QCoro::waitFor(session.Idle(10s)), IdleOutcome::MailboxChanged);
        // Idle() has returned, but DONE is not yet on the wire. It leaves with the check below.
        QCOMPARE(server.Received().last(), QByteArray("a6 IDLE"));
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 1, deleted 1, total 4, new 3, unseen 3"));
        QCOMPARE(session.UidNext(), 5u);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // A change the NOOP sent with the search reports may have come after the server ran the
    // search: the search goes again once the NOOP's reply is in. What the IDLE reported up to
    // its completion needs no second search ("EXPUNGE, then EXISTS before DONE" above).
    void newsInTheReplyToTheNoopSearchesAgain() {
        ScriptedImapServer server;
        SelectedWithIdle(server);
        server.Expect("^a6 IDLE$").Send("+ idling\r\n* 4 EXISTS\r\n");
        server.Expect("^DONE$").Expect("^a7 NOOP$").Expect("^a8 SEARCH UNSEEN UID 1:\\*$");
        // The EXISTS of 5 comes after the IDLE has completed and before the NOOP has. The search's
        // reply lists only 2 to 4, so relying on it would miss the fifth message.
        server.Send("a6 OK Idle completed.\r\n* 5 EXISTS\r\na7 OK NOOP completed.\r\n"
                    "* SEARCH 2 3 4\r\na8 OK SEARCH completed.\r\n");
        // The search is sent again with the same range. Only then is the last message, now number
        // 5, fetched for its UID.
        server.Expect("^a9 SEARCH UNSEEN UID 1:\\*$");
        Answer(server, "* SEARCH 2 3 4 5\r\n");
        server.Expect("^a10 FETCH 5 \\(UID\\)$");
        Answer(server, "* 5 FETCH (UID 5)\r\n");
        server.Expect("^a11 SEARCH Deleted$");
        Answer(server, "* SEARCH\r\n");
        server.Expect("^a12 SEARCH UNSEEN$");
        Answer(server, "* SEARCH 2 3 4 5\r\n");
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(!Check(session).Disconnected);
        QCOMPARE(QCoro::waitFor(session.Idle(10s)), IdleOutcome::MailboxChanged);
        // New mail is 1 although two messages arrived, while the count of new messages rises from
        // 2 to 4.
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 1, deleted 0, total 5, new 4, unseen 4"));
        QCOMPARE(Elements(session.GetNewMessages()), QStringLiteral("0 0 1 1 1 1"));
        QCOMPARE(session.UidNext(), 6u);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // With ESEARCH the two counts go out before either reply, and each is taken from the
    // response that names it, in whatever order the server completes them.
    void esearchCountsSentTogether() {
        ScriptedImapServer server;
        GreetAndLogIn(server, "IMAP4rev1 ESEARCH");
        server.Expect("^a2 SELECT ");
        Answer(server, uidCodes + "* 3 EXISTS\r\n");
        server.Expect("^a3 SEARCH UNSEEN UID 1:\\*$");
        Answer(server, "* SEARCH 2 3\r\n");
        // The reply for a5 comes first. Taking the responses in the order of sending would give
        // deleted 2 and unseen 1, where the check below expects deleted 1 and unseen 2.
        server.Expect("^a4 SEARCH RETURN \\(COUNT\\) DELETED$")
            .Expect("^a5 SEARCH RETURN \\(COUNT\\) UNSEEN$")
            .Send("* ESEARCH (TAG \"a5\") COUNT 2\r\na5 OK SEARCH completed.\r\n"
                  "* ESEARCH (TAG \"a4\") COUNT 1\r\na4 OK SEARCH completed.\r\n");
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 1, deleted 1, total 3, new 2, unseen 2"));
        QVERIFY(session.IsConnected());
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // A fault in the replies to DONE, the NOOP and the search sent together ends the check as
    // it ended when they went one by one.
    void faultAfterDoneAndNoop_data() {
        QTest::addColumn<QByteArray>("replies"); // once DONE and the NOOP are in
        QTest::addColumn<SessionError>("error");

        const QByteArray idleDone = "a6 OK Idle completed.\r\n";
        // The commands are on the wire together, but the session still has to wait for the IDLE's
        // completion first, and that wait times out.
        QTest::newRow("DONE never answered") << QByteArray() << SessionError::Timeout;
        QTest::newRow("BYE in place of the IDLE's completion")
            << QByteArray("* BYE Shutting down\r\n") << SessionError::ServerBye;
        QTest::newRow("BYE in place of the NOOP's reply") << idleDone + "* BYE Shutting down\r\n"
                                                          << SessionError::ServerBye;
        // The IDLE completes normally, so here the time runs out one step later, on the NOOP.
        QTest::newRow("NOOP never answered") << idleDone << SessionError::Timeout;
    }
    void faultAfterDoneAndNoop() {
        QFETCH(QByteArray, replies);
        QFETCH(SessionError, error);
        ScriptedImapServer server;
        SelectedWithIdle(server);
        // The FETCH wakes the session, so the check that follows starts by sending DONE.
        server.Expect("^a6 IDLE$").Send("+ idling\r\n* 3 FETCH (FLAGS (\\Seen))\r\n");
        server.Expect("^DONE$").Expect("^a7 NOOP$").Expect("^a8 SEARCH UNSEEN UID 1:\\*$");
        server.Send(replies);
        CImapSession session;
        QSignalSpy lost(&session, &CImapSession::disconnected);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(!Check(session).Disconnected);
        // Shortens the wait for a reply to 300 ms, so that the rows without an answer end soon. It
        // is set after the first check, which needs the longer limit no more.
        ImapLimits limits = ImapLimits::Current();
        limits.reply = 300ms;
        ImapLimits::Set(limits);
        QCOMPARE(QCoro::waitFor(session.Idle(10s)), IdleOutcome::MailboxChanged);
        QCOMPARE(Describe(Check(session)), QStringLiteral("disconnected, total -1"));
        QCOMPARE(session.LastError(), error);
        QVERIFY(!session.IsConnected());
        QTRY_COMPARE(lost.count(), 1);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
        // No command may follow the three sent together once the fault is noticed.
        QCOMPARE(server.Received().last(), QByteArray("a8 SEARCH UNSEEN UID 1:*"));
    }

    void idleNotPossible() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select, {"* 1 EXISTS\r\n"});
        CImapSession session;
        // Asked on a session that was never connected. It must return at once instead of waiting
        // for the ten seconds.
        QCOMPARE(QCoro::waitFor(session.Idle(10s)), IdleOutcome::Unavailable);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        // Nothing selected yet.
        QCOMPARE(QCoro::waitFor(session.Idle(10s)), IdleOutcome::Unavailable);
        QVERIFY(!Check(session).Disconnected);
        // Not announced.
        QVERIFY(!session.SupportsIdle());
        QCOMPARE(QCoro::waitFor(session.Idle(10s)), IdleOutcome::Unavailable);
        QCOMPARE(server.Failure(), QString());
        // Six commands are the two up to the login and the four of the check, so none of the three
        // refused calls sent anything to the server.
        QCOMPARE(server.Received().size(), 6);
    }

    void idleStopped_data() {
        QTest::addColumn<bool>("beforeGoAhead"); // StopIdle before the server's "+"
        QTest::addColumn<bool>("byCheck");       // a check asked for instead of StopIdle
        QTest::newRow("StopIdle while waiting") << false << false;
        QTest::newRow("StopIdle before the go-ahead") << true << false;
        QTest::newRow("a check asked for") << false << true;
    }
    // Ends a running IDLE from outside in three ways. Each gives the outcome "stopped", and the
    // connection must stay usable.
    void idleStopped() {
        QFETCH(bool, beforeGoAhead);
        QFETCH(bool, byCheck);
        ScriptedImapServer server;
        SelectedWithIdle(server);
        // The 50 ms pause leaves a gap in which StopIdle() is called before the "+". The protocol
        // allows DONE only after the go-ahead, so the session must remember the request until
        // then.
        server.Expect("^a\\d+ IDLE$").Pause(50ms).Send("+ idling\r\n");
        ExpectDone(server);
        if (byCheck)
            AnswerCheck(server, Opening::Noop, {"", "* SEARCH 2 3\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(!Check(session).Disconnected);
        QSignalSpy started(&session, &CImapSession::idleStarted);
        // The task is kept and not awaited, so that the test can act while the IDLE is still
        // running.
        QCoro::Task<IdleOutcome> idle = session.Idle(10s);
        if (!beforeGoAhead)
            QVERIFY(started.wait(5000));
        // The check has to end the IDLE by itself and then carry on as usual. Its result is
        // complete before the outcome of the IDLE is looked at.
        if (byCheck)
            QCOMPARE(Check(session).NewCount, 2);
        else
            session.StopIdle();
        QCOMPARE(QCoro::waitFor(idle), IdleOutcome::Stopped);
        QVERIFY(session.IsConnected());
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    void idleAskedForBehindOtherCallsGivesWay() {
        ScriptedImapServer server;
        SelectedWithIdle(server);
        // Two checks are scripted and no IDLE between them, so sending one would fail the script.
        AnswerCheck(server, Opening::Noop, {"", "* SEARCH 2 3\r\n"});
        AnswerCheck(server, Opening::Noop, {"", "* SEARCH 2 3\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(!Check(session).Disconnected);
        // The three calls are made without returning to the event loop. When the IDLE's turn
        // comes, a check is already waiting behind it, so it gives way at once and does not hold
        // that check up.
        QCoro::Task<CheckResult> first = session.CheckMailbox("INBOX");
        QCoro::Task<IdleOutcome> idle = session.Idle(10s);
        QCoro::Task<CheckResult> second = session.CheckMailbox("INBOX");
        QCOMPARE(QCoro::waitFor(idle), IdleOutcome::Stopped);
        QVERIFY(!QCoro::waitFor(first).Disconnected);
        QVERIFY(!QCoro::waitFor(second).Disconnected);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
        // Confirms that the IDLE was given up before it was sent, not started and then stopped.
        for (const QByteArray& command : server.Received())
            QVERIFY(!command.contains("IDLE"));
    }

    void disconnectEndsAnIdleAtOnce() {
        ScriptedImapServer server;
        SelectedWithIdle(server);
        ExpectIdle(server);
        CImapSession session;
        QSignalSpy lost(&session, &CImapSession::disconnected);
        QSignalSpy started(&session, &CImapSession::idleStarted);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(!Check(session).Disconnected);
        QCoro::Task<IdleOutcome> idle = session.Idle(10s);
        // Waits until the IDLE is really running, so that Disconnect() meets a session that is
        // waiting for data.
        QVERIFY(started.wait(5000));
        // The effect is immediate: the session counts as not connected as soon as the call
        // returns, and the pending Idle() ends without a reply from the server.
        session.Disconnect();
        QVERIFY(!session.IsConnected());
        QCOMPARE(QCoro::waitFor(idle), IdleOutcome::Disconnected);
        // A disconnect asked for by the caller is recorded with the same error as a connection
        // that was lost.
        QCOMPARE(session.LastError(), SessionError::ConnectionLost);
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(Check(session).Disconnected);
        // The last command is still the IDLE, so no DONE was sent on the way out.
        QCOMPARE(server.Received().last(), QByteArray("a6 IDLE"));
    }
};

QTEST_GUILESS_MAIN(TestImapPush)
#include "test_imap_push.moc"
