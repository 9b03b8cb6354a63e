#pragma once

#include <QCoroTask>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

// Where the browser brings the user back after the provider's consent page (RFC 8252 section
// 7.3): a listener on 127.0.0.1 at a port the system picks. It answers requests that do not
// carry the expected state with an error page and goes on waiting; the first that does ends
// the wait, and the listener closes.
class CLoopbackRedirect {
public:
    struct Outcome {
        QString code;  // the authorization code, or empty
        QString error; // why there is none, for the user
    };

    // False when no port could be had.
    bool Listen();
    // "http://127.0.0.1:<port>/", the redirect URI to register with the request.
    QUrl RedirectUri() const;
    QCoro::Task<Outcome> WaitForCode(QString expectedState, std::chrono::milliseconds timeLimit);

private:
    QTcpServer m_server;
};
