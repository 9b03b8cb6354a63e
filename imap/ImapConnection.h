#pragma once

#include "imap/ImapLineReader.h"
#include "imap/ImapSession.h"
#include "imap/ProtocolLog.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QObject>
#include <QSslSocket>
#include <QTimer>

#include <coroutine>
#include <optional>
#include <utility>

// The transport of a session: the socket, TLS, and the reader that cuts what arrives into
// responses. Every wait is a coroutine suspension with a deadline that resumes from the event
// loop, never from inside a socket signal, so whoever is resumed may close or delete freely.
// One coroutine at a time waits on a connection; the session sees to that.
class ImapConnection : public QObject {
    Q_OBJECT
public:
    explicit ImapConnection(QObject* parent = nullptr);
    ~ImapConnection() override;

    // Connects within the connect limit, and with implicit TLS also completes the handshake.
    // A certificate that fails verification is accepted only when its SHA-256 fingerprint is
    // `trustedFingerprint`.
    QCoro::Task<bool> Open(QString host, quint16 port, bool implicitTls,
                           QString trustedFingerprint);
    // Upgrades an open plain connection, after the server agreed to STARTTLS.
    QCoro::Task<bool> StartTls();
    // Whether NextResponse hands out keep-alives ("* OK text" without a response code) or
    // drops them: dropped, those that come while it waits are read without resuming it.
    enum class KeepAlives { Return, Skip };
    // The next response, or nothing when the connection ends, a response exceeds the cap (the
    // connection is then closed and Error() says why), the deadline passes first or Interrupt
    // is called (in both cases the connection stays open: whether that is a fault is for the
    // caller to say).
    QCoro::Task<std::optional<ImapResponseLine>>
    NextResponse(QDeadlineTimer deadline, KeepAlives keepAlives = KeepAlives::Return);
    // Ends the NextResponse that waits now, as if its deadline had passed.
    void Interrupt();
    // Queues bytes for sending; false (and nothing sent) when the connection is closed.
    bool Send(QByteArrayView bytes);
    // Ends the connection, keeping the first reason given; `closed` follows from the event loop.
    void Close(SessionError error, const QString& text);
    // Ends it because the server took too long.
    void TimeOut(const QString& text);

    // The name the protocol log gives this connection's lines (the host's when none is given).
    void SetLogName(const QString& name) { m_log.SetName(name); }

    bool IsOpen() const { return m_open; }
    bool IsEncrypted() const { return m_socket->isEncrypted(); }
    // Bytes received that no response handed out so far contains.
    qsizetype PendingBytes() const;
    // Bytes received over the connection (after decryption).
    quint64 BytesReceived() const { return m_bytesReceived; }
    SessionError Error() const { return m_error; }
    QString ErrorText() const { return m_errorText; }
    int SocketErrorCode() const { return m_socketErrorCode; }
    const CertificateFailure& LastCertificateFailure() const { return m_certificateFailure; }

signals:
    void closed();

private:
    struct WaitForActivity {
        ImapConnection* connection;
        QDeadlineTimer deadline;
        bool skipKeepAlives = false;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) {
            connection->Suspend(waiting, deadline, skipKeepAlives);
        }
        void await_resume() const noexcept {}
    };

    QCoro::Task<bool> WaitForEncryption();
    void Suspend(std::coroutine_handle<> waiting, QDeadlineTimer deadline, bool skipKeepAlives);
    void OnReadyRead();
    void Wake();
    void Resume();
    bool Drain(); // false when nothing had arrived
    ImapLineReader::Result NextFromReader(ImapResponseLine& response, bool skipKeepAlives);
    void OnSocketError(QAbstractSocket::SocketError error);
    void EndAfterReading(SessionError error, const QString& text);
    void EndNow();
    void OnSslErrors(const QList<QSslError>& errors);
    void UseExtraCaCertificates();

    QSslSocket* m_socket;
    QTimer m_deadlineTimer;
    ImapLineReader m_reader;
    std::coroutine_handle<> m_waiting;
    bool m_wakeQueued = false;
    bool m_waiterSkipsKeepAlives = false;
    bool m_interrupted = false;
    quint64 m_bytesReceived = 0;
    bool m_open = false;
    bool m_established = false; // the TCP connection was made
    // The peer has gone, but responses it sent before are still to be handed out: the end
    // is reported once they have been.
    std::optional<std::pair<SessionError, QString>> m_pendingEnd;
    QString m_host;
    quint16 m_port = 0;
    QString m_trustedFingerprint;
    bool m_trustedByFingerprint = false; // the certificate failed verification but is trusted
    SessionError m_error = SessionError::None;
    QString m_errorText;
    int m_socketErrorCode = 0;
    CertificateFailure m_certificateFailure;
    ProtocolLogStream m_log;
};
