#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <coroutine>
#include <optional>
#include <unordered_map>

class QTcpSocket;
struct RedirectRequest;

// How much the listener gives each connection, and how many it keeps open.
struct LoopbackLimits {
    qsizetype maxRequestSize = 16 * 1024; // a browser's request head fits in this
    std::chrono::milliseconds requestTimeLimit = std::chrono::seconds(10);
    int maxConnections = 128;
};

// Where the browser brings the user back after the provider's consent page (RFC 8252 section
// 7.3): a listener on 127.0.0.1 at a port the system picks. Any process on the machine can
// connect, and browsers open spare connections: every connection is read side by side, each
// within its own size and time limit, and past a number of open connections new ones are
// closed at once. Requests that do not carry the expected state get an error page; the first
// that does ends the wait, and the listener closes with every other connection.
class CLoopbackRedirect : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        QString code;  // the authorization code, or empty
        QString error; // why there is none, for the user
    };
    using Limits = LoopbackLimits;

    explicit CLoopbackRedirect(Limits limits = {});
    ~CLoopbackRedirect() override;

    // False when no port could be had.
    bool Listen();
    // "http://127.0.0.1:<port>/", the redirect URI to register with the request.
    QUrl RedirectUri() const;
    // Serves the connections until one brings the expected state, or the time is up. Called
    // once; connections that came before it wait for it.
    QCoro::Task<Outcome> WaitForCode(QString expectedState, std::chrono::milliseconds timeLimit);
    // Connections accepted and not yet closed.
    int OpenConnections() const { return int(m_connections.size()); }

private:
    struct Connection {
        QByteArray head;
        bool answered = false;
        QTimer* timeLimit; // owned by the socket
    };
    // Resumes WaitForCode once the outcome is known.
    struct EndAwaiter {
        CLoopbackRedirect* redirect;
        bool await_ready() const noexcept { return redirect->m_outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept {
            redirect->m_waiting = waiting;
        }
        Outcome await_resume() const { return *redirect->m_outcome; }
    };

    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    void Serve(QTcpSocket* socket, const std::optional<RedirectRequest>& request);
    void Respond(QTcpSocket* socket, QByteArrayView status, const QString& message);
    void Close(QTcpSocket* socket);
    void Finish(Outcome outcome, QTcpSocket* winner = nullptr);

    Limits m_limits;
    QTcpServer m_server;
    QTimer m_deadline;
    QString m_strExpectedState;
    std::unordered_map<QTcpSocket*, Connection> m_connections;
    std::optional<Outcome> m_outcome;
    std::coroutine_handle<> m_waiting;
};
