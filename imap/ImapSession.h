#pragma once

#include "imap/CheckResult.h"
#include "imap/ConnectionSecurity.h"
#include "imap/ImapStatus.h"
#include "imap/MailHeaders.h"
#include "imap/MessageNumberSet.h"
#include "imap/MessageUids.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <optional>

class ImapCommand;
struct ImapFetchData;
struct ImapResponseCode;
struct ImapResponseLine;

// What a connection to `port` gets: Automatic is implicit TLS on port 993, STARTTLS elsewhere.
Encryption EffectiveEncryption(Encryption configured, quint16 port);

struct ConnectOptions {
    Encryption encryption = Encryption::Automatic;
    QString trustedCertificate; // SHA-256 fingerprint the user accepted, or empty
};

// The newest of the new messages not acknowledged, as FetchNewestHeaders read them.
struct NewestHeaders {
    QList<MessageSummary> messages; // newest first; those whose fields did not come are left out
    int moreCount = 0;              // the new messages not acknowledged beyond those listed
};

// One folder of the account, as LIST tells it.
struct ImapFolder {
    QString name;           // decoded from modified UTF-7, its hierarchy delimiters included
    QChar delimiter;        // the hierarchy delimiter; null where the name space is flat
    bool selectable = true; // false for a level of the hierarchy that holds no mail itself
    // Junk, Trash, Sent or Drafts: as the server marks them (SPECIAL-USE), or, where it marks
    // no folder so, as their usual names say.
    bool setAside = false;
    std::optional<quint32> messages; // where the server offers LIST-STATUS
    std::optional<quint32> unseen;
};

// What the server told of a watched folder (see WatchFolders).
struct FolderStatus {
    QString name;         // as WatchFolders named it
    bool missing = false; // the server says there is no such folder (any more)
    // The items it told, the latest of each; those it did not tell are unset.
    std::optional<quint32> messages;
    std::optional<quint32> uidNext;
    std::optional<quint32> uidValidity;
    std::optional<quint32> unseen;
};

// How setting \Seen on messages ended.
enum class MarkSeenOutcome {
    Stored,
    NotSelected,        // not logged in, or that mailbox is not the one selected
    UidValidityChanged, // the UIDs name other messages now: nothing was sent
    Refused,            // the server answered NO or BAD
    Disconnected,
};

// Why the last operation of a session failed.
enum class SessionError {
    None,
    ConnectFailed,        // refused, unreachable, name not found, not an IMAP server
    Timeout,              // connect, greeting or reply time limit
    ConnectionLost,       // end of stream or socket error
    ServerBye,            // untagged BYE
    LineTooLong,          // a server line exceeded the cap
    ReplyTooLarge,        // the lines a reply keeps exceeded the cap
    UnknownEncryption,    // the encryption asked for is none of the known ones
    TlsHandshake,         // TLS failed for a reason other than the certificate
    CertificateUntrusted, // verification failed and the fingerprint is not trusted
    NoEncryptionOffered,  // STARTTLS required but not announced, or refused
    LoginDisabled,        // LOGINDISABLED announced: no LOGIN is sent
    NotAuthenticated,     // a check asked for on a session that has not logged in
    LoginRejected,        // the server refused LOGIN (or it could not be sent)
    TokenNeedsEncryption, // an access token is only sent over TLS
    NoTokenMechanism,     // the server announces neither OAUTHBEARER nor XOAUTH2
    TokenRejected,        // the server refused the access token
};

// The SASL mechanism that carries an OAuth 2.0 access token. Automatic takes OAUTHBEARER
// where the server announces it, else XOAUTH2.
enum class TokenMechanism { Automatic, OAuthBearer, XOAuth2 };

// How an Idle call ended.
enum class IdleOutcome {
    MailboxChanged, // EXISTS, EXPUNGE, RECENT, FETCH or news of a watched folder: check them
    Stopped,        // StopIdle, or another call of this session asked for its turn
    Renew,          // renewAfter passed, or the server ended the IDLE: call Idle again
    Disconnected,   // the connection ended; DONE not answered within the reply limit included
    Unavailable,    // not logged in, no mailbox selected, IDLE not announced or refused
};

