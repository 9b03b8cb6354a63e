// The session against a scripted server: the conversation, the state built from the replies,
// and every way a server or the path to it can go wrong.
#include "imap/ImapLimits.h"
#include "imap/ImapSession.h"
#include "tests/imap/SessionScript.h"
#include "tests/support/Wine.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

// Plays one side of an IMAP conversation from a script and checks what the client session sends,
// counts and reports on the other. Each test lays out the server's script first, then runs
// Connect, LogIn and Check in that order, since tags count up from a0 and the script matches them
// by number. Counts, error codes and the list of received commands are then compared with what the
// script implies. The time and size limits are shared by the whole process, so a test that narrows
// them relies on init to set them anew before the next.
Q_DECLARE_METATYPE(MarkSeenOutcome)

using namespace std::chrono_literals;
// These enums are column types in the data tables below, so their declarations stand at file scope
// ahead of the first addColumn and QFETCH that name them.
Q_DECLARE_METATYPE(Encryption)
Q_DECLARE_METATYPE(SessionError)

class TestImapSession : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so limits
    // narrowed by one row do not leak into the next.
    void init() { UseShortTimeLimits(); }
    // The limits outlive the test object, so they go back to their defaults once the last test has
    // run.
    void cleanupTestCase() { ImapLimits::Reset(); }

    // Only Automatic looks at the port: 993 gives implicit TLS, and the two other ports tried, 143
    // and 1143, give STARTTLS. A configured choice wins over the port, as the rows with implicit
    // TLS on 143, STARTTLS on 993 and no encryption on 993 show.
    void automaticEncryptionByPort_data() {
        QTest::addColumn<Encryption>("configured");
        QTest::addColumn<int>("port");
        QTest::addColumn<Encryption>("effective");
        QTest::newRow("automatic, 993") << Encryption::Automatic << 993 << Encryption::ImplicitTls;
        QTest::newRow("automatic, 143") << Encryption::Automatic << 143 << Encryption::StartTls;
        QTest::newRow("automatic, other") << Encryption::Automatic << 1143 << Encryption::StartTls;
        QTest::newRow("implicit on 143")
            << Encryption::ImplicitTls << 143 << Encryption::ImplicitTls;
        QTest::newRow("STARTTLS on 993") << Encryption::StartTls << 993 << Encryption::StartTls;
        QTest::newRow("none") << Encryption::None << 993 << Encryption::None;
    }
    void automaticEncryptionByPort() {
        QFETCH(Encryption, configured);
        QFETCH(int, port);
        QFETCH(Encryption, effective);
        // The port column is an int, which is simple to write in the rows, and is narrowed here to
        // the 16 bits a port has.
        QCOMPARE(EffectiveEncryption(configured, quint16(port)), effective);
    }

    // Pins the exact command texts and their order. Connect sends a0, LogIn a1, and a check sends
    // four commands: one that opens the mailbox and three searches, for new, deleted and unseen
    // messages. The first check opens with SELECT, the second with NOOP because INBOX is already
    // selected.
    void conversationTagsAndCommandTexts() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select, {"* 2 EXISTS\r\n"});
        AnswerCheck(server, Opening::Noop, {});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QVERIFY(!Check(session).Disconnected);
        QVERIFY(!Check(session).Disconnected);
        QCOMPARE(server.Failure(), QString());
        // Ten commands in total: two for connecting and logging in, then four for each of the two
        // checks. Another command anywhere would shift the tags after it and fail this comparison.
        QCOMPARE(server.Received(), (QList<QByteArray>{
                                        "a0 CAPABILITY",
                                        "a1 LOGIN \"joe\" \"secret\"",
                                        "a2 SELECT \"INBOX\"",
                                        "a3 SEARCH UNSEEN UID 1:*",
                                        "a4 SEARCH Deleted",
                                        "a5 SEARCH UNSEEN",
                                        "a6 NOOP",
                                        "a7 SEARCH UNSEEN UID 1:*",
                                        "a8 SEARCH Deleted",
                                        "a9 SEARCH UNSEEN",
                                    }));
    }

    // Each row gives the server's replies to two checks in the order the commands are sent: SELECT
    // or NOOP, the search for new messages, the one for deleted and the one for unseen. Some
    // second checks have a fifth reply, which answers a FETCH for a UID. A total of -1 means that
    // the check learnt no new total.
    void mailboxStateFromTheReplies_data() {
        QTest::addColumn<Replies>("first");
        QTest::addColumn<Replies>("second");
        QTest::addColumn<QString>("firstResult");
        QTest::addColumn<QString>("secondResult");
        // The list is indexed by message number and starts at 0, which no message has. "0 0 1 1"
        // therefore means that messages 2 and 3 are new.
        QTest::addColumn<QString>("newMessages"); // elements after the second check

        const QByteArray none = "* SEARCH\r\n";
        // Of two EXISTS in one reply the last one counts, so the total is 5 and not 3. The NOOP
        // then brings no EXISTS, which gives -1 rather than 5 again.
        QTest::newRow("two EXISTS, then a NOOP without")
            << Replies{"* 3 EXISTS\r\n* 5 EXISTS\r\n", none, none, none}
            << Replies{"", none, none, none} << "new mail 0, deleted 0, total 5, new 0, unseen 0"
            << "new mail 0, deleted 0, total -1, new 0, unseen 0"
            << "";
        // Message numbers close up after an EXPUNGE. With 3 and 5 new, removing 3 drops it from
        // the set and turns 5 into 4. The next search lists 4, which is therefore known already:
        // new mail stays 0 and one element remains, at index 4.
        QTest::newRow("expunge of 3 with members 3 and 5")
            << Replies{"* 6 EXISTS\r\n", "* SEARCH 3 5\r\n", none, "* SEARCH 3 5\r\n"}
            << Replies{"* 3 EXPUNGE\r\n* 5 EXISTS\r\n", "* SEARCH 4\r\n", none, "* SEARCH 4\r\n"}
            << "new mail 1, deleted 0, total 6, new 2, unseen 2"
            << "new mail 0, deleted 0, total 5, new 1, unseen 1"
            << "0 0 0 0 1";
        // An EXPUNGE lowers the total even when no EXISTS follows: 4 becomes 3. New messages 3 and
        // 4 move down to 2 and 3, so the search that lists 2 and 3 finds nothing unknown and
        // reports no new mail.
        QTest::newRow("expunge without EXISTS: the total it implies")
            << Replies{"* 4 EXISTS\r\n", "* SEARCH 3 4\r\n", none, none}
            << Replies{"* 2 EXPUNGE\r\n", "* SEARCH 2 3\r\n", none, none}
            << "new mail 1, deleted 0, total 4, new 2, unseen 0"
            << "new mail 0, deleted 0, total 3, new 2, unseen 0"
            << "0 0 1 1";
        // A search without numbers clears the known set. Message 2 was new, and after the empty
        // answer the count is 0 and the element list is empty.
        QTest::newRow("empty search empties the set")
            << Replies{"* 2 EXISTS\r\n", "* SEARCH 2\r\n", none, none}
            << Replies{"", none, none, none} << "new mail 1, deleted 0, total 2, new 1, unseen 0"
            << "new mail 0, deleted 0, total -1, new 0, unseen 0"
            << "";
        // The order of the numbers in a reply has no meaning: "3 2" names the same messages as "2
        // 3" before it, so the second check reports no new mail while the count stays at 2.
        QTest::newRow("numbers all known")
            << Replies{"* 3 EXISTS\r\n", "* SEARCH 2 3\r\n", none, none}
            << Replies{"", "* SEARCH 3 2\r\n", none, none}
            << "new mail 1, deleted 0, total 3, new 2, unseen 0"
            << "new mail 0, deleted 0, total -1, new 2, unseen 0"
            << "0 0 1 1";
        // New numbers are added to the known set and do not replace it. After 2 and 3, a search
        // listing 3 and 4 adds only 4, and message 2 stays although it is not listed, which makes
        // three.
        QTest::newRow("one new, one known")
            << Replies{"* 3 EXISTS\r\n", "* SEARCH 2 3\r\n", none, none}
            << Replies{"* 4 EXISTS\r\n", "* SEARCH 3 4\r\n", none, none, "* 4 FETCH (UID 4)\r\n"}
            << "new mail 1, deleted 0, total 3, new 2, unseen 0"
            << "new mail 1, deleted 0, total 4, new 3, unseen 0"
            << "0 0 1 1 1";
        // Deleted and unseen counts are taken afresh at each check and do not build up: three
        // deleted messages are followed by one, not by four.
        QTest::newRow("deleted three, then one")
            << Replies{"* 3 EXISTS\r\n", none, "* SEARCH 1 2 3\r\n", none}
            << Replies{"", none, "* SEARCH 2\r\n", "* SEARCH 1 3\r\n"}
            << "new mail 0, deleted 3, total 3, new 0, unseen 0"
            << "new mail 0, deleted 1, total -1, new 0, unseen 2"
            << "";
        // A tagged completion is free text for the user. Its "SEARCH 1 2" and the trailing 17 must
        // not be taken for message numbers, or these counts would not be 0.
        QTest::newRow("completion mentioning SEARCH and digits adds nothing")
            << Replies{"* 3 EXISTS\r\n", "{tag} OK SEARCH completed (0.001 + 0.000 secs) 17\r\n",
                       "{tag} OK SEARCH 1 2\r\n", "* SEARCH\r\n{tag} OK SEARCH 3 done\r\n"}
            << Replies{"", none, none, none} << "new mail 0, deleted 0, total 3, new 0, unseen 0"
            << "new mail 0, deleted 0, total -1, new 0, unseen 0"
            << "";
        // The double space and the space before the line end must not count as further numbers.
        // Lines "1  2 " and "3" add up to three deleted messages.
        QTest::newRow("numbers counted over several lines, not spaces")
            << Replies{"* 9 EXISTS\r\n", none, "* SEARCH 1  2 \r\n* SEARCH 3\r\n",
                       "* SEARCH 4 5\r\n"}
            << Replies{"", none, none, none} << "new mail 0, deleted 3, total 9, new 0, unseen 2"
            << "new mail 0, deleted 0, total -1, new 0, unseen 0"
            << "";
        // A literal's bytes are data, even where they look like a response. The 13 bytes announced
        // are exactly "* 99 EXISTS" with its line end, so the total stays 4. In the second check
        // the 12 bytes hold "* SEARCH 3", which must not make message 3 new.
        QTest::newRow("literal in a reply is not read as responses")
            << Replies{"* 4 EXISTS\r\n* 1 FETCH (BODY[] {13}\r\n* 99 EXISTS\r\n)\r\n", none, none,
                       none}
            << Replies{"", "* 1 FETCH (BODY[] {12}\r\n* SEARCH 3\r\n)\r\n* SEARCH\r\n", none, none}
            << "new mail 0, deleted 0, total 4, new 0, unseen 0"
            << "new mail 0, deleted 0, total -1, new 0, unseen 0"
            << "";
        // A completion has the tag at the very start of its line. If the tag were looked for
        // anywhere in the text, the reply would end at the first line and the EXISTS or SEARCH
        // after it would be missed.
        QTest::newRow("untagged line mentioning the tag is not the completion")
            << Replies{"* OK {tag} OK not yet\r\n* 2 EXISTS\r\n", "* OK {tag} OK\r\n* SEARCH 1\r\n",
                       none, none}
            << Replies{"", "* SEARCH 1\r\n", none, none}
            << "new mail 1, deleted 0, total 2, new 1, unseen 0"
            << "new mail 0, deleted 0, total -1, new 1, unseen 0"
            << "0 1";
        // The byte 01 marks a place where the server breaks off and sends the rest separately. A
        // pause after a complete line must not be taken for the end of the reply, so the total is
        // the 4 that comes after the break.
        QTest::newRow("reply split exactly at line ends stays one reply")
            << Replies{"* 3 EXISTS\r\n\x01* 4 EXISTS\r\n\x01", "\x01* SEARCH 1\r\n\x01", none, none}
            << Replies{"\x01", none, none, "* SEARCH 1\r\n\x01"}
            << "new mail 1, deleted 0, total 4, new 1, unseen 0"
            << "new mail 0, deleted 0, total -1, new 0, unseen 1"
            << "";
        // Servers may send EXISTS with the answer to any command. The search reply raises the
        // total to 2 before it lists message 2, so the number is in range and counts as new mail.
        QTest::newRow("EXISTS arriving with a search counts")
            << Replies{"* 1 EXISTS\r\n", none, none, none}
            << Replies{"", "* 2 EXISTS\r\n* SEARCH 2\r\n", none, none, "* 2 FETCH (UID 2)\r\n"}
            << "new mail 0, deleted 0, total 1, new 0, unseen 0"
            << "new mail 1, deleted 0, total 2, new 1, unseen 0"
            << "0 0 1";
        // Numbers above the total are dropped and repeated ones count once. With three messages,
        // "2 3 4 98" leaves 2 and 3, "1 5" leaves one deleted message, and "1 1 3 7" leaves two
        // unseen ones.
        QTest::newRow("numbers beyond the mailbox count for nothing")
            << Replies{"* 3 EXISTS\r\n", "* SEARCH 2 3 4 98\r\n", "* SEARCH 1 5\r\n",
                       "* SEARCH 1 1 3 7\r\n"}
            << Replies{"", "* SEARCH 3 2 99\r\n", none, none}
            << "new mail 1, deleted 1, total 3, new 2, unseen 2"
            << "new mail 0, deleted 0, total -1, new 2, unseen 0"
            << "0 0 1 1";
        // An EXPUNGE of 9 or 0 in a mailbox of three messages changes neither the total nor the
        // known set. If it lowered the total to 1, messages 2 and 3 would fall out of range.
        QTest::newRow("expunges of messages that are not there are ignored")
            << Replies{"* 3 EXISTS\r\n", "* SEARCH 2 3\r\n", none, none}
            << Replies{"* 9 EXPUNGE\r\n* 0 EXPUNGE\r\n", "* SEARCH 2 3\r\n", none, none}
            << "new mail 1, deleted 0, total 3, new 2, unseen 0"
            << "new mail 0, deleted 0, total -1, new 2, unseen 0"
            << "0 0 1 1";
        // After EXISTS falls from 4 to 2, the known numbers 3 and 4 are gone. The search then
        // lists 2 and 3: 3 is out of range, and 2 was not known before, so it counts as new mail.
        QTest::newRow("EXISTS going down drops the numbers above it")
            << Replies{"* 4 EXISTS\r\n", "* SEARCH 3 4\r\n", none, none}
            << Replies{"* 2 EXISTS\r\n", "* SEARCH 2 3\r\n", none, none, "* 2 FETCH (UID 2)\r\n"}
            << "new mail 1, deleted 0, total 4, new 2, unseen 0"
            << "new mail 1, deleted 0, total 2, new 1, unseen 0"
            << "0 0 1";
        // The row covers the ends of the number range: 0 names no message, 4294967295 is the
        // largest value in 32 bits, and 99999999999 does not fit in 32 bits at all. None of them
        // may become an index into the set.
        QTest::newRow("absurd message numbers are ignored")
            << Replies{"* 1 EXISTS\r\n", "* SEARCH 0 4294967295 99999999999\r\n", none, none}
            << Replies{"", none, none, none} << "new mail 0, deleted 0, total 1, new 0, unseen 0"
            << "new mail 0, deleted 0, total -1, new 0, unseen 0"
            << "";
    }
    // The same session runs both checks, because the second result depends on the set and the
    // total left by the first.
    void mailboxStateFromTheReplies() {
        QFETCH(Replies, first);
        QFETCH(Replies, second);
        QFETCH(QString, firstResult);
        QFETCH(QString, secondResult);
        QFETCH(QString, newMessages);
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select, first);
        AnswerCheck(server, Opening::Noop, second);
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(Describe(Check(session)), firstResult);
        QCOMPARE(Describe(Check(session)), secondResult);
        QCOMPARE(Elements(session.GetNewMessages()), newMessages);
        QCOMPARE(server.Failure(), QString());
        // Ensures that the whole script was played. A fifth reply still waiting would mean that
        // the session did not ask for the UID.
        QVERIFY(server.Finished());
    }

    // A TCP stream keeps no line or reply boundaries, so the same replies must give the same
    // counts however they are cut up.
    void repliesSplitAnywhere_data() {
        QTest::addColumn<bool>("everyByte");
        QTest::newRow("at line ends") << false;
        QTest::newRow("at every byte") << true;
    }
    void repliesSplitAnywhere() {
        QFETCH(bool, everyByte);
        // These replies bring their own completions so that those are cut up as well. One of them
        // ends in a bare line feed instead of CR LF and must still end its reply.
        const Replies replies{"* FLAGS (\\Seen)\r\n* 4 EXISTS\r\n* OK [UIDNEXT 7] next\r\n"
                              "* OK [UIDVALIDITY 3] valid\r\n"
                              "* 1 FETCH (BODY[] {13}\r\n* 99 EXISTS\r\n)\r\n{tag} OK done\r\n",
                              "* SEARCH 2 3\r\n{tag} OK done\n", "* SEARCH 3\r\n{tag} OK\r\n",
                              "* SEARCH 1 2 3\r\n{tag} OK done\r\n"};
        Replies split;
        for (const QByteArray& reply : replies) {
            QByteArray marked;
            for (char c : reply) {
                marked.append(c);
                // Puts the break mark after each line feed, or after each byte, which also cuts
                // through numbers, the literal's announced length and the CR LF pair.
                if (everyByte || c == '\n')
                    marked.append('\x01');
            }
            split.append(marked);
        }
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select, split);
        CImapSession session;
        // The 3 equals the UIDVALIDITY in the scripted SELECT reply, and it has to be set before
        // the first check reads that reply.
        session.SetUidBaseline(3, 1); // every message is new
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        // Follows from the replies: EXISTS gives 4 and the literal's 99 is ignored, the search for
        // new messages lists 2 and 3, the one for deleted lists 3, and the one for unseen lists
        // three numbers.
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 1, deleted 1, total 4, new 2, unseen 3"));
        QCOMPARE(session.UidNext(), 7u);
        QCOMPARE(server.Failure(), QString());
    }

    // Sends a single search line too long to arrive in one piece. No cap is lowered here, so the
    // limits set by init must admit a line of this size.
    void replyLargerThanTheSocketBuffer() {
        constexpr int count = 300'000; // about 2 MB, twice what the socket buffers
        QByteArray unseen = "* SEARCH";
        for (int n = 1; n <= count; ++n)
            unseen += ' ' + QByteArray::number(n);
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select,
                    {QByteArray("* 300000 EXISTS\r\n"), "", "", unseen + "\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        const CheckResult result = Check(session);
        // The numbers 1 to 300000 are all different and within the total, so a number lost or cut
        // in two while the line is put together would change the count.
        QCOMPARE(result.UnseenCount, count);
        QCOMPARE(result.TotalCount, count);
    }

    // Each row is a SELECT reply that ends the session, with the error it must leave. The caps set
    // below apply: 1024 bytes for a line and 4096 for the kept lines of a reply.
    void lostConnectionDuringACheck_data() {
        QTest::addColumn<QByteArray>("selectReply");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<SessionError>("error");
        QTest::newRow("reply never completes")
            << QByteArray("* 5 EXISTS\r\n") << false << SessionError::Timeout;
        QTest::newRow("server closes mid-reply")
            << QByteArray("* 5 EXI") << true << SessionError::ConnectionLost;
        QTest::newRow("BYE") << QByteArray("* 5 EXISTS\r\n* BYE Server shutting down\r\n") << false
                             << SessionError::ServerBye;
        QTest::newRow("BYE and close")
            << QByteArray("* BYE Server shutting down\r\n") << true << SessionError::ServerBye;
        QTest::newRow("line over the cap") << "* OK " + QByteArray(2000, 'x') + "\r\n"
                                           << false << SessionError::LineTooLong;
        // Without a line end the cap has to be applied while the line is still growing. Waiting
        // for the end of the line would give Timeout instead.
        QTest::newRow("line over the cap that never ends")
            << "* OK " + QByteArray(2000, 'x') << false << SessionError::LineTooLong;
        // The server sends only the announcement and none of the 50000000 bytes, so the session
        // has to refuse on the announced size alone.
        QTest::newRow("literal over the cap")
            << QByteArray("* 1 FETCH (BODY[] {50000000}\r\n") << false << SessionError::LineTooLong;
        // Twenty nines do not fit in 64 bits, so the length must not wrap round to some small
        // number. The overlong line that follows makes the row end in LineTooLong and not in a
        // wait for the time limit.
        QTest::newRow("brace group too long for a literal")
            << QByteArray("* OK {99999999999999999999}\r\n* OK " + QByteArray(2000, 'x')) << false
            << SessionError::LineTooLong;
        // SEARCH lines are kept until the reply is complete: 1000 lines of 12 bytes are 12000,
        // above the cap of 4096, although each line is short.
        QTest::newRow("kept lines over the reply cap")
            << QByteArray("* SEARCH 1\r\n").repeated(1000) << false << SessionError::ReplyTooLarge;
        // These 17000 bytes are also above 4096, but the lines are not kept and so do not count.
        // The session goes on waiting for a completion and ends in Timeout.
        QTest::newRow("lines not kept do not count")
            << QByteArray("* OK still here\r\n").repeated(1000) << false << SessionError::Timeout;
    }
    void lostConnectionDuringACheck() {
        QFETCH(QByteArray, selectReply);
        QFETCH(bool, closeAfter);
        QFETCH(SessionError, error);
        ImapLimits limits = ImapLimits::Current();
        limits.maxLineLength = 1024;
        limits.maxReplyLength = 4096;
        // Set before the session connects. The caps leave room for the short replies to CAPABILITY
        // and LOGIN.
        ImapLimits::Set(limits);

        ScriptedImapServer server;
        GreetAndLogIn(server);
        // Sent as it stands, without the completion that the Answer helper supplies elsewhere,
        // because several rows depend on the reply staying incomplete.
        server.Expect("^a2 SELECT").Send(selectReply);
        if (closeAfter)
            server.Close();
        CImapSession session;
        QSignalSpy lost(&session, &CImapSession::disconnected);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QVERIFY(session.IsAuthenticated());

        // Shortened only after the login, so that a slow start does not run into it. The local
        // variable is a copy and has to be set again to take effect.
        limits.reply = 300ms;
        ImapLimits::Set(limits);
        const CheckResult result = Check(session);
        QVERIFY(result.Disconnected);
        // A lost connection gives -1 and not the 5 that some rows announced before the loss: a
        // check cut short reports no total.
        QCOMPARE(result.TotalCount, -1);
        QVERIFY(!session.IsConnected());
        QCOMPARE(session.LastError(), error);
        QVERIFY(!session.LastErrorText().isEmpty());
        // The signal may come only once the event loop runs, so the test waits for it instead of
        // reading the count at once.
        QTRY_COMPARE(lost.count(), 1);

        // A dead session sends nothing more and never reports counts as fresh.
        const qsizetype received = server.Received().size();
        QVERIFY(Check(session).Disconnected);
        // Delivers whatever the second Check may have queued, so that a second disconnected signal
        // would be seen by the next line.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(lost.count(), 1);
        QCOMPARE(server.Received().size(), received);
    }

    // The loss happens while no command is waiting, so the session must notice it through the
    // event loop. The two commands received are CAPABILITY and LOGIN, which shows that the later
    // Check sent nothing.
    void connectionLostBetweenChecks() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        server.Close();
        CImapSession session;
        QSignalSpy lost(&session, &CImapSession::disconnected);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!session.IsConnected());
        QCOMPARE(session.LastError(), SessionError::ConnectionLost);
        QVERIFY(Check(session).Disconnected);
        QCOMPARE(server.Received().size(), 2);
    }

    // Each row stops the connection at one stage, and the number of commands tells which: 0 before
    // CAPABILITY, 1 after it, 2 after STARTTLS was sent as well.
    void connectFails_data() {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("capabilities"); // empty: the server never gets that far
        QTest::addColumn<QByteArray>("startTlsReply");
        QTest::addColumn<Encryption>("encryption");
        QTest::addColumn<SessionError>("error");
        QTest::addColumn<QString>("text");         // how the error text begins
        QTest::addColumn<int>("commandsReceived"); // -1: whatever, as long as no LOGIN

        QTest::newRow("greeting never sent")
            << QByteArray() << QByteArray() << QByteArray() << Encryption::None
            << SessionError::Timeout << "The server sent no greeting" << 0;
        QTest::newRow("greeting is BYE")
            << QByteArray("* BYE Too many connections\r\n") << QByteArray() << QByteArray()
            << Encryption::None << SessionError::ServerBye
            << "The server refused the connection: Too many connections" << 0;
        QTest::newRow("not an IMAP server")
            << QByteArray("220 mail.example.org ESMTP\r\n") << QByteArray() << QByteArray()
            << Encryption::None << SessionError::ConnectFailed
            << "The server did not answer as an IMAP server" << 0;
        QTest::newRow("STARTTLS not offered")
            << greeting << QByteArray("IMAP4rev1") << QByteArray() << Encryption::StartTls
            << SessionError::NoEncryptionOffered << "The server offers no encryption" << 1;
        // The scripted server does not listen on 993, so Automatic becomes STARTTLS. A server
        // without STARTTLS must then end the attempt, not lead to a login in clear text.
        QTest::newRow("automatic on port 143 style requires STARTTLS")
            << greeting << QByteArray("IMAP4rev1 LOGIN-REFERRALS") << QByteArray()
            << Encryption::Automatic << SessionError::NoEncryptionOffered
            << "The server offers no encryption" << 1;
        QTest::newRow("STARTTLS refused")
            << greeting << QByteArray("IMAP4rev1 STARTTLS") << QByteArray("{tag} NO Not now\r\n")
            << Encryption::StartTls << SessionError::NoEncryptionOffered
            << "The server refused to start encryption" << 2;
        QTest::newRow("STARTTLS answered BAD")
            << greeting << QByteArray("IMAP4rev1 STARTTLS") << QByteArray("{tag} BAD What\r\n")
            << Encryption::StartTls << SessionError::NoEncryptionOffered
            << "The server refused to start encryption" << 2;
        // The line after the go-ahead arrives unencrypted. If it were kept, it would later be read
        // as part of the encrypted conversation, so the session gives up before the handshake.
        QTest::newRow("data after the go-ahead for TLS")
            << greeting << QByteArray("IMAP4rev1 STARTTLS")
            << QByteArray("{tag} OK Begin TLS\r\n* CAPABILITY IMAP4rev1\r\n")
            << Encryption::StartTls << SessionError::TlsHandshake
            << "The server sent data before encryption began" << 2;
        // The client opens with TLS bytes, which are not IMAP commands, so the row cannot fix how
        // many lines the server records.
        QTest::newRow("implicit TLS to a server that speaks plain text")
            << greeting << QByteArray() << QByteArray() << Encryption::ImplicitTls
            << SessionError::TlsHandshake << "The encrypted connection failed: " << -1;
        // IMAP allows STARTTLS only before authentication, and PREAUTH starts the session already
        // authenticated. Encryption can no longer be had, so the session stops without sending
        // CAPABILITY.
        QTest::newRow("PREAUTH where STARTTLS is required")
            << QByteArray("* PREAUTH Welcome\r\n") << QByteArray() << QByteArray()
            << Encryption::StartTls << SessionError::NoEncryptionOffered
            << "The server offers no encryption" << 0;
    }
    void connectFails() {
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, capabilities);
        QFETCH(QByteArray, startTlsReply);
        QFETCH(Encryption, encryption);
        QFETCH(SessionError, error);
        QFETCH(QString, text);
        QFETCH(int, commandsReceived);
        if (encryption == Encryption::ImplicitTls && RunningUnderWine())
            QSKIP("Wine's Schannel waits for the TLS record that plain text's first five bytes "
                  "seem to announce, and reports no failure even when those bytes arrive");
        ImapLimits limits = ImapLimits::Current();
        // Keeps the row whose greeting never comes short. The other time limits stay as init set
        // them.
        limits.greeting = 500ms;
        ImapLimits::Set(limits);

        ScriptedImapServer server;
        // An empty column leaves that step out of the script, so the script ends where the row's
        // failure is expected.
        if (!greeting.isEmpty())
            server.Send(greeting);
        if (!capabilities.isEmpty()) {
            server.Expect("^a0 CAPABILITY$");
            Answer(server, "* CAPABILITY " + capabilities + "\r\n");
        }
        if (!startTlsReply.isEmpty()) {
            server.Expect("^a1 STARTTLS$");
            Answer(server, startTlsReply);
        }
        CImapSession session;
        QSignalSpy lost(&session, &CImapSession::disconnected);
        QCOMPARE(Connect(session, server, {encryption, {}}), -1);
        QCOMPARE(session.LastError(), error);
        QVERIFY2(session.LastErrorText().startsWith(text), qPrintable(session.LastErrorText()));
        QVERIFY(!session.IsConnected());

        // Calling LogIn on the failed session is deliberate: it must report a status other than OK
        // and send no password.
        LogIn(session);
        QVERIFY(session.GetStatus() != StatusOk);
        QVERIFY(Check(session).Disconnected);
        QCOMPARE(server.Failure(), QString());
        // Looks through everything the server received, TLS bytes included, so a LOGIN sent at any
        // stage would be found.
        for (const QByteArray& command : server.Received())
            QVERIFY(!command.contains("LOGIN"));
        if (commandsReceived >= 0)
            QCOMPARE(server.Received().size(), commandsReceived);
        QCoreApplication::sendPostedEvents();
        // Connect already told of the failure with -1. The disconnected signal is not sent for a
        // connection that was never established.
        QCOMPARE(lost.count(), 0);
    }

    // Whatever the caller passes, a value that is none of the four known ones sends nothing,
    // not even a connection attempt, rather than falling back to the clear.
    void unknownEncryptionIsRefusedWithoutConnecting() {
        // An enum can hold values that it does not name, for instance from a stored setting, so
        // the cast lets such a value reach Connect.
        for (int value : {4, -1, 99}) {
            ScriptedImapServer server;
            Greet(server);
            CImapSession session;
            QCOMPARE(Connect(session, server, {Encryption(value), {}}), -1);
            QCOMPARE(session.LastError(), SessionError::UnknownEncryption);
            QVERIFY(session.LastErrorText().contains(QString::number(value)));
            // A connection attempt would reach the server only through the event loop. Without
            // this pause the next check could pass before the attempt showed.
            QTest::qWait(50);
            QVERIFY(!server.ClientConnected());
        }
    }

    void connectToNothing() {
        quint16 closedPort = 0;
        {
            // Listening lets the system choose a free port. The probe closes at the end of the
            // block, after which nothing of this test listens there.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        // Both encryptions must give the same error. With implicit TLS the TCP connection is
        // refused before a handshake begins, so the result is ConnectFailed and not TlsHandshake.
        for (Encryption encryption : {Encryption::None, Encryption::ImplicitTls}) {
            CImapSession session;
            QCOMPARE(QCoro::waitFor(session.Connect("127.0.0.1", closedPort, {encryption, {}})),
                     -1);
            QCOMPARE(session.LastError(), SessionError::ConnectFailed);
            QCOMPARE(session.LastSocketErrorCode(), 10061);
        }

        ImapLimits limits = ImapLimits::Current();
        limits.connect = 2s;
        ImapLimits::Set(limits);
        CImapSession unresolvable;
        // The top-level domain "invalid" is reserved and does not resolve. Depending on how fast
        // the resolver answers, the failure is its own error or the 2 s limit, so both are
        // accepted.
        QCOMPARE(QCoro::waitFor(unresolvable.Connect("no-such-host.invalid", 143, Plain())), -1);
        QVERIFY(unresolvable.LastError() == SessionError::ConnectFailed ||
                unresolvable.LastError() == SessionError::Timeout);
    }

    // Shows how user, password and mailbox are written: as a quoted string with quote and
    // backslash escaped, or as a literal where quoting cannot carry the text. Mailbox names go
    // through modified UTF-7 instead, so the rows here need no literal for them.
    void argumentsAsTheServerReceivesThem_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<QByteArray>("select");

        QTest::newRow("plain") << "joe"
                               << "secret"
                               << "INBOX" << QByteArray("IMAP4rev1")
                               << QByteArray("a1 LOGIN \"joe\" \"secret\"")
                               << QByteArray("a2 SELECT \"INBOX\"");
        QTest::newRow("quote and backslash in the password")
            << "joe"
            << "pa\"ss\\word"
            << "INBOX" << QByteArray("IMAP4rev1")
            << QByteArray("a1 LOGIN \"joe\" \"pa\\\"ss\\\\word\"")
            << QByteArray("a2 SELECT \"INBOX\"");
        QTest::newRow("empty password")
            << "joe"
            << ""
            << "INBOX" << QByteArray("IMAP4rev1") << QByteArray("a1 LOGIN \"joe\" \"\"")
            << QByteArray("a2 SELECT \"INBOX\"");
        QTest::newRow("long password")
            << "joe" << QString(200, 'p') << "INBOX" << QByteArray("IMAP4rev1")
            << "a1 LOGIN \"joe\" \"" + QByteArray(200, 'p') + '"'
            << QByteArray("a2 SELECT \"INBOX\"");
        // A quoted string cannot hold a line end, so the name goes out as a literal. Its length is
        // 3 for "joe", 2 for the line end and 15 for the rest, 20 in all, and the server reads
        // those bytes as part of the name.
        QTest::newRow("user name that would add a command")
            << "joe\r\na9 DELETE INBOX"
            << "pw"
            << "INBOX" << QByteArray("IMAP4rev1")
            << QByteArray("a1 LOGIN {20}\r\njoe\r\na9 DELETE INBOX \"pw\"")
            << QByteArray("a2 SELECT \"INBOX\"");
        // The length counts UTF-8 bytes, not letters: eight letters, two of which take two bytes,
        // make 10.
        QTest::newRow("8-bit password as a literal")
            << "joe" << QStringLiteral("pässwörd") << "INBOX" << QByteArray("IMAP4rev1")
            << QByteArray("a1 LOGIN \"joe\" {10}\r\np\xc3\xa4ssw\xc3\xb6rd")
            << QByteArray("a2 SELECT \"INBOX\"");
        // With LITERAL+ the "+" after the length says that the client does not wait for the
        // go-ahead. The C++ string is split before the "e" because that letter is a hexadecimal
        // digit and would be read as part of the escape.
        QTest::newRow("non-synchronising literal where LITERAL+ is offered")
            << QStringLiteral("jöe") << QStringLiteral("pä") << "INBOX"
            << QByteArray("IMAP4rev1 LITERAL+")
            << QByteArray("a1 LOGIN {4+}\r\nj\xc3\xb6"
                          "e {3+}\r\np\xc3\xa4")
            << QByteArray("a2 SELECT \"INBOX\"");
        QTest::newRow("mailbox with a space")
            << "joe"
            << "pw"
            << "Sent Items" << QByteArray("IMAP4rev1") << QByteArray("a1 LOGIN \"joe\" \"pw\"")
            << QByteArray("a2 SELECT \"Sent Items\"");
        // Modified UTF-7 writes each non-ASCII letter as base64 of its UTF-16 value between "&"
        // and "-": U+00EE becomes AO4 and U+00E7 becomes AOc.
        QTest::newRow("mailbox with non-ASCII letters")
            << "joe"
            << "pw" << QStringLiteral("Boîte reçue") << QByteArray("IMAP4rev1")
            << QByteArray("a1 LOGIN \"joe\" \"pw\"")
            << QByteArray("a2 SELECT \"Bo&AO4-te re&AOc-ue\"");
        // The line end is encoded along with other characters outside printable ASCII: 000D 000A
        // becomes AA0ACg. The command therefore stays on one line, while the quotes are ASCII and
        // only get their backslash.
        QTest::newRow("mailbox with a quote and a line end")
            << "joe"
            << "pw"
            << "My \"box\"\r\na9 LOGOUT" << QByteArray("IMAP4rev1")
            << QByteArray("a1 LOGIN \"joe\" \"pw\"")
            << QByteArray("a2 SELECT \"My \\\"box\\\"&AA0ACg-a9 LOGOUT\"");
    }
    void argumentsAsTheServerReceivesThem() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, mailbox);
        QFETCH(QByteArray, capabilities);
        QFETCH(QByteArray, login);
        QFETCH(QByteArray, select);
        ScriptedImapServer server;
        GreetAndLogIn(server, capabilities);
        AnswerCheck(server, Opening::Select, {"* 1 EXISTS\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session, user, password);
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QVERIFY(!Check(session, mailbox).Disconnected);
        QCOMPARE(server.Failure(), QString());
        QCOMPARE(server.Received().value(1), login);
        QCOMPARE(server.Received().value(2), select);
        // Six commands are CAPABILITY, LOGIN, SELECT and the three searches. If part of an
        // argument had been read as a command of its own, there would be more.
        QCOMPARE(server.Received().size(), 6);
    }

    // Unlike the rows of connectFails, these connect successfully. Whatever LogIn brings, the
    // connection stays open, and only status OK lets a check be sent.
    void loginOutcome_data() {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QByteArray>("loginReply"); // empty: no LOGIN may be sent
        QTest::addColumn<int>("status");
        QTest::addColumn<SessionError>("error");

        QTest::newRow("accepted") << greeting << QByteArray("IMAP4rev1")
                                  << QByteArray(
                                         "{tag} OK [CAPABILITY IMAP4rev1 IDLE] Logged in\r\n")
                                  << int(StatusOk) << SessionError::None;
        QTest::newRow("refused")
            << greeting << QByteArray("IMAP4rev1")
            << QByteArray("{tag} NO [AUTHENTICATIONFAILED] Authentication failed.\r\n")
            << int(StatusNo) << SessionError::LoginRejected;
        // The LOGIN has tag a1, so a line starting with "a10" matches only if the tag is compared
        // as a mere prefix. The untagged line that contains "a1 NO" must not end the reply either.
        QTest::newRow("a10 is not the completion of a1")
            << greeting << QByteArray("IMAP4rev1")
            << QByteArray("a10 NO not yours\r\n* OK a1 NO fake\r\n"
                          "{tag} OK [CAPABILITY IMAP4rev1] Logged in\r\n")
            << int(StatusOk) << SessionError::None;
        // The server forbids LOGIN in its capabilities, so the session must not send the password
        // at all. The status is neither OK nor NO, since no server reply stands behind it.
        QTest::newRow("LOGINDISABLED")
            << greeting << QByteArray("IMAP4rev1 LOGINDISABLED") << QByteArray() << int(StatusOther)
            << SessionError::LoginDisabled;
        // The greeting has already authenticated the session: LogIn reports OK without a command,
        // and CAPABILITY stays the only one received.
        QTest::newRow("PREAUTH needs no LOGIN")
            << QByteArray("* PREAUTH Welcome\r\n") << QByteArray("IMAP4rev1") << QByteArray()
            << int(StatusOk) << SessionError::None;
    }
    void loginOutcome() {
        QFETCH(QByteArray, greeting);
        QFETCH(QByteArray, capabilities);
        QFETCH(QByteArray, loginReply);
        QFETCH(int, status);
        QFETCH(SessionError, error);
        ScriptedImapServer server;
        server.Send(greeting).Expect("^a0 CAPABILITY$");
        Answer(server, "* CAPABILITY " + capabilities + "\r\n");
        if (!loginReply.isEmpty()) {
            server.Expect("^a1 LOGIN ");
            Answer(server, loginReply);
        }
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(session.GetStatus(), status);
        QCOMPARE(session.LastError(), error);
        QCOMPARE(session.IsAuthenticated(), status == StatusOk);
        QVERIFY(session.IsConnected());
        QCOMPARE(server.Received().size(), loginReply.isEmpty() ? 1 : 2);
        // Only the accepted row names IDLE, in the login's completion and not in the first
        // CAPABILITY answer, so the session must take over the capabilities it is told after the
        // login.
        if (loginReply.contains("IDLE"))
            QVERIFY(session.Capabilities().contains("IDLE"));
        // A check without a login fails before it sends anything, and it replaces the login's
        // error with NotAuthenticated.
        if (status != StatusOk) {
            QVERIFY(Check(session).Disconnected);
            QCOMPARE(session.LastError(), SessionError::NotAuthenticated);
            QCOMPARE(server.Received().size(), loginReply.isEmpty() ? 1 : 2);
        }
        QCOMPARE(server.Failure(), QString());
    }

    // For a literal the client sends the length and waits for the go-ahead. When NO comes in its
    // place, the command is over and the four bytes of the name must not follow, or the server
    // would read them as the start of the next command.
    void literalRefusedInsteadOfGoAhead() {
        ScriptedImapServer server;
        Greet(server);
        server.WithholdGoAhead().Expect("^a1 LOGIN \\{4\\}$");
        Answer(server, "{tag} NO No literals here\r\n");
        server.Expect("^a2 LOGIN \"joe\" \"secret\"$");
        Answer(server, "{tag} OK [CAPABILITY IMAP4rev1] Logged in\r\n");
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session, QStringLiteral("jöe"));
        QCOMPARE(session.GetStatus(), int(StatusNo));
        QVERIFY(session.IsConnected());
        // The literal was never sent, so the next command is read as one.
        LogIn(session);
        QCOMPARE(session.GetStatus(), int(StatusOk));
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // The second check starts while the first is still running. Commands of the two must not mix
    // on the one connection, which the fixed order of the script would show as a failure.
    void callsWaitTheirTurn() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select, {"* 1 EXISTS\r\n"});
        // The message that arrived has its UID asked, for UidNext.
        AnswerCheck(server, Opening::Noop, {"* 2 EXISTS\r\n", "", "", "", "* 2 FETCH (UID 2)\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCoro::Task<CheckResult> first = session.CheckMailbox("INBOX");
        QCoro::Task<CheckResult> second = session.CheckMailbox("INBOX");
        // Waiting for the second check first is deliberate: it can finish only after the first
        // one, whose result is then ready. Totals of 2 and 1 show which check had the SELECT and
        // which the NOOP.
        QCOMPARE(QCoro::waitFor(second).TotalCount, 2);
        QCOMPARE(QCoro::waitFor(first).TotalCount, 1);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // LOGOUT ends the conversation: it waits for the call that runs, the server's BYE is read
    // and the connection closes; a session no longer connected sends nothing.
    void logoutEndsTheConversation() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select, {"* 1 EXISTS\r\n"});
        server.Expect("^a6 LOGOUT$");
        Answer(server, "* BYE Logging out\r\n{tag} OK Logout completed.\r\n");
        CImapSession session;
        QSignalSpy disconnected(&session, &CImapSession::disconnected);
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        // The check is started but not awaited, so that Logout is called while its commands are
        // still under way.
        QCoro::Task<CheckResult> check = session.CheckMailbox("INBOX");
        QCoro::waitFor(session.Logout());
        QVERIFY(check.isReady());
        QCOMPARE(QCoro::waitFor(check).TotalCount, 1);
        QVERIFY(!session.IsConnected());
        // The signal may have come already during Logout, and wait() alone would then run out of
        // time waiting for another one.
        QVERIFY(disconnected.size() == 1 || disconnected.wait());
        QCoro::waitFor(session.Logout());
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
        // Seven commands: a0 to a5 for connecting, logging in and checking, and a6 for LOGOUT. The
        // second Logout adds none.
        QCOMPARE(server.Received().size(), 7);
    }

    // A refused SELECT leaves nothing selected, yet the check still sends its three searches, and
    // the BAD that answers the last one is the status that remains. The next check has to open
    // with SELECT again, because a NOOP would never select the mailbox.
    void refusedSelectIsTriedAgain() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select,
                    {"{tag} NO Mailbox doesn't exist: Archive\r\n",
                     "{tag} BAD No mailbox selected\r\n", "{tag} BAD No mailbox selected\r\n",
                     "{tag} BAD No mailbox selected\r\n"});
        AnswerCheck(server, Opening::Select, {"* 2 EXISTS\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(Describe(Check(session, "Archive")),
                 QStringLiteral("new mail 0, deleted 0, total -1, new 0, unseen 0"));
        QCOMPARE(session.GetStatus(), int(StatusBad));
        QCOMPARE(Check(session, "Archive").TotalCount, 2);
        QCOMPARE(server.Failure(), QString());
        QCOMPARE(server.Received().value(6), QByteArray("a6 SELECT \"Archive\""));
    }

    void checkBeforeLoginSendsNothing() {
        ScriptedImapServer server;
        Greet(server);
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        // Only CAPABILITY has been sent at this point, and it stays the only command received.
        QVERIFY(Check(session).Disconnected);
        QCOMPARE(session.LastError(), SessionError::NotAuthenticated);
        QCOMPARE(server.Received().size(), 1);
    }

    // The newest new messages not acknowledged, newest first and at most five, with a peek;
    // a message whose fields do not come, or come too long, is left out of the list, never out
    // of the count; a refusal lists none; with nothing pending nothing is sent.
    void newestHeaders_data() {
        QTest::addColumn<int>("acknowledged"); // the first messages acknowledged
        QTest::addColumn<QByteArray>("reply"); // empty: no FETCH may be sent
        QTest::addColumn<QString>("expected");
        // Builds one FETCH response. The literal's length is computed from the header, so the
        // closing parenthesis falls exactly behind the announced bytes.
        const auto fields = [](const QByteArray& number, const QByteArray& header) {
            return "* " + number + " FETCH (UID " + number +
                   " BODY[HEADER.FIELDS (FROM SUBJECT)] {" + QByteArray::number(header.size()) +
                   "}\r\n" + header + ")\r\n";
        };
        // Message 1 is acknowledged, so 2 to 7 are pending and 3 to 7 are asked for. Message 4
        // gets no answer and the literal for 5 is above the cap of 100 bytes; both are left out.
        // NIL for 6 is an answer and gives a summary without a subject. Six pending less three
        // listed leaves 3 more. The last line, which has only flags, must not replace the fields
        // of 7.
        QTest::newRow("five newest, some fields missing")
            << 1
            << fields("3", "From: Cy <c@x>\r\nSubject: three\r\n\r\n") +
                   fields("5", "Subject: " + QByteArray(200, 'x') + "\r\n\r\n") +
                   "* 6 FETCH (UID 6 BODY[HEADER.FIELDS (FROM SUBJECT)] NIL)\r\n" +
                   fields("7", "Subject: =?UTF-8?Q?sev=C3=A9n?=\r\nFrom: Ann <a@x>\r\n\r\n") +
                   "* 7 FETCH (FLAGS (\\Recent))\r\n"
            << "Ann: sevén | (no subject) | Cy: three | and 3 more";
        QTest::newRow("refused") << 0 << QByteArray("{tag} NO [SERVERBUG] not now\r\n")
                                 << "and 7 more";
        QTest::newRow("nothing pending") << 7 << QByteArray() << "and 0 more";
    }
    void newestHeaders() {
        QFETCH(int, acknowledged);
        QFETCH(QByteArray, reply);
        QFETCH(QString, expected);
        ImapLimits limits = ImapLimits::Current();
        // Lowered so that the header of message 5, with its 200 letters, is too long to keep while
        // the others fit.
        limits.maxLiteralKept = 100;
        ImapLimits::Set(limits);
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select,
                    {"* 7 EXISTS\r\n", "* SEARCH 1 2 3 4 5 6 7\r\n", {}, {}});
        if (!reply.isEmpty()) {
            // The newest five of the new messages are 3 to 7 in both rows that send this command.
            // PEEK reads the header without setting the Seen flag, so the messages stay new.
            server.Expect("^a\\d+ FETCH 3:7 \\(UID BODY.PEEK\\[HEADER.FIELDS \\(FROM "
                          "SUBJECT\\)\\]\\)$");
            Answer(server, reply);
        }
        AnswerCheck(server, Opening::Noop, {{}, "* SEARCH 1 2 3 4 5 6 7\r\n", {}, {}});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(Check(session).NewCount, 7);
        MessageNumberSet done;
        for (int n = 1; n <= acknowledged; ++n)
            done.Add(unsigned(n));
        session.AcknowledgeMessages(done);

        const NewestHeaders headers = QCoro::waitFor(session.FetchNewestHeaders(5));
        QStringList described;
        for (const MessageSummary& message : headers.messages)
            described << (message.sender.isEmpty() ? QString() : message.sender + ": ") +
                             message.subject;
        described << QStringLiteral("and %1 more").arg(headers.moreCount);
        QCOMPARE(described.join(" | "), expected);
        // The session goes on as before: the next check counts the same.
        QCOMPARE(Describe(Check(session)),
                 QStringLiteral("new mail 0, deleted 0, total -1, new 7, unseen 0"));
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // The messages told of are named by UID: a FETCH that leaves them unseen reads the UIDs of
    // the new messages not acknowledged. Marking them read is one UID STORE of exactly those
    // UIDs, sent only where their mailbox is the one selected and its UIDVALIDITY is theirs; a
    // refusal is told with the server's words.
    void markSeenByUid_data() {
        // The pending UIDs come with UIDVALIDITY 7. The rows vary the mailbox or this number, and
        // where either does not match, an empty reply means that a UID STORE would find no place
        // in the script.
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<quint32>("uidValidity");
        QTest::addColumn<QByteArray>("reply"); // to the UID STORE; empty: none may be sent
        QTest::addColumn<MarkSeenOutcome>("outcome");
        QTest::addColumn<QString>("serverText");
        QTest::newRow("stored") << "INBOX" << 7u << QByteArray("{tag} OK Store completed.\r\n")
                                << MarkSeenOutcome::Stored << "";
        QTest::newRow("refused") << "INBOX" << 7u
                                 << QByteArray("{tag} NO [CANNOT] Mailbox is read-only\r\n")
                                 << MarkSeenOutcome::Refused << "Mailbox is read-only";
        // A UID names a message only together with its UIDVALIDITY. With 8 instead of 7, UIDs 12
        // and 13 could belong to other messages, so nothing is stored.
        QTest::newRow("UIDVALIDITY changed")
            << "INBOX" << 8u << QByteArray() << MarkSeenOutcome::UidValidityChanged << "";
        // The UIDVALIDITY matches here, yet INBOX is the selected mailbox and not Lists. The call
        // gives NotSelected and does not send a SELECT of its own.
        QTest::newRow("another mailbox")
            << "Lists" << 7u << QByteArray() << MarkSeenOutcome::NotSelected << "";
    }
    void markSeenByUid() {
        QFETCH(QString, mailbox);
        QFETCH(quint32, uidValidity);
        QFETCH(QByteArray, reply);
        QFETCH(MarkSeenOutcome, outcome);
        QFETCH(QString, serverText);
        ScriptedImapServer server;
        GreetAndLogIn(server);
        AnswerCheck(server, Opening::Select, {"* 5 EXISTS\r\n", "* SEARCH 2 3 5\r\n", {}, {}});
        // Of the new messages 2, 3 and 5, message 2 has been acknowledged, so the command names
        // only 3 and 5, as a list because they are not adjacent.
        server.Expect("^a\\d+ FETCH 3,5 \\(UID\\)$");
        Answer(server, "* 3 FETCH (UID 12)\r\n* 5 FETCH (UID 13)\r\n");
        server.Expect("^a\\d+ UID SEARCH UNSEEN UID 12:13$");
        Answer(server, "* SEARCH 13 99\r\n");
        if (!reply.isEmpty()) {
            // UIDs 12 and 13 are adjacent and are sent as a range. SILENT asks the server not to
            // send the changed flags back.
            server.Expect("^a\\d+ UID STORE 12:13 \\+FLAGS.SILENT \\(\\\\Seen\\)$");
            Answer(server, reply);
        }
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(Check(session).NewCount, 3);
        MessageNumberSet first;
        first.Add(2);
        session.AcknowledgeMessages(first);

        const std::optional<MessageUids> pending = QCoro::waitFor(session.FetchPendingUids());
        QVERIFY(pending);
        QCOMPARE(pending->uidValidity, 7u);
        QCOMPARE(pending->uids, (QList<quint32>{12, 13}));
        // Only the UIDs asked about count, whatever else the server lists.
        QCOMPARE(QCoro::waitFor(session.UnseenAmong("INBOX", *pending)).value_or(QList{99u}),
                 QList<quint32>{13});
        QString text;
        const MessageUids marked{uidValidity, pending->uids};
        QCOMPARE(QCoro::waitFor(session.MarkSeen(mailbox, marked, &text)), outcome);
        // The text is filled only on a refusal, and without the response code: "[CANNOT]" is cut
        // off and the words after it are kept.
        QCOMPARE(text, serverText);
        QTRY_VERIFY(server.Finished());
        QCOMPARE(server.Failure(), QString());
        QVERIFY(session.IsConnected());
    }
};

// Runs the tests with a QCoreApplication, so there is an event loop for the sockets and coroutines
// but no need for a display.
QTEST_GUILESS_MAIN(TestImapSession)
#include "test_imap_session.moc"
