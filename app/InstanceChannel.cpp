#include "app/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

const QByteArray ShowRequest = "show";
const QByteArray SelectRequest = "select ";
const QByteArray QuitRequest = "quit";
const QByteArray MuteRequest = "mute ";
const QByteArray UnmuteRequest = "unmute";
const QByteArray Confirmation = "ok\n";
constexpr int ConnectTimeout = 1000;
constexpr int LockTimeout = 5000;
constexpr int QuitPollMilliseconds = 100;
// Clients served at once; a further one takes the place of the one that has waited longest
// without a request, so that clients that say nothing cannot keep a later start out.
constexpr int MaxClients = 4;

// The configuration name in a request line (without its line end), or nullopt when the line
// is no request Kerbo makes.
std::optional<QString> ParseRequest(const QByteArray& line) {
    if (line == ShowRequest)
        return QString();
    if (!line.startsWith(SelectRequest))
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString name = utf8(line.mid(SelectRequest.size()));
    const bool control = std::any_of(name.begin(), name.end(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    if (utf8.hasError() || name.isEmpty() || control)
        return std::nullopt;
    return name;
}

// Ends a client's connection without a word.
void Drop(QLocalSocket* client) {
    client->abort();
    client->deleteLater();
}

} // namespace

CInstanceChannel::CInstanceChannel(const QString& path) : m_strPath(path) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &CInstanceChannel::OnNewConnection);
}

CInstanceChannel::Claim CInstanceChannel::Take() {
    // The lock makes the look for a listener and the start of listening one step.
    QLockFile lock(m_strPath + QStringLiteral(".lock"));
    if (!lock.tryLock(LockTimeout)) {
        m_strError = QStringLiteral("%1.lock cannot be locked").arg(m_strPath);
        return Claim::Alone;
    }
    QLocalSocket probe;
    probe.connectToServer(m_strPath);
    if (probe.waitForConnected(ConnectTimeout))
        return Claim::Running;
    return Listen(); // nobody listens there any more
}

CInstanceChannel::Claim CInstanceChannel::TakeOver() {
    QLockFile lock(m_strPath + QStringLiteral(".lock"));
    if (!lock.tryLock(LockTimeout)) {
        m_strError = QStringLiteral("%1.lock cannot be locked").arg(m_strPath);
        return Claim::Alone;
    }
    return Listen();
}

CInstanceChannel::Claim CInstanceChannel::Listen() {
    QLocalServer::removeServer(m_strPath);
    if (!m_server.listen(m_strPath)) {
        m_strError = m_server.errorString();
        return Claim::Alone;
    }
    return Claim::First;
}

bool CInstanceChannel::Forward(const QString& configName) {
    return Send(configName.isEmpty() ? ShowRequest : SelectRequest + configName.toUtf8());
}

bool CInstanceChannel::RequestQuit(int wait) {
    // A Kerbo that does not know the request drops it, and goes on listening.
    Send(QuitRequest);
    const QDeadlineTimer deadline(wait);
    while (IsListenedTo()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(QuitPollMilliseconds);
    }
    return true;
}

bool CInstanceChannel::RequestMute(int minutes) {
    return Send(MuteRequest + QByteArray::number(minutes));
}

bool CInstanceChannel::RequestUnmute() {
    return Send(UnmuteRequest);
}

bool CInstanceChannel::IsListenedTo() const {
    QLocalSocket probe;
    probe.connectToServer(m_strPath);
    return probe.waitForConnected(ConnectTimeout);
}

bool CInstanceChannel::Send(const QByteArray& request) {
    QLocalSocket socket;
    socket.connectToServer(m_strPath);
    if (!socket.waitForConnected(ConnectTimeout))
        return false;
    socket.write(request + '\n');
    QByteArray answer;
    QDeadlineTimer deadline(RequestTimeout);
    while (!answer.endsWith('\n') && answer.size() < Confirmation.size() &&
           socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    return answer == Confirmation;
}

void CInstanceChannel::OnNewConnection() {
    while (QLocalSocket* client = m_server.nextPendingConnection()) {
        // Children are listed in the order they were added: the first is the oldest. Those
        // answered or dropped are closing or closed already.
        QList<QLocalSocket*> waiting =
            findChildren<QLocalSocket*>(QString(), Qt::FindDirectChildrenOnly);
        waiting.removeIf([](const QLocalSocket* other) {
            return other->state() != QLocalSocket::ConnectedState;
        });
        if (waiting.size() >= MaxClients)
            Drop(waiting.first());
        client->setParent(this);
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { OnReadyRead(client); });
        // A client that says nothing, or too little, is dropped.
        QTimer::singleShot(RequestTimeout, client, [client] { Drop(client); });
    }
}

bool CInstanceChannel::TakeCommand(QLocalSocket* client, const QByteArray& line) {
    bool minutesRead = false;
    const int minutes =
        line.startsWith(MuteRequest) ? line.mid(MuteRequest.size()).toInt(&minutesRead) : 0;
    const bool mute = minutesRead && minutes >= 1 && minutes <= MaxMuteMinutes;
    if (line != QuitRequest && line != UnmuteRequest && !mute)
        return false;
    client->write(Confirmation);
    client->disconnectFromServer(); // after the confirmation has gone out
    if (line == QuitRequest)
        emit quitRequested();
    else if (mute)
        emit muteRequested(minutes);
    else
        emit unmuteRequested();
    return true;
}

void CInstanceChannel::OnReadyRead(QLocalSocket* client) {
    if (!client->canReadLine()) {
        if (client->bytesAvailable() >= MaxRequestLength)
            Drop(client);
        return;
    }
    const QByteArray line = client->readLine();
    if (TakeCommand(client, line.chopped(1)))
        return;
    const std::optional<QString> configName =
        line.size() <= MaxRequestLength ? ParseRequest(line.chopped(1)) : std::nullopt;
    if (!configName) {
        Drop(client);
        return;
    }
    client->write(Confirmation);
    client->disconnectFromServer(); // after the confirmation has gone out
    emit requested(*configName);
}
