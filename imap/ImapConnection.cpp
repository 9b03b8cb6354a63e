#include "imap/ImapConnection.h"

#include "imap/ImapLimits.h"
#include "imap/ImapLogging.h"
#include "imap/ImapResponse.h"
#include "imap/ImapTls.h"
#include "imap/SocketErrors.h"

#include <QSslCipher>
#include <QSslConfiguration>

namespace {

// Qt keeps at most this much of what the server sent and leaves the rest to TCP flow control,
// so a server that talks while nobody listens cannot fill the memory.
constexpr qint64 socketBufferSize = 1024 * 1024;

QString Reasons(const QList<QSslError>& errors) {
    QStringList texts;
    for (const QSslError& error : errors)
        texts.append(error.errorString());
    return texts.join(QStringLiteral("; "));
}

} // namespace

ImapConnection::ImapConnection(QObject* parent)
    : QObject(parent), m_socket(new QSslSocket(this)),
      m_reader(ImapLimits::Current().maxLineLength, ImapLimits::Current().maxLiteralKept) {
    m_socket->setReadBufferSize(socketBufferSize);
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &ImapConnection::Wake);
    connect(m_socket, &QSslSocket::readyRead, this, &ImapConnection::OnReadyRead);
    connect(m_socket, &QSslSocket::connected, this, [this] {
        m_established = true;
        Wake();
    });
    connect(m_socket, &QSslSocket::encrypted, this, &ImapConnection::Wake);
    connect(m_socket, &QSslSocket::errorOccurred, this, &ImapConnection::OnSocketError);
    connect(m_socket, &QSslSocket::sslErrors, this, &ImapConnection::OnSslErrors);
    connect(m_socket, &QSslSocket::disconnected, this,
            [this] { OnSocketError(QAbstractSocket::RemoteHostClosedError); });
}

ImapConnection::~ImapConnection() {
    m_socket->disconnect(this);
    m_socket->abort();
}

QCoro::Task<bool> ImapConnection::Open(QString host, quint16 port, bool implicitTls,
                                       QString trustedFingerprint) {
    m_host = host;
    m_port = port;
    m_trustedFingerprint = trustedFingerprint;
    UseExtraCaCertificates();
    m_open = true;
    if (m_log.Name().isEmpty())
        m_log.SetName(host);
    m_log.Note(QStringLiteral("connecting to %1 port %2%3")
                   .arg(host)
                   .arg(port)
                   .arg(implicitTls ? QStringLiteral(" with TLS") : QString()));
    if (implicitTls)
        m_socket->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);

    const QDeadlineTimer deadline(ImapLimits::Current().connect);
    while (m_open && m_socket->state() != QAbstractSocket::ConnectedState) {
        if (deadline.hasExpired()) {
            TimeOut(tr("Connecting to %1 port %2 timed out").arg(host).arg(port));
            co_return false;
        }
        co_await WaitForActivity{this, deadline};
    }
    if (!m_open)
        co_return false;
    if (!implicitTls)
        co_return true;
    co_return co_await WaitForEncryption();
}

QCoro::Task<bool> ImapConnection::StartTls() {
    if (!m_open)
        co_return false;
    m_socket->startClientEncryption();
    co_return co_await WaitForEncryption();
}

QCoro::Task<bool> ImapConnection::WaitForEncryption() {
    const QDeadlineTimer deadline(ImapLimits::Current().tlsHandshake);
    while (m_open && !m_socket->isEncrypted()) {
        if (deadline.hasExpired()) {
            TimeOut(tr("The encrypted connection was not set up in time"));
            co_return false;
        }
        co_await WaitForActivity{this, deadline};
    }
    if (m_open) {
        const QSslCipher cipher = m_socket->sessionCipher();
        const QString how =
            QStringLiteral("encrypted: %1, %2 (certificate %3)")
                .arg(cipher.protocolString(), cipher.name(),
                     m_trustedByFingerprint ? QStringLiteral("trusted by its fingerprint")
                                            : QStringLiteral("verified"));
        m_log.Note(how);
        qCInfo(lcImap).noquote() << m_log.Name() + QLatin1String(":") << how;
    }
    co_return m_open;
}

