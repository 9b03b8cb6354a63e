#include "imap/ImapSession.h"

#include "imap/ImapConnection.h"
#include "imap/ImapLimits.h"
#include "imap/ImapQuoting.h"
#include "imap/ImapResponse.h"
#include "imap/ImapTls.h"

#include <QDeadlineTimer>

#include <deque>

namespace {

constexpr quint16 implicitTlsPort = 993;

CheckResult LostCheck() {
    CheckResult result;
    result.TotalCount = -1;
    result.Disconnected = true;
    return result;
}

} // namespace

Encryption EffectiveEncryption(Encryption configured, quint16 port) {
    if (configured != Encryption::Automatic)
        return configured;
    return port == implicitTlsPort ? Encryption::ImplicitTls : Encryption::StartTls;
}

// What one connection to the server knows; it starts afresh with every Connect.
struct Conversation {
    int status = StatusOther;
    MessageNumberSet acknowledgedMessages;
    MessageNumberSet newMessages;
    bool selected = false;
    QString selectedMailbox;
    QList<ImapResponseLine> replyLines;
    int tagCounter = 0;
    bool connected = false;
    bool authenticated = false;
    bool preauthenticated = false;
    QSet<QByteArray> capabilities;
    std::optional<quint32> uidNext;
    std::optional<quint32> uidValidity;
    int checkTotal = -1; // the last EXISTS seen during the running check

    SessionError error = SessionError::None;
    QString errorText;
    int socketErrorCode = 0;
    CertificateFailure certificateFailure;
};

namespace {

// Lets one public call at a time talk to the server; later calls wait in the order they came.
class TurnQueue {
public:
    // Held by a call while it talks to the server; hands the session on when it goes.
    class Turn {
    public:
        Turn(TurnQueue* queue, QObject* context) : m_queue(queue), m_context(context) {}
        Turn(Turn&& other) noexcept
            : m_queue(std::exchange(other.m_queue, nullptr)), m_context(other.m_context) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (m_queue)
                m_queue->HandOn(m_context);
        }

    private:
        TurnQueue* m_queue;
        QObject* m_context;
    };

    struct Awaiter {
        TurnQueue* queue;
        QObject* context;
        bool await_ready() noexcept { return !std::exchange(queue->m_busy, true); }
        void await_suspend(std::coroutine_handle<> caller) { queue->m_waiting.push_back(caller); }
        Turn await_resume() { return Turn(queue, context); }
    };

    // co_await it for a Turn; `context` is the object whose event loop resumes the waiters.
    Awaiter Wait(QObject* context) { return {this, context}; }

private:
    void HandOn(QObject* context) {
        if (m_waiting.empty()) {
            m_busy = false;
            return;
        }
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        QMetaObject::invokeMethod(
            context, [next] { next.resume(); }, Qt::QueuedConnection);
    }

    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiting;
};

} // namespace

struct CImapSession::Impl : Conversation {
    ImapConnection* connection = nullptr;
    TurnQueue turns;

    void StartOver(CImapSession* session) {
        static_cast<Conversation&>(*this) = Conversation();
        if (connection) {
            connection->disconnect(session);
            connection->deleteLater();
        }
        connection = new ImapConnection(session);
        QObject::connect(connection, &ImapConnection::closed, session,
                         [session] { session->NoteLoss(); });
    }
    void SetError(SessionError newError, const QString& text) {
        error = newError;
        errorText = text;
    }
    void TakeConnectionError() {
        SetError(connection->Error(), connection->ErrorText());
        socketErrorCode = connection->SocketErrorCode();
        certificateFailure = connection->LastCertificateFailure();
    }
    QByteArray NextTag() { return 'a' + QByteArray::number(tagCounter++); }
};

CImapSession::CImapSession(QObject* parent) : QObject(parent), d(new Impl) {}

CImapSession::~CImapSession() {
    delete d;
}

QCoro::Task<int> CImapSession::Connect(QString server, quint16 port, ConnectOptions options) {
    const auto turn = co_await d->turns.Wait(this);
    d->StartOver(this);
    const Encryption encryption = EffectiveEncryption(options.encryption, port);
    const bool implicitTls = encryption == Encryption::ImplicitTls;
    const bool startTls = encryption == Encryption::StartTls;
    bool ready =
        co_await d->connection->Open(server, port, implicitTls, options.trustedCertificate);
    if (ready)
        ready = co_await Handshake(startTls);
    if (!ready) {
        d->connection->Close(SessionError::ConnectFailed, tr("The connection failed"));
        d->TakeConnectionError();
        co_return -1;
    }
    d->connected = true;
    co_return 0;
}

