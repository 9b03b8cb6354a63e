#pragma once

// What the session tests share: scripts for the scripted server that play the usual
// conversation, and readable forms of what a check returns.
#include "imap/ImapSession.h"
#include "tests/support/ScriptedImapServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class DovecotFixture;

using Replies = QList<QByteArray>; // the replies to the commands of one check (AnswerCheck)

extern const QByteArray greeting;
// The UID codes a SELECT reply gets where it brings none: new mail begins at UID 1, so that
// every unseen message the search reports is new.
extern const QByteArray uidCodes;

// Plays `reply` to the last command received. "\x01" marks a pause; a reply that does not
// bring its own completion gets "{tag} OK done".
void Answer(ScriptedImapServer& server, QByteArray reply);
void Greet(ScriptedImapServer& server, const QByteArray& capabilities = "IMAP4rev1");
// Greets, and accepts LOGIN with a reply that lists the capabilities again.
void GreetAndLogIn(ScriptedImapServer& server, const QByteArray& capabilities = "IMAP4rev1");

// How a check opens: SELECT the first time, NOOP afterwards.
enum class Opening { Select, Noop };

// Answers the commands of one check with `replies`: SELECT or NOOP, the search for new mail,
// "SEARCH Deleted" and "SEARCH UNSEEN". A fifth reply answers a FETCH of UIDs, expected right
// after the search for new mail. A SELECT reply without UIDNEXT gets uidCodes in front.
void AnswerCheck(ScriptedImapServer& server, Opening opening, const Replies& replies);

QString Describe(const CheckResult& r);
QString Elements(const MessageNumberSet& set); // "0 1 1": the elements in order

ConnectOptions Plain();
int Connect(CImapSession& session, const ScriptedImapServer& server,
            ConnectOptions options = Plain());
void LogIn(CImapSession& session, const QString& user = "joe", const QString& password = "secret");
CheckResult Check(CImapSession& session, const QString& mailbox = "INBOX");

// A session connected to the private Dovecot over STARTTLS and logged in as `user`; null, with
// a warning saying why, when that failed.
std::unique_ptr<CImapSession> DovecotSession(const DovecotFixture& dovecot, const QString& user,
                                             const QString& password = "secret");