QCoro::Task<std::optional<ImapResponseLine>> ImapConnection::NextResponse(QDeadlineTimer deadline,
                                                                          KeepAlives keepAlives) {
    m_interrupted = false;
    const bool skipKeepAlives = keepAlives == KeepAlives::Skip;
    for (;;) {
        // Checked before every response, also those already waiting in the reader: a server
        // that keeps sending lines must not keep the caller past its deadline.
        if (deadline.hasExpired() || std::exchange(m_interrupted, false))
            co_return std::nullopt;
        ImapResponseLine response;
        ImapLineReader::Result result = NextFromReader(response, skipKeepAlives);
        // The socket is read only once the reader has nothing complete left, so what the
        // reader holds stays within one response and one read.
        if (result == ImapLineReader::Result::NeedMore && Drain())
            result = NextFromReader(response, skipKeepAlives);
        switch (result) {
        case ImapLineReader::Result::Response:
            co_return response;
        case ImapLineReader::Result::TooLong:
            Close(SessionError::LineTooLong,
                  tr("The server sent a response longer than %L1 MiB")
                      .arg(ImapLimits::Current().maxLineLength / (1024.0 * 1024.0)));
            co_return std::nullopt;
        case ImapLineReader::Result::NeedMore:
            break;
        }
        if (m_socket->bytesAvailable() == 0)
            EndNow(); // all the peer sent before it went has been handed out
        if (!m_open)
            co_return std::nullopt;
        if (m_socket->bytesAvailable() > 0)
            continue;
        co_await WaitForActivity{this, deadline, skipKeepAlives};
    }
}

void ImapConnection::Interrupt() {
    m_interrupted = true;
    Wake();
}

bool ImapConnection::Send(QByteArrayView bytes) {
    EndNow();
    if (!m_open)
        return false;
    m_log.Sent(bytes);
    m_socket->write(bytes.data(), bytes.size());
    return true;
}

void ImapConnection::Close(SessionError error, const QString& text) {
    m_pendingEnd.reset();
    if (m_error == SessionError::None) {
        m_error = error;
        m_errorText = text;
    }
    if (!m_open)
        return;
    m_open = false;
    m_log.Note(QStringLiteral("closed: ") + text);
    m_socket->abort();
    Wake();
    QMetaObject::invokeMethod(this, &ImapConnection::closed, Qt::QueuedConnection);
}

void ImapConnection::TimeOut(const QString& text) {
    if (m_open)
        m_socketErrorCode = WinsockCode::TimedOut;
    Close(SessionError::Timeout, text);
}

qsizetype ImapConnection::PendingBytes() const {
    return m_reader.PendingBytes() + m_socket->bytesAvailable();
}

void ImapConnection::Suspend(std::coroutine_handle<> waiting, QDeadlineTimer deadline,
                             bool skipKeepAlives) {
    Q_ASSERT(!m_waiting);
    m_waiting = waiting;
    m_waiterSkipsKeepAlives = skipKeepAlives;
    m_deadlineTimer.start(std::chrono::milliseconds(deadline.remainingTime()));
}

// A waiter that skips keep-alives is not woken for them: they are read and dropped here, which
// is safe inside the socket's signal, as nobody is resumed. Only an empty reader is added to,
// so that it still holds no more than one response and one read.
void ImapConnection::OnReadyRead() {
    if (m_waiting && m_waiterSkipsKeepAlives && !m_wakeQueued && m_reader.PendingBytes() == 0) {
        Drain();
        m_reader.SkipLines(ImapResponse::IsKeepAlive);
        if (m_reader.PendingBytes() == 0 && m_socket->bytesAvailable() == 0)
            return;
    }
    Wake();
}

void ImapConnection::Wake() {
    if (!m_waiting || m_wakeQueued)
        return;
    m_wakeQueued = true;
    QMetaObject::invokeMethod(this, &ImapConnection::Resume, Qt::QueuedConnection);
}

