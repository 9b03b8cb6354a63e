// The session's connection, login and command exchange, and what it learns from responses.
#include "imap/ImapSession.h"

#include "imap/ImapLimits.h"
#include "imap/ImapLogging.h"
#include "imap/ImapQuoting.h"
#include "imap/ImapSessionImpl.h"
#include "imap/ImapTls.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace {

// Connect, Login and Logout each take a turn, then send their commands through SendCommand, which
// writes a plain command with SendTogether and one with literals piece by piece. Each response of
// a reply passes through TakeResponse: HandleResponse applies what it tells, and lines needed
// later stay in the shared reply lines until StartReply clears them. ParseStatusOf then reads the
// outcome from the tagged line. A false result from the exchange means that the connection ended,
// not that the server said NO, and NoteLoss turns that end into session state and one signal.
constexpr quint16 implicitTlsPort = 993;

bool IsKnown(Encryption encryption) {
    switch (encryption) {
    case Encryption::Automatic:
    case Encryption::ImplicitTls:
    case Encryption::StartTls:
    case Encryption::None:
        return true;
    }
    // Reached only by a value that matches no enumerator, such as a number cast to the type.
    // Leaving out a default case lets the compiler warn when an enumerator is added but not
    // listed.
    return false;
}

// Whether a check reads the response again once it was handled: tagged lines, search results,
// the folders LIST and STATUS tell, and the UIDs a FETCH tells. Everything else has done its work
// when it was handled.
bool IsKept(const ImapResponseLine& response) {
    const QByteArrayView text = response.text;
    if (!ImapResponse::IsUntagged(text))
        return true;
    // The offset is held to the text's length because sliced() must not start past the end. "*
    // SEARCH 4 7" gives SEARCH and is kept; "* 3 EXISTS" gives 3 and matches none of the words.
    const QByteArrayView word =
        ImapResponse::FirstToken(text.sliced(qMin<qsizetype>(2, text.size())));
    for (const char* kept : {"SEARCH", "ESEARCH", "LIST", "STATUS"}) {
        if (word.compare(kept, Qt::CaseInsensitive) == 0)
            return true;
    }
    // A FETCH has its number before the keyword, so the word test cannot find it. "* 5 FETCH (UID
    // 12)" is kept, while one with FLAGS alone is not.
    const auto fetch = ImapResponse::FetchData(text);
    return fetch && fetch->uid;
}

// The text holds only a literal's marker, so adding the literals' bytes counts nothing twice.
// Without them a huge literal would slip under the reply cap.
qsizetype SizeOf(const ImapResponseLine& response) {
    qsizetype size = response.text.size();
    for (const QByteArray& literal : response.literals)
        size += literal.size();
    return size;
}

} // namespace

// An explicit setting wins whatever the port, and an unknown value comes back unchanged, which is
// why Connect checks it first. Automatic gives implicit TLS for 993 and STARTTLS for 143; it never
// gives None.
Encryption EffectiveEncryption(Encryption configured, quint16 port) {
    if (configured != Encryption::Automatic)
        return configured;
    return port == implicitTlsPort ? Encryption::ImplicitTls : Encryption::StartTls;
}

CImapSession::CImapSession(QObject* parent) : QObject(parent), d(new Impl) {}

// The header only declares Impl, so the delete has to stand here, where its full definition is
// included.
CImapSession::~CImapSession() {
    delete d;
}

QCoro::Task<int> CImapSession::Connect(QString server, quint16 port, ConnectOptions options) {
    // The turn is a local of the coroutine, so it is held across every wait below and released on
    // whichever return is taken.
    const auto turn = co_await d->TakeTurn(this);
    d->StartOver(this);
    d->host = server;
    d->port = port;
    // The value may come from anywhere: an unknown one must not end up as no encryption.
    if (!IsKnown(options.encryption)) {
        d->SetError(
            SessionError::UnknownEncryption,
            tr("The connection security setting %1 is not known").arg(int(options.encryption)));
        co_return -1;
    }
    const Encryption encryption = EffectiveEncryption(options.encryption, port);
    const bool implicitTls = encryption == Encryption::ImplicitTls;
    const bool startTls = encryption == Encryption::StartTls;
    bool ready =
        co_await d->connection->Open(server, port, implicitTls, options.trustedCertificate);
    if (ready)
        ready = co_await Handshake(startTls);
    // A failed Open and a failed Handshake both end here, so the connection is closed before its
    // error is taken over and logged.
    if (!ready) {
        d->connection->Close(SessionError::ConnectFailed, tr("The connection failed"));
        d->TakeConnectionError();
        qCInfo(lcImap).noquote() << d->LogName() << "connection failed:" << d->errorText;
        co_return -1;
    }
    // Set only after the handshake. Until then NoteLoss emits no disconnected(), so a failed
    // Connect is told by its -1 alone.
    d->connected = true;
    qCInfo(lcImap).noquote() << d->LogName() << "connected to" << server << "port" << port
                             << (implicitTls ? "with TLS"
                                 : startTls  ? "with STARTTLS"
                                             : "in the clear");
    co_return 0;
}