// One IMAP4 conversation with one server for one configuration. Every operation is a
// coroutine: it waits on the socket without blocking the thread, and every wait has a time
// limit (ImapLimits). Calls made while another runs wait for it and then run in turn.
// A session must not be deleted while one of its calls runs; after disconnected() it may be.
//
// Commands take the tags a0, a1, ... from one counter that starts at 0 with each Connect.
// Connect itself asks CAPABILITY (and with STARTTLS: CAPABILITY, STARTTLS, CAPABILITY), so
// with STARTTLS the conversation reads a0 CAPABILITY, a1 STARTTLS, a2 CAPABILITY, a3 LOGIN,
// a4 SELECT, a5-a7 SEARCH, a8 NOOP, ...; without it a0 CAPABILITY, a1 LOGIN, a2 SELECT, ...
// A server whose LOGIN reply does not list its capabilities is asked CAPABILITY once more
// right after LOGIN, since many announce their extensions only then.
//
// New mail is told by UID, not by the \Recent flag, which another client may have taken: the
// messages that are unseen and whose UID is at least the baseline, fixed when the mailbox is
// selected (see SetUidBaseline). A number reported once is not reported as an arrival again
// on the same connection, even after its message was read and marked unread.
//
// Further folders are watched on the same connection without being selected: where the server
// announces NOTIFY, one NOTIFY SET asks for the selected mailbox's events and for STATUS news of
// the others (new and expunged messages, flag changes, and their creation and deletion), and a
// check asks STATUS only of a folder whose news lacked the unseen count or that NOTIFY does not
// tell of; elsewhere each check asks STATUS of every one of them, all in the check's first
// write. A folder whose STATUS is refused is missing.
//
// Where the server announces ESEARCH, the deleted and unseen counts are asked for as counts;
// where it announces CONDSTORE and nothing was reported changed since the last check (no new
// EXISTS, no EXPUNGE, no FETCH, the same HIGHESTMODSEQ), a check sends NOOP alone and the last
// counts stand.
class CImapSession : public QObject {
    Q_OBJECT
public:
    explicit CImapSession(QObject* parent = nullptr);
    ~CImapSession() override;

    // 0 when connected (and, as configured, encrypted) and the greeting was read; -1 otherwise,
    // with LastError saying why. Connecting again starts a new conversation.
    QCoro::Task<int> Connect(QString server, quint16 port, ConnectOptions options = {});
    // Sends LOGIN; the outcome is read with GetStatus afterwards (0 success).
    QCoro::Task<void> Login(QString user, QString password);
    int GetStatus() const;
    // Signs in with an OAuth 2.0 access token through AUTHENTICATE (with SASL-IR where
    // announced); sends nothing unless the connection is encrypted. The outcome is read with
    // GetStatus as after Login; a refusal is TokenRejected with the server's own error text.
    QCoro::Task<void> AuthenticateWithToken(QString user, QString accessToken,
                                            TokenMechanism mechanism = TokenMechanism::Automatic);

    // SELECT the first time, NOOP afterwards, then the three searches: "SEARCH UNSEEN UID
    // <baseline>:*" for new mail, then the deleted and the unseen messages. The unseen messages
    // the plain search lists are held against it: where a UID learnt in the check (the last
    // message's after arrivals, or the newest unseen one's where the SELECT showed mail arrived
    // since the recorded UID values) shows the newest unseen message new and the search left it
    // out, the server's "n:*" is taken for broken, and the search is asked again with the
    // largest UID, 4294967295, in place of "*", as it is on that connection from then on. Where
    // ESEARCH responses name their search, the two counts go out together and their replies are
    // read in order. Each search waits for the reply before it, which may bring mail it must see.
    // Only numbers within 1..EXISTS count. A FETCH of UIDs follows the first search where messages
    // arrived, and where the search names a number not known to lie above the baseline (a UID range
    // n:* always holds the last message, even one below n, and a careless server lists others): the
    // lowest such number first, then, only if that one is below, halving the rest.
    QCoro::Task<CheckResult> CheckMailbox(QString mailbox);

    // The folders to watch besides the one the checks select, by the names the user gave; their
    // STATUS or NOTIFY commands go out with the next check. Without any, nothing is sent.
    void WatchFolders(const QStringList& folders);
    // What the server told of the watched folders since the last call: one entry per folder it
    // told of, in the order of WatchFolders, its items merged. A check returns once the replies
    // to its STATUS and NOTIFY commands are in.
    QList<FolderStatus> TakeFolderStatuses();
    // Whether NOTIFY tells the watched folders' news on this connection.
    bool NotifiesFolders() const;

