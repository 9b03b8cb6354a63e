#include "oauth/LoopbackRedirect.h"

#include "oauth/RedirectRequest.h"

#include <QTcpSocket>

// Sockets are served from their signals, never awaited one by one: a signal that fires again
// while an awaiter of it is already gone (two connections close together) must find nothing to
// resume. The one coroutine, WaitForCode, is resumed through a queued call on this object, so
// it goes on outside every socket's signal and never after this object is gone.

CLoopbackRedirect::CLoopbackRedirect(Limits limits) : m_limits(limits) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        Finish({{}, tr("No answer came from the browser in time.")});
    });
}

CLoopbackRedirect::~CLoopbackRedirect() {
    for (const auto& [socket, connection] : m_connections) {
        socket->disconnect(this);
        delete socket;
    }
}

bool CLoopbackRedirect::Listen() {
    // Port 0 lets the system choose a free one, and the loopback address keeps other machines out.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl CLoopbackRedirect::RedirectUri() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

QCoro::Task<CLoopbackRedirect::Outcome>
CLoopbackRedirect::WaitForCode(QString expectedState, std::chrono::milliseconds timeLimit) {
    m_strExpectedState = std::move(expectedState);
    connect(&m_server, &QTcpServer::newConnection, this, &CLoopbackRedirect::OnNewConnection);
    m_deadline.start(timeLimit);
    OnNewConnection(); // those that came while the browser was being opened
    co_return co_await EndAwaiter{this};
}

void CLoopbackRedirect::OnNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        if (m_outcome || OpenConnections() >= m_limits.maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Reading the request ends within the time limit, and so does sending the answer.
        auto* timeLimit = new QTimer(socket);
        timeLimit->setSingleShot(true);
        connect(timeLimit, &QTimer::timeout, this, [this, socket] { Close(socket); });
        timeLimit->start(m_limits.requestTimeLimit);
        m_connections.emplace(socket, Connection{{}, false, timeLimit});
        // What Qt reads ahead of the request is bounded too.
        socket->setReadBufferSize(m_limits.maxRequestSize + 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Close(socket); });
        OnReadyRead(socket);
    }
}

void CLoopbackRedirect::OnReadyRead(QTcpSocket* socket) {
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection& connection = found->second;
    if (connection.answered) {
        socket->readAll(); // what follows the request is not looked at
        return;
    }
    connection.head += socket->read(m_limits.maxRequestSize + 1 - connection.head.size());
    const qsizetype end = RequestHeadEnd(connection.head);
    if (end >= 0 && end <= m_limits.maxRequestSize)
        Serve(socket, ParseRedirectRequest(QByteArrayView(connection.head).first(end)));
    else if (connection.head.size() > m_limits.maxRequestSize)
        Serve(socket, std::nullopt); // anything longer is not a browser's request
}

void CLoopbackRedirect::Serve(QTcpSocket* socket, const std::optional<RedirectRequest>& request) {
    if (!request || request->state != m_strExpectedState) {
        Respond(socket, "400 Bad Request",
                tr("This is not the sign-in Kerbo is waiting for. Nothing was signed in."));
        return;
    }
    if (!request->error.isEmpty() || request->code.isEmpty()) {
        Respond(socket, "200 OK", tr("The sign-in did not succeed. You can close this window."));
        const QString reason =
            request->errorDescription.isEmpty() ? request->error : request->errorDescription;
        Finish({{}, tr("The provider did not grant access: %1").arg(reason).left(300)}, socket);
        return;
    }
    Respond(socket, "200 OK", tr("Kerbo is signed in. You can close this window."));
    Finish({request->code, {}}, socket);
}

void CLoopbackRedirect::Respond(QTcpSocket* socket, QByteArrayView status, const QString& message) {
    Connection& connection = m_connections.at(socket);
    connection.answered = true;
    connection.timeLimit->start(m_limits.requestTimeLimit);
    const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Kerbo"
                            "</title></head><body><p>" +
                            message.toHtmlEscaped().toUtf8() + "</p></body></html>";
    socket->write("HTTP/1.1 " + status.toByteArray() +
                  "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                  "Connection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket->disconnectFromHost(); // once the answer is out
}

void CLoopbackRedirect::Close(QTcpSocket* socket) {
    if (m_connections.erase(socket) == 0)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void CLoopbackRedirect::Finish(Outcome outcome, QTcpSocket* winner) {
    if (m_outcome)
        return;
    m_outcome = std::move(outcome);
    m_deadline.stop();
    m_server.close();
    // The winner's answer goes out; every other connection ends now.
    QList<QTcpSocket*> others;
    for (const auto& [socket, connection] : m_connections) {
        if (socket != winner)
            others.append(socket);
    }
    for (QTcpSocket* socket : others)
        Close(socket);
    if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
        QMetaObject::invokeMethod(
            this, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}
