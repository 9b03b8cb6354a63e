// Further folders beside the selected one on the same connection, against a scripted server:
// STATUS in each check's first write, or NOTIFY where the server offers it; and LIST for the
// folder picker.
#include "imap/ImapLimits.h"
#include "imap/ImapSession.h"
#include "tests/imap/SessionScript.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The end of a STATUS command as a regular expression, with the brackets escaped. The $ makes an
// item added, dropped or moved fail the test.
const QString statusItems = QStringLiteral(" \\(MESSAGES UIDNEXT UIDVALIDITY UNSEEN\\)$");
// The %1 takes the quoted folder names, separated by spaces. They become part of the expression as
// they are, so a name with special characters would have to be escaped first.
const QString notifyEvents = QStringLiteral(
    "^a\\d+ NOTIFY SET STATUS \\(SELECTED-DELAYED \\(MessageNew MessageExpunge FlagChange\\)\\) "
    "\\(MAILBOXES \\(%1\\) \\(MessageNew MessageExpunge FlagChange MailboxName\\)\\)$");

// "Lists: messages 2, uidnext 3, uidvalidity 9, unseen 1; Gone: missing"
QString Describe(const QList<FolderStatus>& statuses) {
    QStringList described;
    for (const FolderStatus& status : statuses) {
        QStringList items;
        if (status.missing)
            items << QStringLiteral("missing");
        // An item the server didn't tell is left out, while a told 0 is printed, so the expected
        // texts keep "not known" apart from "none".
        const auto item = [&](const char* name, std::optional<quint32> value) {
            if (value)
                items << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(*value);
        };
        item("messages", status.messages);
        item("uidnext", status.uidNext);
        item("uidvalidity", status.uidValidity);
        item("unseen", status.unseen);
        described << status.name + QStringLiteral(": ") + items.join(QStringLiteral(", "));
    }
    return described.join(QStringLiteral("; "));
}

// Shows only what departs from the plain case: "Spam [.] aside", "Old [/] noselect", or "Lists"
// alone where the server gave no delimiter. "refused" stands for no list at all; an empty list
// gives an empty text.
QString Describe(const std::optional<QList<ImapFolder>>& folders) {
    if (!folders)
        return QStringLiteral("refused");
    QStringList described;
    for (const ImapFolder& folder : *folders) {
        QString text = folder.name;
        if (!folder.delimiter.isNull())
            text += QStringLiteral(" [%1]").arg(folder.delimiter);
        if (!folder.selectable)
            text += QStringLiteral(" noselect");
        if (folder.setAside)
            text += QStringLiteral(" aside");
        // Unseen before total: 2 unseen of 4 messages reads "2/4". Without an unseen count the
        // pair is left out.
        if (folder.unseen)
            text += QStringLiteral(" %1/%2").arg(*folder.unseen).arg(folder.messages.value_or(0));
        described << text;
    }
    return described.join(QStringLiteral("; "));
}

// Looks at the word after the tag, whole and in the same case. DONE has no second word, so it
// gives an empty value and isn't counted.
int CountOf(const ScriptedImapServer& server, const QByteArray& word) {
    int count = 0;
    for (const QByteArray& command : server.Received())
        count += command.split(' ').value(1) == word;
    return count;
}

} // namespace

// Each test first scripts the whole conversation, then runs the session through it, and at the end
// asks the server what went wrong. The tags must be counted by hand: LOGIN is a1, and a check
// takes four, for SELECT or NOOP and three SEARCH commands, besides those for the folders. Adding
// or dropping one command shifts every later tag in that script.
class TestImapFolders : public QObject {
    Q_OBJECT
private slots:
    // The limits hold for the whole process, so they are set before each test and put back after
    // the last. Short ones let a reply that never comes end the test soon.
    void init() { UseShortTimeLimits(); }
    void cleanupTestCase() { ImapLimits::Reset(); }