QCoro::Task<bool> CImapSession::Handshake(bool startTls) {
    const auto greeting = co_await ReadResponse(QDeadlineTimer(ImapLimits::Current().greeting),
                                                tr("The server sent no greeting"));
    if (!greeting)
        co_return false;
    if (ImapResponse::IsBye(greeting->text)) {
        d->connection->Close(SessionError::ServerBye,
                             tr("The server refused the connection: %1")
                                 .arg(ImapResponse::HumanText(greeting->text)));
        co_return false;
    }
    d->preauthenticated = ImapResponse::IsPreauth(greeting->text);
    if (!d->preauthenticated && !(ImapResponse::IsUntagged(greeting->text) &&
                                  ImapResponse::StatusOf(greeting->text) == StatusOk)) {
        d->connection->Close(SessionError::ConnectFailed,
                             tr("The server did not answer as an IMAP server"));
        co_return false;
    }
    // A session that arrives already logged in cannot start TLS any more: a man in the middle
    // could use that to keep the conversation in the clear.
    if (startTls && d->preauthenticated) {
        d->connection->Close(SessionError::NoEncryptionOffered,
                             tr("The server offers no encryption"));
        co_return false;
    }
    if (!co_await SendCommand(ImapCommand("CAPABILITY")))
        co_return false;
    if (!startTls)
        co_return true;

    if (!d->capabilities.contains("STARTTLS")) {
        d->connection->Close(SessionError::NoEncryptionOffered,
                             tr("The server offers no encryption"));
        co_return false;
    }
    if (!co_await SendCommand(ImapCommand("STARTTLS")))
        co_return false;
    if (d->status != StatusOk) {
        d->connection->Close(SessionError::NoEncryptionOffered,
                             tr("The server refused to start encryption"));
        co_return false;
    }
    // Anything sent after the go-ahead and before the handshake did not come through TLS and
    // may have been put there by someone in between.
    if (d->connection->PendingBytes() > 0) {
        d->connection->Close(SessionError::TlsHandshake,
                             tr("The server sent data before encryption began"));
        co_return false;
    }
    if (!co_await d->connection->StartTls())
        co_return false;
    // Capabilities from before TLS may have been forged.
    d->capabilities.clear();
    co_return co_await SendCommand(ImapCommand("CAPABILITY"));
}

QCoro::Task<void> CImapSession::Login(QString user, QString password) {
    const auto turn = co_await d->turns.Wait(this);
    d->status = StatusOther;
    if (!IsConnected())
        co_return;
    if (d->preauthenticated) {
        d->status = StatusOk;
        d->authenticated = true;
        co_return;
    }
    if (d->capabilities.contains("LOGINDISABLED")) {
        d->SetError(SessionError::LoginDisabled,
                    tr("The server does not accept a password on this connection"));
        co_return;
    }
    ImapCommand login("LOGIN");
    login.String(user.toUtf8()).String(password.toUtf8());
    if (!login.IsValid()) {
        d->SetError(SessionError::LoginRejected,
                    tr("The user name or password holds a character that cannot be sent"));
        co_return;
    }
    if (!co_await SendCommand(login))
        co_return;
    d->authenticated = d->status == StatusOk;
    if (!d->authenticated) {
        d->SetError(SessionError::LoginRejected,
                    tr("The server refused the login: %1")
                        .arg(ImapResponse::HumanText(d->replyLines.last().text)));
    }
}

int CImapSession::GetStatus() const {
    return d->status;
}

QCoro::Task<CheckResult> CImapSession::CheckMailbox(QString mailbox) {
    const auto turn = co_await d->turns.Wait(this);
    if (!IsConnected())
        co_return LostCheck();
    if (!d->authenticated) {
        d->SetError(SessionError::NotAuthenticated, tr("The session is not logged in"));
        co_return LostCheck();
    }
    d->checkTotal = -1;
    const bool sameMailbox = d->selected && d->selectedMailbox == mailbox;
    bool stillConnected = false;
    if (sameMailbox)
        stillConnected = co_await Noop();
    else
        stillConnected = co_await Select(mailbox);
    if (!stillConnected)
        co_return LostCheck();
    co_return co_await UpdateMailboxState();
}

