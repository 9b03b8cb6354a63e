#pragma once

// What the scripted servers play to Kerbo's sessions: greeting, login and mailbox checks as a
// real server would answer them, for the tests of sessions, slots and the main window.

#include "tests/support/ScriptedImapServer.h"

#include <QTcpServer>
#include <chrono>

// A port on 127.0.0.1 where nothing listens.
inline quint16 RefusingPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Fails the test with the server's account of where the client left its script.
#define VERIFY_SCRIPT(server)                                                                      \
    QVERIFY2(ScriptFailure(server).isEmpty(), qPrintable(ScriptFailure(server)))

// Empty when the server's script was played to its end without a mismatch.
inline QString ScriptFailure(const ScriptedImapServer& server) {
    return server.Failure().isEmpty() && !server.Finished()
               ? QStringLiteral("script not played to its end")
               : server.Failure();
}

// What a mailbox check finds: EXISTS (-1: the reply has none) and the three searches; `fresh`
// answers the search for new mail, that is unseen messages at or above the UID baseline.
struct MailboxState {
    MailboxState(int exists = -1, const QByteArray& fresh = {}, const QByteArray& deleted = {},
                 const QByteArray& unseen = {})
        : exists(exists), fresh(fresh), deleted(deleted), unseen(unseen) {}
    int exists = -1;
    QByteArray fresh;
    QByteArray deleted;
    QByteArray unseen;
};

namespace Dialogue {

inline void Greet(ScriptedImapServer& server, const QByteArray& capabilities = "IMAP4rev1") {
    server.setProperty("capabilities", capabilities);
    server.setProperty("explicitUidRange", false);
    server.Send("* OK IMAP4rev1 test server ready\r\n")
        .Expect(QStringLiteral("^a\\d+ CAPABILITY$"))
        .Send("* CAPABILITY " + capabilities + "\r\n{tag} OK CAPABILITY completed\r\n");
}

// An accepted LOGIN lists the capabilities again, as the greeting had them.
inline void Login(ScriptedImapServer& server, bool accepted = true) {
    const QByteArray capabilities = server.property("capabilities").toByteArray();
    server.Expect(QStringLiteral("^a\\d+ LOGIN "))
        .Send(accepted ? "{tag} OK [CAPABILITY " + capabilities + "] LOGIN completed\r\n"
                       : "{tag} NO [AUTHENTICATIONFAILED] Authentication failed.\r\n");
}

inline QByteArray SearchReply(const QByteArray& numbers) {
    return "* SEARCH" + (numbers.isEmpty() ? QByteArray() : " " + numbers) +
           "\r\n{tag} OK SEARCH completed (0.001 + 0.000 secs).\r\n";
}

// The client reads the UIDs of the new messages when a check finds mail arriving, as a
// configuration does that announces by its message window or a notification: Check plays that
// FETCH too, with each message's number as its UID.
inline void ReadsArrivedUids(ScriptedImapServer& server) {
    server.setProperty("arrivedUids", true);
}

// SELECT on the first check of a connection, NOOP on every later one, then the searches;
// the first reply comes after the pause. SELECT reports UIDNEXT 1, so every unseen message the
// search for new mail finds is new; a NOOP whose EXISTS grew is followed by the FETCH of the
// last message's UID, which the session asks to keep its UIDNEXT current. Where that message
// is unseen and `fresh` leaves it out, the session takes "1:*" for broken and asks again with
// the largest UID, once for the connection: the server answers `fresh` again. Where the search
// finds a number it did not find before on the connection, mail arrived: see ReadsArrivedUids.
inline void Check(ScriptedImapServer& server, bool first, const MailboxState& state,
                  std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    server.Expect(first ? QStringLiteral("^a\\d+ SELECT ") : QStringLiteral("^a\\d+ NOOP$"));
    if (pause.count() > 0)
        server.Pause(pause);
    QByteArray reply;
    if (first)
        reply += "* OK [UIDVALIDITY 7] UIDs valid\r\n* OK [UIDNEXT 1] Predicted next UID\r\n";
    if (state.exists >= 0)
        reply += "* " + QByteArray::number(state.exists) + " EXISTS\r\n";
    server.Send(reply + "{tag} OK completed\r\n");
    const int known = server.property("exists").isValid() ? server.property("exists").toInt() : -1;
    const bool grew = !first && known >= 0 && state.exists > known;
    if (first || state.exists >= 0)
        server.setProperty("exists", state.exists);
    const bool explicitRange = server.property("explicitUidRange").toBool();
    const QString upper = explicitRange ? QStringLiteral("4294967295") : QStringLiteral("\\*");
    server.Expect(QStringLiteral("^a\\d+ SEARCH UNSEEN UID 1:") + upper + QLatin1Char('$'))
        .Send(SearchReply(state.fresh));
    if (grew) {
        const QByteArray last = QByteArray::number(state.exists);
        server
            .Expect(QStringLiteral("^a\\d+ FETCH ") + QString::fromLatin1(last) +
                    QStringLiteral(" \\(UID\\)$"))
            .Send("* " + last + " FETCH (UID " + last + ")\r\n{tag} OK FETCH completed\r\n");
    }
    server.Expect(QStringLiteral("^a\\d+ SEARCH Deleted$")).Send(SearchReply(state.deleted));
    server.Expect(QStringLiteral("^a\\d+ SEARCH UNSEEN$")).Send(SearchReply(state.unseen));
    const auto has = [](const QByteArray& numbers, int n) {
        return numbers.split(' ').contains(QByteArray::number(n));
    };
    if (grew && !explicitRange && has(state.unseen, state.exists) &&
        !has(state.fresh, state.exists)) {
        server.setProperty("explicitUidRange", true);
        server.Expect(QStringLiteral("^a\\d+ SEARCH UNSEEN UID 1:4294967295$"))
            .Send(SearchReply(state.fresh));
    }
    QStringList reported = server.property("reported").toStringList();
    bool arrived = false;
    for (const QByteArray& number : state.fresh.split(' ')) {
        if (number.isEmpty() || reported.contains(QString::fromLatin1(number)))
            continue;
        reported << QString::fromLatin1(number);
        arrived = true;
    }
    server.setProperty("reported", reported);
    if (!arrived || !server.property("arrivedUids").toBool())
        return;
    QByteArray uids;
    for (const QByteArray& number : state.fresh.split(' '))
        uids += "* " + number + " FETCH (UID " + number + ")\r\n";
    server.Expect(QStringLiteral("^a\\d+ FETCH [\\d,:]+ \\(UID\\)$"))
        .Send(uids + "{tag} OK FETCH completed\r\n");
}

// A connection that logs in and has its first check.
inline void Session(ScriptedImapServer& server, const MailboxState& first) {
    Greet(server);
    Login(server);
    Check(server, true, first);
}

// The session's IDLE: accepted, and after the pause (if any) the server's untagged report,
// then DONE and its completion.
inline void Idle(ScriptedImapServer& server, const QByteArray& report = {},
                 std::chrono::milliseconds pause = std::chrono::milliseconds(0)) {
    server.Expect(QStringLiteral("^a\\d+ IDLE$")).Send("+ idling\r\n");
    if (report.isEmpty())
        return;
    if (pause.count() > 0)
        server.Pause(pause);
    server.Send(report).Expect(QStringLiteral("^DONE$")).Send("{tag} OK Idle completed.\r\n");
}

// A connection to a server with IDLE that logs in and has its first check.
inline void IdleSession(ScriptedImapServer& server, const MailboxState& first) {
    Greet(server, "IMAP4rev1 IDLE");
    Login(server);
    Check(server, true, first);
}

} // namespace Dialogue