QCoro::Task<bool> CImapSession::Handshake(bool startTls) {
    // The greeting does not go through TakeResponse, so a BYE in it must be tested here, and
    // capabilities it may list are not taken in.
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
    // Both tests are needed: StatusOf reads the second word of any line, so "x OK" alone would
    // pass for a greeting. PREAUTH is excused because its status word is not OK.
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
    // A NO to this still returns true. The capability set then lacks STARTTLS, and a session that
    // needs encryption ends at the test below rather than going on without it.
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
    // SendCommand's true says only that the completion arrived; whether the server agreed to start
    // TLS stands in the status.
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
    const auto turn = co_await d->TakeTurn(this);
    if (!d->StartSignIn(IsConnected()))
        co_return;
    if (d->capabilities.contains("LOGINDISABLED")) {
        d->SetError(SessionError::LoginDisabled,
                    tr("The server does not accept a password on this connection"));
        qCInfo(lcImap).noquote() << d->LogName() << "no LOGIN: the server announces LOGINDISABLED";
        co_return;
    }
    ImapCommand login("LOGIN");
    login.String(user.toUtf8()).String(password.toUtf8());
    // Checked before SendCommand, so a login that cannot be sent uses up no tag and writes no
    // bytes.
    if (!login.IsValid()) {
        d->SetError(SessionError::LoginRejected,
                    tr("The user name or password holds a character that cannot be sent"));
        co_return;
    }
    // Connect's CAPABILITY left this true. Cleared before sending, it shows afterwards whether the
    // login reply itself brought a list; a stale true would suppress the question after login.
    d->capabilitiesReported = false;
    if (!co_await SendCommand(login))
        co_return;
    d->authenticated = d->status == StatusOk;
    if (!d->authenticated) {
        // The last kept line is LOGIN's completion: reading stops at it, and tagged lines are
        // always kept, so the list is not empty here.
        d->SetError(SessionError::LoginRejected,
                    tr("The server refused the login: %1")
                        .arg(ImapResponse::HumanText(d->replyLines.last().text)));
        qCInfo(lcImap).noquote() << d->LogName() << "login refused:" << d->errorText;
        co_return;
    }
    qCInfo(lcImap).noquote() << d->LogName() << "login accepted";
    co_await LearnCapabilitiesAfterLogin();
}

QCoro::Task<void> CImapSession::LearnCapabilitiesAfterLogin() {
    // Many servers announce their extensions only once logged in; GetStatus still tells the
    // outcome of the login.
    if (!d->capabilitiesReported) {
        co_await SendCommand(ImapCommand("CAPABILITY"));
        // The exchange above stored CAPABILITY's own status, so a server that refuses it would
        // make an accepted login look failed.
        d->status = StatusOk;
    }
}

int CImapSession::GetStatus() const {
    return d->status;
}

// True means the command was completed, with OK, NO or BAD alike, so callers must look at the
// status as well. The command is taken by value because it has to outlive the waits.
QCoro::Task<bool> CImapSession::SendCommand(ImapCommand command) {
    const QList<ImapCommand::Piece>& pieces = command.Pieces();
    const bool literals =
        std::any_of(pieces.begin(), pieces.end(),
                    [](const ImapCommand::Piece& piece) { return piece.hasLiteral; });
    if (literals)
        co_return co_await SendWithLiterals(command);
    QList<ImapCommand> alone;
    alone.append(command);
    const QList<QByteArray> tags = SendTogether(alone);
    if (tags.isEmpty()) {
        NoteLoss();
        co_return false;
    }
    const bool replied = co_await AwaitReply(tags.first());
    co_return replied;
}