    // The account's folders: LIST "" "*", asking for SPECIAL-USE and STATUS (MESSAGES UNSEEN)
    // where the server announces them. A name that does not decode is left out, since it could
    // not be named back to the server. Nothing when the connection ended or LIST was refused.
    QCoro::Task<std::optional<QList<ImapFolder>>> ListFolders();

    // The From and Subject fields of the newest `count` new messages not acknowledged, read
    // with a peek that leaves them unseen: "FETCH <numbers> (UID BODY.PEEK[HEADER.FIELDS (FROM
    // SUBJECT)])". The numbers are those of the last check, which the server may not change
    // while it answers a FETCH. Nothing is sent when no such message exists. A literal longer
    // than ImapLimits::maxLiteralKept is dropped, and the fields kept stop at maxHeaderBytes.
    QCoro::Task<NewestHeaders> FetchNewestHeaders(int count);

    // The UIDs of the new messages not acknowledged, as the last check found them: "FETCH
    // <numbers> (UID)", which leaves them unseen. Nothing is sent when there is none; nothing
    // comes back when the connection ended. A message whose UID the server does not tell is
    // left out.
    QCoro::Task<std::optional<MessageUids>> FetchPendingUids();
    // Sets \Seen on exactly these messages of the mailbox, in one "UID STORE <uids>
    // +FLAGS.SILENT (\Seen)", where the mailbox is the one selected and its UIDVALIDITY is
    // still theirs; otherwise nothing is sent. A refusal's text is kept in `serverText`.
    QCoro::Task<MarkSeenOutcome> MarkSeen(QString mailbox, MessageUids messages,
                                          QString* serverText = nullptr);
    // For a connection of its own, which watches nothing: selects the mailbox, then sets \Seen
    // as MarkSeen does, where the mailbox still has the messages' UIDVALIDITY. A refused SELECT
    // is Refused, its text kept in `serverText`.
    QCoro::Task<MarkSeenOutcome> SelectAndMarkSeen(QString mailbox, MessageUids messages,
                                                   QString* serverText = nullptr);
    // Which of these messages of the mailbox are still unseen: "UID SEARCH UNSEEN UID <uids>",
    // which changes nothing. Nothing comes back where the mailbox is not the one selected, its
    // UIDVALIDITY is no longer theirs, the server refused or the connection ended.
    QCoro::Task<std::optional<QList<quint32>>> UnseenAmong(QString mailbox, MessageUids messages);

    // The UID values recorded for this configuration at its last check, in an earlier run or on
    // an earlier connection (0, 0: nothing recorded). The next SELECT fixes the baseline from
    // them: the recorded UIDNEXT when the recorded UIDVALIDITY is the mailbox's, or the mailbox
    // was recorded empty (UIDNEXT 1), else the mailbox's own UIDNEXT, so that mail already there
    // is not new. It stays fixed for the
    // connection. Without a call, a session that connects again goes on from the values it had.
    void SetUidBaseline(quint32 uidValidity, quint32 uidNext);
    // The baseline the last SELECT fixed (0 before), raised to UidNext where an EXISTS went
    // down without EXPUNGEs.
    quint32 UidBaseline() const;
    // The selected mailbox's UIDVALIDITY and UIDNEXT as of the last check, for the caller to
    // record; 0 when not known (the caller then keeps what it had recorded). The UIDVALIDITY of
    // a mailbox that was empty at the SELECT is not known once mail arrived, where the server
    // lacks UIDPLUS: such a server may give the mailbox another one from then on. UIDNEXT is the
    // larger of what the server reported ([UIDNEXT] codes) and the highest UID seen + 1: after
    // messages arrive, a check asks the UID of the last one.
    quint32 UidValidity() const;
    quint32 UidNext() const;

