#pragma once

#include "imap/CheckResult.h"
#include "imap/MessageNumberSet.h"

#include <QCoroTask>
#include <QObject>
#include <QSslCertificate>
#include <QString>

// Status of a tagged completion.
enum ImapStatus { StatusOk = 0, StatusBad = 1, StatusNo = 2, StatusBye = 3, StatusOther = 4 };

// Connection security of a configuration, as stored in its "Encryption" value.
enum class Encryption { Automatic = 0, ImplicitTls = 1, StartTls = 2, None = 3 };

struct ConnectOptions {
    Encryption encryption = Encryption::Automatic;
    QString trustedCertificate; // SHA-256 fingerprint the user accepted, or empty
};

// Why the last operation of a session failed.
enum class SessionError {
    None,
    ConnectFailed,        // refused, unreachable, name not found
    Timeout,              // connect, greeting or reply time limit
    ConnectionLost,       // end of stream or socket error
    ServerBye,            // untagged BYE
    LineTooLong,          // a server line exceeded the cap
    TlsHandshake,         // TLS failed for a reason other than the certificate
    CertificateUntrusted, // verification failed and the fingerprint is not trusted
    NoEncryptionOffered,  // STARTTLS required but not announced
    LoginDisabled,        // LOGINDISABLED announced: no LOGIN is sent
    NotAuthenticated,     // a check asked for on a session that has not logged in
};

// The certificate that failed verification, for the user to inspect and trust.
struct CertificateFailure {
    QSslCertificate certificate;
    QString fingerprint; // SHA-256 of the DER encoding, 64 lower-case hex digits
    QString reason;
};

// One IMAP4 conversation with one server for one configuration. Every operation is a
// coroutine: it waits on the socket without blocking the thread.
class CImapSession : public QObject {
    Q_OBJECT
public:
    explicit CImapSession(QObject* parent = nullptr);
    ~CImapSession() override;

    // 0 when connected (and, as configured, encrypted) and the greeting was read; -1 otherwise.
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
    SessionError LastError() const;
    QString LastErrorText() const; // a short sentence for the user
    const CertificateFailure& LastCertificateFailure() const;
    // The last socket error in the code table of ReportSocketError (0 when none).
    int LastSocketErrorCode() const;

signals:
    // The connection ended (end of stream, BYE, socket error, time-out).
    void disconnected();

private:
    struct Impl;
    Impl* d;
};