void ImapConnection::Resume() {
    m_wakeQueued = false;
    m_deadlineTimer.stop();
    if (auto waiting = std::exchange(m_waiting, {}))
        waiting.resume();
}

bool ImapConnection::Drain() {
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0)
        return false;
    // Asked for exactly what it holds, the socket hands over its read buffer instead of copying
    // out of it and keeping it: a connection waiting in IDLE then holds no read buffer there.
    const QByteArray bytes = m_socket->read(qMin(available, socketBufferSize));
    m_bytesReceived += quint64(bytes.size());
    m_log.Received(bytes);
    m_reader.Append(bytes);
    return true;
}

ImapLineReader::Result ImapConnection::NextFromReader(ImapResponseLine& response,
                                                      bool skipKeepAlives) {
    if (skipKeepAlives)
        m_reader.SkipLines(ImapResponse::IsKeepAlive);
    return m_reader.Next(response);
}

void ImapConnection::OnSocketError(QAbstractSocket::SocketError error) {
    if (!m_open || m_pendingEnd)
        return;
    m_socketErrorCode = ::SocketErrorCode(error);
    const bool handshaking = m_established && m_socket->mode() != QSslSocket::UnencryptedMode &&
                             !m_socket->isEncrypted();
    if (!m_certificateFailure.fingerprint.isEmpty() && handshaking) {
        Close(SessionError::CertificateUntrusted,
              tr("The server's certificate is not trusted: %1").arg(m_certificateFailure.reason));
    } else if (handshaking) {
        Close(SessionError::TlsHandshake,
              tr("The encrypted connection failed: %1").arg(m_socket->errorString()));
    } else if (!m_established) {
        Close(SessionError::ConnectFailed, tr("Could not connect to %1 port %2: %3")
                                               .arg(m_host)
                                               .arg(m_port)
                                               .arg(m_socket->errorString()));
    } else if (error == QAbstractSocket::RemoteHostClosedError) {
        EndAfterReading(SessionError::ConnectionLost, tr("The server closed the connection"));
    } else {
        EndAfterReading(SessionError::ConnectionLost,
                        tr("The connection failed: %1").arg(m_socket->errorString()));
    }
}

// What arrived before the end is still handed out first: a BYE the server sent before closing
// explains the end better than the end itself. The socket may report the data and the end in
// one pass of the event loop (it does on Windows), so the end waits for the reader.
void ImapConnection::EndAfterReading(SessionError error, const QString& text) {
    Drain();
    if (m_reader.PendingBytes() == 0) {
        Close(error, text);
        return;
    }
    m_pendingEnd.emplace(error, text);
    Wake();
    // Whoever waits reads first; what it leaves unread when it is done goes with the end.
    QMetaObject::invokeMethod(this, &ImapConnection::EndNow, Qt::QueuedConnection);
}

void ImapConnection::EndNow() {
    if (const auto end = std::exchange(m_pendingEnd, std::nullopt))
        Close(end->first, end->second);
}

void ImapConnection::OnSslErrors(const QList<QSslError>& errors) {
    QSslCertificate certificate = m_socket->peerCertificate();
    if (certificate.isNull() && !errors.isEmpty())
        certificate = errors.first().certificate();
    const QString fingerprint = CertificateFingerprint(certificate);
    if (!certificate.isNull() && SameFingerprint(fingerprint, m_trustedFingerprint)) {
        m_trustedByFingerprint = true;
        m_socket->ignoreSslErrors();
        return;
    }
    m_certificateFailure = {certificate, fingerprint, Reasons(errors), errors};
}

void ImapConnection::UseExtraCaCertificates() {
    const QList<QSslCertificate> extra = ExtraCaCertificates();
    if (extra.isEmpty())
        return;
    // Setting any CA list replaces the system's store, so it goes in explicitly.
    static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    QSslConfiguration configuration = m_socket->sslConfiguration();
    configuration.setCaCertificates(system + extra);
    m_socket->setSslConfiguration(configuration);
}