    // Without NOTIFY every check asks STATUS of each further folder, its name quoted in
    // modified UTF-7, in the same write as the check's SELECT or NOOP and without waiting for
    // an answer; no further folder is ever selected. A refusal says the folder is missing.
    void statusOfEachFolderWithEveryCheck() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        // STATUS takes a2 and a3, so the check's own four commands are a4 to a7 and the next check
        // begins with a8. In the second name Ä travels as &AMQ- and each double quote has a
        // backslash before it, which the expression has to escape once more.
        server.Expect("^a2 STATUS \"Lists\"" + statusItems)
            .Expect("^a3 STATUS \"Projekte/&AMQ-rger \\\\\"x\\\\\"\"" + statusItems);
        AnswerCheck(
            server, Opening::Select,
            {"* STATUS Lists (MESSAGES 2 UIDNEXT 3 UIDVALIDITY 9 UNSEEN 1)\r\na2 OK done\r\n"
             "* STATUS \"Projekte/&AMQ-rger \\\"x\\\"\" (MESSAGES 0 UIDNEXT 1 UIDVALIDITY 4 "
             "UNSEEN 0)\r\na3 OK done\r\n* 0 EXISTS\r\n",
             "* SEARCH\r\n"});
        server.Expect("^a8 STATUS \"Lists\"" + statusItems)
            .Expect("^a9 STATUS \"Projekte/&AMQ-rger \\\\\"x\\\\\"\"" + statusItems);
        // One folder is refused and the other answered: the refusal must neither fail the check
        // nor spoil the other folder's counts.
        AnswerCheck(
            server, Opening::Noop,
            {"a8 NO Mailbox doesn't exist: Lists\r\n"
             "* STATUS \"Projekte/&AMQ-rger \\\"x\\\"\" (MESSAGES 1 UIDNEXT 2 UIDVALIDITY 4 "
             "UNSEEN 1)\r\na9 OK done\r\n",
             "* SEARCH\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        // Names are given in plain Unicode; the session encodes and quotes them for the wire and
        // hands them back in the plain form.
        session.WatchFolders({"Lists", "Projekte/Ärger \"x\""});

        QCOMPARE(Describe(Check(session)), "new mail 0, deleted 0, total 0, new 0, unseen 0");
        QVERIFY(!session.NotifiesFolders());
        QCOMPARE(Describe(session.TakeFolderStatuses()),
                 "Lists: messages 2, uidnext 3, uidvalidity 9, unseen 1; "
                 "Projekte/Ärger \"x\": messages 0, uidnext 1, uidvalidity 4, unseen 0");
        // Taking the statuses empties the list, so the second call has nothing to give.
        QCOMPARE(Describe(session.TakeFolderStatuses()), QString());
        QCOMPARE(Check(session).Disconnected, false);
        QCOMPARE(Describe(session.TakeFolderStatuses()),
                 "Lists: missing; "
                 "Projekte/Ärger \"x\": messages 1, uidnext 2, uidvalidity 4, unseen 1");
        // Two checks, one SELECT: it belongs to the first check's own mailbox, and none was sent
        // for the folders.
        QCOMPARE(CountOf(server, "SELECT"), 1);
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // With NOTIFY one NOTIFY SET goes out with the first check: its STATUS option tells of each
    // folder it covers, and STATUS asks of the one it leaves out, at once and at every check.
    // Other checks ask nothing of the folders, unless a notification left out the unseen count;
    // news of a folder ends an IDLE.
    void notifyTellsTheFolders() {
        ScriptedImapServer server;
        GreetAndLogIn(server, "IMAP4rev1 IDLE NOTIFY");
        // Both folders go into one command, in the order in which WatchFolders got them.
        server.Expect(notifyEvents.arg("\"Lists\" \"Gone\""));
        // The answer has a STATUS for Lists and none for Gone. That silence is how the session
        // learns which folder NOTIFY leaves out, so the STATUS for Gone can follow only after the
        // searches, as a7.
        AnswerCheck(server, Opening::Select,
                    {"* STATUS Lists (MESSAGES 1 UIDNEXT 2 UIDVALIDITY 9 UNSEEN 0)\r\n"
                     "a2 OK NOTIFY completed\r\n* 0 EXISTS\r\n",
                     "* SEARCH\r\n"});
        server.Expect("^a7 STATUS \"Gone\"" + statusItems)
            .Send("a7 NO Mailbox doesn't exist: Gone\r\n");
        server.Expect("^a8 IDLE$").Send("+ idling\r\n");
        // Sent while the session idles. It has no UNSEEN, so the next check must ask STATUS of
        // Lists as well, as a9; the item the session didn't ask for must do no harm.
        server.Pause(20ms).Send("* STATUS Lists (MESSAGES 2 UIDNEXT 3 HIGHESTMODSEQ 7)\r\n");
        server.Expect("^DONE$").Send("a8 OK Idle completed\r\n");
        // Lists is asked because its unseen count is open, Gone because it is asked at every
        // check. After the answer Lists is complete again, and the check after this one asks only
        // of Gone.
        server.Expect("^a9 STATUS \"Lists\"" + statusItems)
            .Expect("^a10 STATUS \"Gone\"" + statusItems);
        AnswerCheck(
            server, Opening::Noop,
            {"* STATUS Lists (MESSAGES 2 UIDNEXT 3 UIDVALIDITY 9 UNSEEN 1)\r\na9 OK done\r\n"
             "a10 NO Mailbox doesn't exist: Gone\r\n",
             "* SEARCH\r\n"});
        // Nothing told: the check asks only of the folder NOTIFY leaves out.
        server.Expect("^a15 STATUS \"Gone\"" + statusItems);
        AnswerCheck(server, Opening::Noop, {"a15 NO No such folder\r\n", "* SEARCH\r\n"});
        // Other folders: NOTIFY names them anew; none: NOTIFY NONE.
        server.Expect(notifyEvents.arg("\"Lists\""));
        AnswerCheck(server, Opening::Noop,
                    {"* STATUS Lists (MESSAGES 2 UIDNEXT 3 UIDVALIDITY 9 UNSEEN 1)\r\n"
                     "a20 OK NOTIFY completed\r\n",
                     "* SEARCH\r\n"});
        // The check before took a20 for NOTIFY and a21 to a24 for itself. With no folder left to
        // watch, a25 ends the notifications and no STATUS goes out.
        server.Expect("^a25 NOTIFY NONE$");
        AnswerCheck(server, Opening::Noop, {"a25 OK done\r\n", "* SEARCH\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        session.WatchFolders({"Lists", "Gone"});

        QVERIFY(!Check(session).Disconnected);
        QVERIFY(session.NotifiesFolders());
        QCOMPARE(Describe(session.TakeFolderStatuses()),
                 "Lists: messages 1, uidnext 2, uidvalidity 9, unseen 0; Gone: missing");
        // The 10 s are only an upper limit: the STATUS for Lists ends the wait early, although
        // nothing changed in the selected mailbox.
        QCOMPARE(QCoro::waitFor(session.Idle(10s)), IdleOutcome::MailboxChanged);
        QVERIFY(!Check(session).Disconnected);
        QCOMPARE(Describe(session.TakeFolderStatuses()),
                 "Lists: messages 2, uidnext 3, uidvalidity 9, unseen 1; Gone: missing");
        QVERIFY(!Check(session).Disconnected);
        // Lists had no news since the last take, so it isn't in the list; Gone was asked again and
        // is still missing.
        QCOMPARE(Describe(session.TakeFolderStatuses()), "Gone: missing");
        // The changed list reaches the server with the next check, as a new NOTIFY SET that
        // replaces the former one.
        session.WatchFolders({"Lists"});
        QVERIFY(!Check(session).Disconnected);
        QCOMPARE(Describe(session.TakeFolderStatuses()),
                 "Lists: messages 2, uidnext 3, uidvalidity 9, unseen 1");
        session.WatchFolders({});
        QVERIFY(!Check(session).Disconnected);
        // After NOTIFY NONE the session no longer counts as notified, though the server still
        // offers the capability.
        QVERIFY(!session.NotifiesFolders());
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // A server that refuses NOTIFY has the folders asked by STATUS in the same check, and in
    // every later one.
    void refusedNotifyFallsBackToStatus() {
        ScriptedImapServer server;
        GreetAndLogIn(server, "IMAP4rev1 NOTIFY");
        server.Expect(notifyEvents.arg("\"Lists\""));
        // The refusal comes back along with the answer to SELECT, when a3 to a6 are already taken.
        // STATUS therefore follows as a7, still within this check, so the folder's counts aren't
        // put off until the next.
        AnswerCheck(server, Opening::Select,
                    {"a2 NO [NOTIFICATIONOVERFLOW] Too many\r\n* 0 EXISTS\r\n", "* SEARCH\r\n"});
        server.Expect("^a7 STATUS \"Lists\"" + statusItems);
        Answer(server, "* STATUS Lists (MESSAGES 1 UIDNEXT 2 UIDVALIDITY 9 UNSEEN 1)\r\n");
        // The second check opens with STATUS straight away: after one refusal NOTIFY isn't tried
        // again on this connection.
        server.Expect("^a8 STATUS \"Lists\"" + statusItems);
        AnswerCheck(
            server, Opening::Noop,
            {"* STATUS Lists (MESSAGES 1 UIDNEXT 2 UIDVALIDITY 9 UNSEEN 1)\r\na8 OK done\r\n",
             "* SEARCH\r\n"});
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        session.WatchFolders({"Lists"});
        QVERIFY(!Check(session).Disconnected);
        QVERIFY(!session.NotifiesFolders());
        QCOMPARE(Describe(session.TakeFolderStatuses()),
                 "Lists: messages 1, uidnext 2, uidvalidity 9, unseen 1");
        QVERIFY(!Check(session).Disconnected);
        QCOMPARE(Describe(session.TakeFolderStatuses()),
                 "Lists: messages 1, uidnext 2, uidvalidity 9, unseen 1");
        QCOMPARE(server.Failure(), QString());
        QVERIFY(server.Finished());
    }

    // The connection ends before the folders' replies are in: the check is lost, as any other.
    void folderRepliesCutOff() {
        ScriptedImapServer server;
        GreetAndLogIn(server);
        // The STATUS a2 is never answered, while SELECT and all three searches, a3 to a6, are
        // completed before the server closes. Only the missing folder reply can make the check
        // fail.
        server.Expect("^a2 STATUS \"Lists\"" + statusItems).Expect("^a3 SELECT ");
        Answer(server, uidCodes + "* 0 EXISTS\r\n");
        server.Expect("^a4 SEARCH ").Send("* SEARCH\r\na4 OK done\r\n");
        server.Expect("^a5 SEARCH ").Send("* SEARCH\r\na5 OK done\r\n");
        server.Expect("^a6 SEARCH ").Send("* SEARCH\r\na6 OK done\r\n").Close();
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        session.WatchFolders({"Lists"});
        QVERIFY(Check(session).Disconnected);
        QCOMPARE(session.LastError(), SessionError::ConnectionLost);
    }

    // A folder is set aside by the server's marks where it offers them, and by its name where it
    // doesn't: Archiv/Sent counts because its last part does. In the plain row "inbox" also comes
    // out as INBOX, \NonExistent makes a folder unselectable, and NIL means no delimiter.
    void listFolders_data() {
        QTest::addColumn<QByteArray>("capabilities");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("folders");

        // Trash stays an ordinary folder here, since the server marks special folders and gave it
        // no mark. "My Lists!" arrives as a literal of 9 bytes on the following line. Bad&AO4
        // lacks the "-" that ends an encoded part, so it can't be decoded and is left out of the
        // result.
        QTest::newRow("special use and status")
            << QByteArray("IMAP4rev1 LIST-EXTENDED SPECIAL-USE LIST-STATUS")
            << "LIST \"\" \"*\" RETURN (SPECIAL-USE STATUS (MESSAGES UNSEEN))"
            << QByteArray("* LIST (\\HasNoChildren) \".\" INBOX\r\n"
                          "* STATUS INBOX (MESSAGES 4 UNSEEN 2)\r\n"
                          "* LIST (\\Junk) \".\" Spam\r\n"
                          "* LIST (\\Noselect) \".\" Projekte\r\n"
                          "* LIST () \".\" Projekte.&AMQ-rger\r\n"
                          "* STATUS Projekte.&AMQ-rger (MESSAGES 1 UNSEEN 1)\r\n"
                          "* LIST () \".\" Trash\r\n"
                          "* LIST () \".\" {9}\r\nMy Lists!\r\n"
                          "* LIST () \".\" Bad&AO4\r\n")
            << "INBOX [.] 2/4; Spam [.] aside; Projekte [.] noselect; Projekte.Ärger [.] 1/1; "
               "Trash [.]; My Lists! [.]";
        // Without marks, the usual names are set aside; the delimiter may be any.
        QTest::newRow("plain") << QByteArray("IMAP4rev1") << "LIST \"\" \"*\""
                               << QByteArray("* LIST () \"/\" inbox\r\n"
                                             "* LIST () \"/\" Archiv/Sent\r\n"
                                             "* LIST () \"/\" \"Deleted Items\"\r\n"
                                             "* LIST () \"/\" Drafts\r\n"
                                             "* LIST (\\NonExistent) \"/\" Old\r\n"
                                             "* LIST () NIL Lists\r\n")
                               << "INBOX [/]; Archiv/Sent [/] aside; Deleted Items [/] aside; "
                                  "Drafts [/] aside; Old [/] noselect; Lists";
        // The reply is itself the tagged completion, with {tag} standing for the command's tag, so
        // no list comes about.
        QTest::newRow("refused") << QByteArray("IMAP4rev1") << "LIST \"\" \"*\""
                                 << QByteArray("{tag} NO Not now\r\n") << "refused";
    }
    void listFolders() {
        QFETCH(QByteArray, capabilities);
        QFETCH(QString, command);
        QFETCH(QByteArray, reply);
        QFETCH(QString, folders);
        ScriptedImapServer server;
        GreetAndLogIn(server, capabilities);
        // The command is full of characters special to regular expressions, such as * and the
        // brackets, hence the escape. The $ keeps the plain LIST from matching one with a RETURN
        // part.
        server.Expect("^a2 " + QRegularExpression::escape(command) + '$');
        Answer(server, reply);
        CImapSession session;
        QCOMPARE(Connect(session, server), 0);
        LogIn(session);
        QCOMPARE(Describe(QCoro::waitFor(session.ListFolders())), folders);
        QCOMPARE(server.Failure(), QString());
    }
};

QTEST_MAIN(TestImapFolders)
#include "test_imap_folders.moc"
