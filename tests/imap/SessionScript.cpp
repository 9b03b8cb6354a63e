/*
 * Plays the server's side of a session as a script and runs the client's side to its end, so that
 * tests read as a plain sequence. The script helpers pair each command expected with its reply, in
 * the order the client sends them: greeting and capabilities, login, then the commands of a check.
 * The client helpers wait for the session's coroutines with QCoro::waitFor, which runs an event
 * loop meanwhile. The rest turns results into text to compare and opens a session on a real
 * Dovecot.
 */
#include "tests/imap/SessionScript.h"

#include "imap/ImapLimits.h"

#include "tests/support/DovecotFixture.h"

#include <QCoroTask>
#include <QDebug>

const QByteArray greeting = "* OK IMAP4rev1 ready\r\n";

void Answer(ScriptedImapServer& server, QByteArray reply) {
    // A completion counts only at the start of a line. "* SEARCH 3\r\n" has none and gets one, so
    // a reply must end its own last line.
    if (!reply.startsWith("{tag} ") && !reply.contains("\n{tag} "))
        reply += "{tag} OK done\r\n";
    QList<qsizetype> cuts;
    QByteArray bytes;
    for (char c : reply) {
        // Cuts are offsets into the bytes without the marks: "ab\x01cd" sends "abcd" with a cut at
        // 2.
        if (c == '\x01')
            cuts.append(bytes.size());
        else
            bytes.append(c);
    }
    server.SendSplit(bytes, cuts);
}

void Greet(ScriptedImapServer& server, const QByteArray& capabilities) {
    server.Send(greeting).Expect("^a0 CAPABILITY$");
    Answer(server, "* CAPABILITY " + capabilities + "\r\n");
}

void GreetAndLogIn(ScriptedImapServer& server, const QByteArray& capabilities) {
    Greet(server, capabilities);
    server.Expect("^a1 LOGIN ");
    Answer(server, "{tag} OK [CAPABILITY " + capabilities + "] Logged in\r\n");
}

const QByteArray uidCodes =
    "* OK [UIDVALIDITY 7] UIDs valid\r\n* OK [UIDNEXT 1] Predicted next UID\r\n";

// Replies left out at the end of the list are read as empty, so those commands get a bare OK. Tags
// match any number, as a check may come at any point of a session.
void AnswerCheck(ScriptedImapServer& server, Opening opening, const Replies& replies) {
    QByteArray openingReply = replies.value(0);
    if (opening == Opening::Select && !openingReply.contains("UIDNEXT"))
        openingReply.prepend(uidCodes);
    server.Expect(opening == Opening::Select ? "^a\\d+ SELECT " : "^a\\d+ NOOP$");
    Answer(server, openingReply);
    server.Expect("^a\\d+ SEARCH UNSEEN UID \\d+:\\*$");
    Answer(server, replies.value(1));
    // The fifth reply is played third: the order is 0, 1, 4, 2, 3.
    if (replies.size() > 4) {
        server.Expect("^a\\d+ FETCH [\\d,:]+ \\(UID\\)$");
        Answer(server, replies.value(4));
    }
    server.Expect("^a\\d+ SEARCH Deleted$");
    Answer(server, replies.value(2));
    server.Expect("^a\\d+ SEARCH UNSEEN$");
    Answer(server, replies.value(3));
}

QString Describe(const CheckResult& r) {
    // After a disconnect only the total is shown, so tests compare none of the other counts.
    if (r.Disconnected)
        return QStringLiteral("disconnected, total %1").arg(r.TotalCount);
    return QStringLiteral("new mail %1, deleted %2, total %3, new %4, unseen %5")
        .arg(r.NewMail)
        .arg(r.DeletedCount)
        .arg(r.TotalCount)
        .arg(r.NewCount)
        .arg(r.UnseenCount);
}

QString Elements(const MessageNumberSet& set) {
    QStringList elements;
    for (qsizetype i = 0; i < set.GetSize(); ++i)
        elements.append(QString::number(set.GetAt(i)));
    return elements.join(' ');
}

void UseShortTimeLimits() {
    using namespace std::chrono_literals;
    // Limits not named here keep their defaults. They are set for the whole process, not for one
    // session.
    ImapLimits limits;
    limits.connect = limits.greeting = limits.reply = limits.tlsHandshake = 5s;
    ImapLimits::Set(limits);
}

ConnectOptions Plain() {
    return {Encryption::None, {}};
}

int Connect(CImapSession& session, const ScriptedImapServer& server, ConnectOptions options) {
    return QCoro::waitFor(session.Connect(QStringLiteral("127.0.0.1"), server.Port(), options));
}

// Returns nothing: whether the login worked is read from the session's status.
void LogIn(CImapSession& session, const QString& user, const QString& password) {
    QCoro::waitFor(session.Login(user, password));
}

CheckResult Check(CImapSession& session, const QString& mailbox) {
    return QCoro::waitFor(session.CheckMailbox(mailbox));
}

std::unique_ptr<CImapSession> DovecotSession(const DovecotFixture& dovecot, const QString& user,
                                             const QString& password) {
    auto session = std::make_unique<CImapSession>();
    // Connect reports success as 0, whereas the login below is judged by GetStatus().
    if (QCoro::waitFor(
            session->Connect("127.0.0.1", dovecot.ImapPort(), {Encryption::StartTls, {}})) != 0) {
        qWarning() << "connect:" << session->LastErrorText();
        return nullptr;
    }
    QCoro::waitFor(session->Login(user, password));
    if (session->GetStatus() != StatusOk) {
        qWarning() << "login:" << session->LastErrorText();
        return nullptr;
    }
    return session;
}
