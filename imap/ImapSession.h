#pragma once

#include "imap/CheckResult.h"
#include "imap/ImapStatus.h"
#include "imap/MessageNumberSet.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSslCertificate>
#include <QString>

#include <optional>

class ImapCommand;
struct ImapResponseLine;

// Connection security of a configuration, as stored in its "Encryption" value.
enum class Encryption { Automatic = 0, ImplicitTls = 1, StartTls = 2, None = 3 };

// What a connection to `port` gets: Automatic is implicit TLS on port 993, STARTTLS elsewhere.
Encryption EffectiveEncryption(Encryption configured, quint16 port);

struct ConnectOptions {
    Encryption encryption = Encryption::Automatic;
    QString trustedCertificate; // SHA-256 fingerprint the user accepted, or empty
};

// Why the last operation of a session failed.
enum class SessionError {
    None,
    ConnectFailed,        // refused, unreachable, name not found, not an IMAP server
    Timeout,              // connect, greeting or reply time limit
    ConnectionLost,       // end of stream or socket error
    ServerBye,            // untagged BYE
    LineTooLong,          // a server line exceeded the cap
    TlsHandshake,         // TLS failed for a reason other than the certificate
    CertificateUntrusted, // verification failed and the fingerprint is not trusted
    NoEncryptionOffered,  // STARTTLS required but not announced, or refused
    LoginDisabled,        // LOGINDISABLED announced: no LOGIN is sent
    NotAuthenticated,     // a check asked for on a session that has not logged in
    LoginRejected,        // the server refused LOGIN (or it could not be sent)
};

// The certificate that failed verification, for the user to inspect and trust.
struct CertificateFailure {
    QSslCertificate certificate;
    QString fingerprint; // SHA-256 of the DER encoding, 64 lower-case hex digits
    QString reason;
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

    // SELECT the first time, NOOP afterwards, then the three searches.
    QCoro::Task<CheckResult> CheckMailbox(QString mailbox);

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
    // The [UIDNEXT n] and [UIDVALIDITY n] codes of the last SELECT reply.
    std::optional<quint32> UidNext() const;
    std::optional<quint32> UidValidity() const;

    // Certificate authorities every session trusts besides the system's store. Sessions also
    // trust those in the PEM file named by the environment variable KERBO_EXTRA_CA_FILE.
    static void AddTrustedCa(const QList<QSslCertificate>& certificates);

signals:
    // The connection ended (end of stream, BYE, socket error, time-out). Emitted once per
    // connection, from the event loop after the call that noticed the end has returned.
    void disconnected();

private:
    struct Impl;

    QCoro::Task<bool> Handshake(bool startTls);
    QCoro::Task<bool> Select(QString mailbox);
    QCoro::Task<bool> Noop();
    QCoro::Task<CheckResult> UpdateMailboxState();
    // The command exchange: tag, send (literals as the server allows), collect the reply into
    // the reply lines and read its status. False when the connection ended on the way.
    QCoro::Task<bool> SendCommand(ImapCommand command);
    // Waits for the go-ahead of a synchronising literal: true when it came, false when the
    // command's completion came instead, nothing when the connection ended.
    QCoro::Task<std::optional<bool>> AwaitGoAhead(QByteArray tag);
    QCoro::Task<bool> ReadReply(QList<ImapResponseLine>& lines, QByteArray tag);
    // The next response; a deadline that passes first ends the connection with `timeoutText`.
    QCoro::Task<std::optional<ImapResponseLine>> ReadResponse(QDeadlineTimer deadline,
                                                              QString timeoutText);
    void ParseStatus();
    void HandleResponse(const ImapResponseLine& response);
    void NoteLoss();

    Impl* d;
};