// With LITERAL+ the whole command goes out in one write. Without it each literal waits for a
// go-ahead: a command with two literals takes three writes, the second starting with the first
// literal. Unlike SendTogether, this puts no folder commands ahead.
QCoro::Task<bool> CImapSession::SendWithLiterals(ImapCommand command) {
    const QList<ImapCommand::Piece>& pieces = command.Pieces();
    const QByteArray tag = d->NextTag();
    const bool literalPlus = d->capabilities.contains("LITERAL+");
    StartReply();
    QByteArray out = tag + ' ';
    for (const ImapCommand::Piece& piece : pieces) {
        out.append(piece.text);
        if (!piece.hasLiteral)
            continue;
        out.append(LiteralMarker(piece.literal.size(), literalPlus));
        if (!literalPlus) {
            std::optional<bool> goAhead;
            if (Write(out))
                goAhead = co_await AwaitGoAhead(tag);
            // These bytes are already sent; the literal now starts the next write.
            out.clear();
            if (!goAhead) {
                NoteLoss();
                co_return false;
            }
            // The server completed the command instead of asking for the literal. The rest must
            // not be sent, since it would be read as a new command. The exchange itself worked, so
            // this is a reply with a status and not a loss.
            if (!*goAhead) {
                ParseStatus();
                co_return true;
            }
        }
        out.append(piece.literal);
    }
    out.append("\r\n");
    bool replied = Write(out);
    // Does nothing when AwaitGoAhead has already read the IDLE's completion; with LITERAL+ that
    // step was skipped and the completion is still to come.
    if (replied)
        replied = co_await FinishEndedIdle();
    if (replied)
        replied = co_await ReadReply(tag);
    if (!replied) {
        NoteLoss();
        co_return false;
    }
    ParseStatus();
    co_return true;
}

QList<QByteArray> CImapSession::SendTogether(const QList<ImapCommand>& commands) {
    QList<QByteArray> tags;
    // Called before the tags below are taken, so tag order matches the order on the wire. The
    // folders' tags are not among those returned.
    QByteArray out = FolderRequests();
    for (const ImapCommand& command : commands) {
        tags.append(d->NextTag());
        out += tags.last() + ' ';
        // Only the text of a piece is written, so a command with a literal would go out
        // incomplete; SendCommand sends those another way.
        for (const ImapCommand::Piece& piece : command.Pieces())
            out += piece.text;
        out += "\r\n";
    }
    // Cleared once for the whole batch and before the write, so lines of an earlier command cannot
    // be taken for replies to these.
    StartReply();
    if (!Write(out))
        return {};
    return tags;
}

QCoro::Task<bool> CImapSession::AwaitReply(QByteArray tag) {
    bool replied = co_await FinishEndedIdle();
    d->keptBytes = 0;
    // A server may complete a command before one sent ahead of it.
    const bool completed = std::any_of(
        d->replyLines.cbegin(), d->replyLines.cend(),
        [&](const ImapResponseLine& line) { return ImapResponse::IsCompletionOf(line.text, tag); });
    if (replied && !completed)
        replied = co_await ReadReply(tag);
    if (!replied) {
        NoteLoss();
        co_return false;
    }
    ParseStatusOf(tag);
    co_return true;
}

bool CImapSession::Write(QByteArray bytes) {
    // A server in IDLE takes no command before DONE. The tag moves from idleToEnd to idleEnding,
    // so DONE goes out once and FinishEndedIdle knows which completion to read.
    if (!d->idleToEnd.isEmpty()) {
        bytes.prepend("DONE\r\n");
        d->idleEnding = std::exchange(d->idleToEnd, {});
    }
    return d->connection->Send(bytes);
}

QCoro::Task<bool> CImapSession::FinishEndedIdle() {
    if (d->idleEnding.isEmpty())
        co_return true;
    // A peer that is gone shows here: DONE goes unanswered and the reply limit ends it.
    StartReply();
    // The tag is cleared before the wait, so a further call returns at once.
    const bool answered = co_await ReadReply(std::exchange(d->idleEnding, {}));
    // What the IDLE reported has been handled already; its lines must not count towards the next
    // command's reply or its size.
    StartReply();
    co_return answered;
}

QCoro::Task<std::optional<bool>> CImapSession::AwaitGoAhead(QByteArray tag) {
    if (!co_await FinishEndedIdle())
        co_return std::nullopt;
    const QDeadlineTimer deadline(ImapLimits::Current().reply);
    for (;;) {
        const auto response =
            co_await ReadResponse(deadline, tr("The server did not answer in time"));
        if (!response)
            co_return std::nullopt;
        // Returned before TakeResponse, so the go-ahead is not kept among the reply lines.
        if (ImapResponse::IsContinuation(response->text))
            co_return true;
        TakeResponse(*response);
        if (!d->connection->IsOpen())
            co_return std::nullopt;
        if (ImapResponse::IsCompletionOf(response->text, tag))
            co_return false;
    }
}