QCoro::Task<bool> CImapSession::Select(QString mailbox) {
    if (d->selectedMailbox != mailbox) {
        // Sequence numbers of another mailbox say nothing about this one.
        d->newMessages.RemoveAll();
        d->acknowledgedMessages.RemoveAll();
    }
    d->uidNext.reset();
    d->uidValidity.reset();
    ImapCommand select("SELECT");
    select.String(EncodeMailboxName(mailbox));
    if (!co_await SendCommand(select))
        co_return false;
    // A refused SELECT is tried again on the next check, in case the mailbox appears.
    d->selected = d->status == StatusOk;
    d->selectedMailbox = mailbox;
    co_return true;
}

QCoro::Task<bool> CImapSession::Noop() {
    co_return co_await SendCommand(ImapCommand("NOOP"));
}

namespace {

// Calls `found` with every message number the "* SEARCH" responses among `lines` list.
template <typename Found>
void ForEachSearchResult(const QList<ImapResponseLine>& lines, Found found) {
    for (const ImapResponseLine& line : lines) {
        ImapResponse::ForEachSearchNumber(line.text, [&](quint64 n) {
            if (n > 0 && n <= ImapLimits::maxMessageNumber)
                found(unsigned(n));
        });
    }
}

int CountSearchResults(const QList<ImapResponseLine>& lines) {
    int count = 0;
    ForEachSearchResult(lines, [&](unsigned) { ++count; });
    return count;
}

} // namespace

QCoro::Task<CheckResult> CImapSession::UpdateMailboxState() {
    CheckResult result;
    if (!co_await SendCommand(ImapCommand("SEARCH new")))
        co_return LostCheck();
    bool found = false;
    bool added = false;
    ForEachSearchResult(d->replyLines, [&](unsigned n) {
        found = true;
        added = d->newMessages.Add(n) == 2 || added;
    });
    if (!found)
        d->newMessages.RemoveAll();
    result.NewMail = added ? 1 : 0;
    result.NewCount = d->newMessages.CountMembers();

    if (!co_await SendCommand(ImapCommand("SEARCH Deleted")))
        co_return LostCheck();
    result.DeletedCount = CountSearchResults(d->replyLines);

    if (!co_await SendCommand(ImapCommand("SEARCH UNSEEN")))
        co_return LostCheck();
    result.UnseenCount = CountSearchResults(d->replyLines);
    result.TotalCount = d->checkTotal;
    co_return result;
}

QCoro::Task<bool> CImapSession::SendCommand(ImapCommand command) {
    const QByteArray tag = d->NextTag();
    const bool literalPlus = d->capabilities.contains("LITERAL+");
    d->replyLines.clear();
    QByteArray out = tag + ' ';
    for (const ImapCommand::Piece& piece : command.Pieces()) {
        out.append(piece.text);
        if (!piece.hasLiteral)
            continue;
        out.append(LiteralMarker(piece.literal.size(), literalPlus));
        if (!literalPlus) {
            std::optional<bool> goAhead;
            if (d->connection->Send(out))
                goAhead = co_await AwaitGoAhead(tag);
            out.clear();
            if (!goAhead) {
                NoteLoss();
                co_return false;
            }
            if (!*goAhead) {
                ParseStatus();
                co_return true;
            }
        }
        out.append(piece.literal);
    }
    out.append("\r\n");
    bool replied = d->connection->Send(out);
    if (replied)
        replied = co_await ReadReply(d->replyLines, tag);
    if (!replied) {
        NoteLoss();
        co_return false;
    }
    ParseStatus();
    co_return true;
}

QCoro::Task<std::optional<bool>> CImapSession::AwaitGoAhead(QByteArray tag) {
    const QDeadlineTimer deadline(ImapLimits::Current().reply);
    for (;;) {
        const auto response =
            co_await ReadResponse(deadline, tr("The server did not answer in time"));
        if (!response)
            co_return std::nullopt;
        if (ImapResponse::IsContinuation(response->text))
            co_return true;
        d->replyLines.append(*response);
        HandleResponse(*response);
        if (!d->connection->IsOpen())
            co_return std::nullopt;
        if (ImapResponse::IsCompletionOf(response->text, tag))
            co_return false;
    }
}