    // Logged in, and IDLE is among the capabilities the server announced after login.
    bool SupportsIdle() const;
    // Waits in IDLE (RFC 2177) on the selected mailbox until the server reports mailbox data,
    // StopIdle is called or `renewAfter` passes; then sends DONE and reads the completion,
    // which must come within the reply limit. After mailbox data the DONE waits for the next
    // call instead and goes out in one write with its first commands, whose replies follow the
    // completion's. EXISTS and EXPUNGE seen meanwhile count for the next check as if its NOOP
    // had brought them. Any other call of the session ends a running
    // or waiting Idle first, so callers need not stop it themselves. Before deleting the
    // session, end a waiting Idle (Disconnect, or StopIdle) and let it return.
    QCoro::Task<IdleOutcome> Idle(std::chrono::milliseconds renewAfter);
    // Ends the Idle calls made so far: a running one sends DONE and returns Stopped.
    void StopIdle();
    // Closes the connection at once, without a word to the server; a call that waits returns
    // as disconnected.
    void Disconnect();
    // Ends the conversation: LOGOUT in its turn, its reply read as any other's, then the
    // connection closes. Nothing is sent where the session is not connected.
    QCoro::Task<void> Logout();

    // The configuration's name, which the protocol log and the diagnostics give what this
    // session does (the server's name where none is given).
    void SetLogName(const QString& name);

    // Whether checks use ESEARCH and CONDSTORE where the server offers them (the default);
    // without, they send the plain commands.
    void SetUseExtensions(bool use);
    // Bytes received from servers over the session's life, after decryption.
    quint64 BytesReceived() const;

    MessageNumberSet& GetNewMessages();
    MessageNumberSet& GetAcknowledgedMessages();
    int AcknowledgeMessages(const MessageNumberSet& set);

    bool IsConnected() const;
    bool IsAuthenticated() const;
    bool IsEncrypted() const;
    SessionError LastError() const;
    QString LastErrorText() const; // a short sentence for the user
    const CertificateFailure& LastCertificateFailure() const;
    // The last socket error in the code table of ReportSocketError (0 when none).
    int LastSocketErrorCode() const;

    // What the server announced, upper case: after Connect, and as LOGIN's reply updated it.
    const QSet<QByteArray>& Capabilities() const;

    // Certificate authorities every session trusts besides the system's store. Sessions also
    // trust those in the PEM file named by the environment variable KERBO_EXTRA_CA_FILE.
    static void AddTrustedCa(const QList<QSslCertificate>& certificates);

signals:
    // The connection ended (end of stream, BYE, socket error, time-out). Emitted once per
    // connection, from the event loop after the call that noticed the end has returned.
    void disconnected();
    // The server accepted an IDLE: it now reports changes as they happen.
    void idleStarted();

private:
    struct Impl;