QCoro::Task<bool> CImapSession::ReadReply(QByteArray tag) {
    // One deadline covers the whole reply, so a server that keeps sending untagged lines cannot
    // stretch the wait.
    const QDeadlineTimer deadline(ImapLimits::Current().reply);
    for (;;) {
        const auto response =
            co_await ReadResponse(deadline, tr("The server did not answer in time"));
        if (!response)
            co_return false;
        TakeResponse(*response);
        // TakeResponse may have closed the connection, for a BYE or a reply over the cap, so this
        // is tested before the completion is looked for.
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

void CImapSession::StartReply() {
    d->replyLines.clear();
    d->keptBytes = 0;
}

void CImapSession::TakeResponse(const ImapResponseLine& response) {
    HandleResponse(response);
    if (!IsKept(response))
        return;
    // Only kept lines count, so any number of EXISTS or flag changes leaves the total alone. A
    // total equal to the cap still passes; the line that exceeds it is not stored, and the reading
    // loops notice the closed connection.
    d->keptBytes += SizeOf(response);
    const qsizetype cap = ImapLimits::Current().maxReplyLength;
    if (d->keptBytes > cap) {
        d->connection->Close(
            SessionError::ReplyTooLarge,
            tr("The server sent a reply larger than %L1 MiB").arg(cap / (1024.0 * 1024.0)));
        return;
    }
    d->replyLines.append(response);
}

void CImapSession::ParseStatus() {
    // Fits a command sent alone. After SendTogether the last tag may belong to a later command, so
    // AwaitReply names its own.
    ParseStatusOf(d->LastTag());
}

void CImapSession::ParseStatusOf(const QByteArray& tag) {
    for (const ImapResponseLine& line : d->replyLines) {
        // Without a matching line the status keeps its earlier value, so this is called once the
        // completion is in.
        if (ImapResponse::IsCompletionOf(line.text, tag))
            d->status = ImapResponse::StatusOf(line.text);
    }
}

void CImapSession::HandleResponse(const ImapResponseLine& response) {
    const QByteArray& text = response.text;
    // The first branch that fits takes the response. Tagged lines come through here too, which is
    // how a capability list in LOGIN's completion is noticed.
    if (ImapResponse::IsBye(text)) {
        d->connection->Close(
            SessionError::ServerBye,
            tr("The server ended the session: %1").arg(ImapResponse::HumanText(text)));
    } else if (const auto capabilities = ImapResponse::Capabilities(response)) {
        // The list replaces the old one instead of adding to it, so what the server no longer
        // announces after login is gone.
        d->capabilities = *capabilities;
        d->capabilitiesReported = true;
    } else if (!TakeFolderNews(response)) {
        d->Apply(response);
    }
}

void CImapSession::NoteLoss() {
    // Lets callers report any failed exchange without checking first: nothing changes while the
    // connection is open.
    if (d->connection->IsOpen())
        return;
    d->TakeConnectionError();
    d->authenticated = false;
    // The first call after a loss clears the flag and goes on to the signal; later calls for the
    // same connection stop here.
    if (!std::exchange(d->connected, false))
        return;
    qCInfo(lcImap).noquote() << d->LogName() << "connection ended:" << d->errorText;
    // Queued because a direct emit would run the slots inside a coroutine that still uses this
    // session, and a slot may delete it.
    QMetaObject::invokeMethod(this, &CImapSession::disconnected, Qt::QueuedConnection);
}

bool CImapSession::IsConnected() const {
    // The flag alone can be out of date: it stays true after the socket closes until a call runs
    // NoteLoss. There may also be no connection object yet.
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
    // This refers to the live set, which changes with the next list the server sends; copy it to
    // keep a snapshot.
    return d->capabilities;
}

// Takes no turn, since it must be able to break off a call that is waiting. That call's own
// NoteLoss then finds the loss already noted and does not signal again.
void CImapSession::Disconnect() {
    if (!d->connection)
        return;
    d->connection->Close(SessionError::ConnectionLost, tr("The connection was closed"));
    NoteLoss();
}

QCoro::Task<void> CImapSession::Logout() {
    const auto turn = co_await d->TakeTurn(this);
    // The server's BYE ends the reply; its completion may follow or not.
    if (IsConnected())
        co_await SendCommand(ImapCommand("LOGOUT"));
    // Needed where the server completed LOGOUT without a BYE. After a BYE the connection is closed
    // and noted already, so this emits no second signal.
    Disconnect();
}

void CImapSession::SetLogName(const QString& name) {
    d->logName = name;
    if (d->connection)
        d->connection->SetLogName(name);
}

void CImapSession::SetUseExtensions(bool use) {
    d->useExtensions = use;
}

quint64 CImapSession::BytesReceived() const {
    // With 1000 bytes from earlier connections and 250 on the present one this gives 1250; without
    // a connection the second part is 0.
    return d->bytesOfEarlierConnections + (d->connection ? d->connection->BytesReceived() : 0);
}

void CImapSession::AddTrustedCa(const QList<QSslCertificate>& certificates) {
    AddExtraCaCertificates(certificates);
}