QCoro::Task<bool> CImapSession::ReadReply(QList<ImapResponseLine>& lines, QByteArray tag) {
    const QDeadlineTimer deadline(ImapLimits::Current().reply);
    for (;;) {
        const auto response =
            co_await ReadResponse(deadline, tr("The server did not answer in time"));
        if (!response)
            co_return false;
        lines.append(*response);
        HandleResponse(*response);
        if (!d->connection->IsOpen())
            co_return false;
        if (ImapResponse::IsCompletionOf(response->text, tag))
            co_return true;
    }
}

QCoro::Task<std::optional<ImapResponseLine>> CImapSession::ReadResponse(QDeadlineTimer deadline,
                                                                        QString timeoutText) {
    auto response = co_await d->connection->NextResponse(deadline);
    if (!response)
        d->connection->TimeOut(timeoutText);
    co_return response;
}

void CImapSession::ParseStatus() {
    const QByteArray tag = 'a' + QByteArray::number(d->tagCounter - 1);
    for (const ImapResponseLine& line : d->replyLines) {
        if (ImapResponse::IsCompletionOf(line.text, tag))
            d->status = ImapResponse::StatusOf(line.text);
    }
}

void CImapSession::HandleResponse(const ImapResponseLine& response) {
    const QByteArray& text = response.text;
    if (ImapResponse::IsBye(text)) {
        d->connection->Close(
            SessionError::ServerBye,
            tr("The server ended the session: %1").arg(ImapResponse::HumanText(text)));
    } else if (const auto exists = ImapResponse::NumberedResponse(text, "EXISTS")) {
        d->checkTotal = int(qMin<quint32>(*exists, INT_MAX));
    } else if (const auto expunged = ImapResponse::NumberedResponse(text, "EXPUNGE")) {
        d->newMessages.Remove(*expunged);
        d->acknowledgedMessages.Remove(*expunged);
    } else if (const auto capabilities = ImapResponse::Capabilities(response)) {
        d->capabilities = *capabilities;
    } else if (const auto code = ImapResponse::ResponseCode(text)) {
        bool ok = false;
        const quint32 value = code->arguments.toUInt(&ok);
        if (ok && code->name == "UIDNEXT")
            d->uidNext = value;
        else if (ok && code->name == "UIDVALIDITY")
            d->uidValidity = value;
    }
}

void CImapSession::NoteLoss() {
    if (d->connection->IsOpen())
        return;
    d->TakeConnectionError();
    d->authenticated = false;
    if (std::exchange(d->connected, false))
        QMetaObject::invokeMethod(this, &CImapSession::disconnected, Qt::QueuedConnection);
}

MessageNumberSet& CImapSession::GetNewMessages() {
    return d->newMessages;
}

MessageNumberSet& CImapSession::GetAcknowledgedMessages() {
    return d->acknowledgedMessages;
}

int CImapSession::AcknowledgeMessages(const MessageNumberSet& set) {
    return d->acknowledgedMessages.Merge(set);
}

bool CImapSession::IsConnected() const {
    return d->connected && d->connection && d->connection->IsOpen();
}

bool CImapSession::IsAuthenticated() const {
    return IsConnected() && d->authenticated;
}

bool CImapSession::IsEncrypted() const {
    return IsConnected() && d->connection->IsEncrypted();
}

SessionError CImapSession::LastError() const {
    return d->error;
}

QString CImapSession::LastErrorText() const {
    return d->errorText;
}

const CertificateFailure& CImapSession::LastCertificateFailure() const {
    return d->certificateFailure;
}

int CImapSession::LastSocketErrorCode() const {
    return d->socketErrorCode;
}

const QSet<QByteArray>& CImapSession::Capabilities() const {
    return d->capabilities;
}

std::optional<quint32> CImapSession::UidNext() const {
    return d->uidNext;
}

std::optional<quint32> CImapSession::UidValidity() const {
    return d->uidValidity;
}

void CImapSession::AddTrustedCa(const QList<QSslCertificate>& certificates) {
    AddExtraCaCertificates(certificates);
}