    QCoro::Task<bool> Handshake(bool startTls);
    QCoro::Task<bool> Select(QString mailbox);
    // MarkSeen's work, in the caller's turn.
    QCoro::Task<MarkSeenOutcome> StoreSeen(QString mailbox, MessageUids messages,
                                           QString* serverText);
    QCoro::Task<bool> FixUidBaseline();
    QCoro::Task<bool> Noop();
    // The searches of a check, sent with a NOOP (and the DONE of the IDLE that reported the
    // change) or after the NOOP or SELECT.
    QCoro::Task<CheckResult> UpdateMailboxState(bool withNoop);
    struct MailboxCounts {
        int deleted = 0;
        int unseen = 0;
        QList<unsigned> unseenNumbers; // ascending; only where the plain search lists them
    };
    // The replies to the count searches sent under these tags (with plain searches only the
    // deleted one; the unseen one is sent once it is in).
    QCoro::Task<std::optional<MailboxCounts>> ReadCounts(QList<QByteArray> tags, bool esearch);
    // The check's first part: SELECT or NOOP, the searches and the FETCHes of UIDs.
    QCoro::Task<CheckResult> CheckSelected(QString mailbox);
    // The STATUS and NOTIFY commands the watched folders need now, tagged, as one text for
    // the wire (ImapFolders.cpp); empty when none is needed or none is due. A follow-up asks
    // only what the replies to the check's first ones left to ask.
    QByteArray FolderRequests(bool followUp = false);
    // Reads on until the replies to the folders' commands are in; false when the connection
    // ended on the way.
    QCoro::Task<bool> AwaitFolderReplies();
    // Takes in a response that tells of a watched folder, or completes a command for them;
    // false for any other response.
    bool TakeFolderNews(const ImapResponseLine& response);
    // Takes the numbers the search for new mail found, once verified, into the new messages;
    // whether any arrived.
    QCoro::Task<std::optional<bool>> TakeNewMessages(QList<unsigned> found);
    QCoro::Task<std::optional<QList<unsigned>>> VerifiedNewNumbers(QList<unsigned> numbers);
    // Takes in the new messages the search for new mail missed, where a UID learnt in the check
    // shows the newest of the unseen ones (ascending) new; whether any arrived.
    QCoro::Task<std::optional<bool>> TakeMissedNewMessages(QList<unsigned> unseen);
    // Drops the numbers known to be below the baseline and returns those in doubt.
    QList<unsigned> InDoubt(QList<unsigned>& numbers) const;
    // Takes in where message `number` stands against the baseline (uid 0: not told, below).
    void LearnUid(unsigned number, quint32 uid);
    // The count the search tagged `tag` gives, from the reply lines, which hold no other plain
    // search's responses.
    int CountIn(const QByteArray& tag, bool esearch) const;
    // Asks the UIDs of the messages numbered; nothing when the connection ended.
    QCoro::Task<std::optional<QHash<unsigned, quint32>>> FetchUids(QList<unsigned> numbers);
    bool CanSkipSearches() const;
    // What the last reply says of the messages numbered, in their order.
    QList<MessageSummary> SummariesOf(const QList<unsigned>& numbers) const;
    QCoro::Task<IdleOutcome> RunIdle(std::chrono::milliseconds renewAfter, quint64 stops);
    QCoro::Task<IdleOutcome> AwaitMailboxData(QByteArray tag, std::chrono::milliseconds renewAfter,
                                              quint64 stops);
    // The command exchange: tag, send (literals as the server allows), collect the reply into
    // the reply lines and read its status. False when the connection ended on the way.
    QCoro::Task<bool> SendCommand(ImapCommand command);
    QCoro::Task<bool> SendWithLiterals(ImapCommand command);
    // Sends commands without literals in one write, without waiting for a reply, and returns
    // their tags (none when the connection is gone). The folders' commands a check has due go
    // out ahead of them (FolderRequests). Only commands whose arguments no reply
    // before them can change go together; their replies are read with AwaitReply, in order.
    QList<QByteArray> SendTogether(const QList<ImapCommand>& commands);
    // Collects the reply to the command tagged `tag` and reads its status, as SendCommand does;
    // the replies to the commands sent before it must have been read. The reply lines hold
    // those of every command sent together, since a server may answer or complete one before
    // the command ahead of it completes; each reply is held to the size cap on its own.
    QCoro::Task<bool> AwaitReply(QByteArray tag);
    // Sends the bytes, after the DONE of an IDLE left for the next command to end.
    bool Write(QByteArray bytes);
    // Reads the completion of an IDLE whose DONE went out with later commands. False when the
    // connection ended on the way.
    QCoro::Task<bool> FinishEndedIdle();
    // Waits for the go-ahead of a synchronising literal: true when it came, false when the
    // command's completion came instead, nothing when the connection ended.
    QCoro::Task<std::optional<bool>> AwaitGoAhead(QByteArray tag);
    QCoro::Task<bool> ReadReply(QByteArray tag);
    // Reads the reply to AUTHENTICATE; an error challenge is answered with `errorAnswer` and
    // its decoded text kept in `challenge`. False when the connection ended on the way.
    QCoro::Task<bool> ReadSaslReply(QByteArray tag, QByteArray errorAnswer, QByteArray* challenge);
    // After a successful login: asks CAPABILITY where the login reply did not list them.
    QCoro::Task<void> LearnCapabilitiesAfterLogin();
    // Empties the reply lines for the next reply.
    void StartReply();
    // Handles a response and keeps it with the reply lines when a check reads it again; a
    // reply that would keep more than the cap ends the connection.
    void TakeResponse(const ImapResponseLine& response);
    // The next response; a deadline that passes first ends the connection with `timeoutText`.
    QCoro::Task<std::optional<ImapResponseLine>> ReadResponse(QDeadlineTimer deadline,
                                                              QString timeoutText);
    void ParseStatus(); // of the command sent last
    void ParseStatusOf(const QByteArray& tag);
    void HandleResponse(const ImapResponseLine& response);
    void NoteLoss();

    Impl* d;
};
