/*
 * Waits on a local port for the browser to return with a sign-in result. Listen must succeed
 * before RedirectUri is read, since the port is known only then. WaitForCode takes connections one
 * at a time, reads each head, and refuses those that QueryOf rejects or whose state differs. The
 * first match closes the server and yields a code or an error text; running out of time yields an
 * error too.
 */
#include "oauth/LoopbackRedirect.h"

#include <QCoroIODevice>
#include <QCoroTcpServer>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

using namespace std::chrono_literals;

// A browser's request fits in this; anything longer is not one.
constexpr qsizetype maxRequestSize = 16 * 1024;
// Bounds both the reading of one head and the life of a socket after its answer.
constexpr auto requestTimeLimit = 10s;

// The request's head up to its empty line, or empty when it did not come in time.
QCoro::Task<QByteArray> ReadRequestHead(QTcpSocket& socket) {
    // One deadline covers the whole head, so a client sending a byte at a time cannot extend it.
    const QDeadlineTimer deadline(requestTimeLimit);
    QByteArray head;
    while (!head.contains("\r\n\r\n") && head.size() <= maxRequestSize) {
        // Bytes already buffered are taken first, as no new ready signal need come for them.
        if (socket.bytesAvailable() == 0) {
            const auto remaining = std::chrono::milliseconds(deadline.remainingTime());
            if (deadline.hasExpired() || !co_await qCoro(socket).waitForReadyRead(remaining))
                co_return QByteArray();
        }
        // Reads at most one byte beyond the limit, enough to tell an oversized head: with 16000
        // bytes held, up to 385 more are taken, and a total of 16385 is refused below.
        head += socket.read(maxRequestSize + 1 - head.size());
    }
    co_return head.size() <= maxRequestSize ? head : QByteArray();
}

// The query of "GET <target> HTTP/1.x", or nothing for any other first line.
std::optional<QUrlQuery> QueryOf(const QByteArray& head) {
    // "GET /?state=a&code=b HTTP/1.1" gives three words, the second being the target.
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    if (words.size() != 3 || words[0] != "GET" || !words[2].startsWith("HTTP/1."))
        return std::nullopt;
    const QUrl target = QUrl::fromEncoded(words[1]);
    // Only the root path counts, so a browser's extra request for "/favicon.ico" is refused and
    // the wait goes on.
    if (!target.isValid() || target.path() != QStringLiteral("/"))
        return std::nullopt;
    return QUrlQuery(target);
}

// Answers and lets the socket go once the answer is out (or after a while, if it never is).
void Respond(std::unique_ptr<QTcpSocket> owned, QByteArrayView status, QByteArrayView message) {
    // From here the socket deletes itself, on disconnection or when the timer fires, whichever is
    // first.
    QTcpSocket& socket = *owned.release();
    QObject::connect(&socket, &QAbstractSocket::disconnected, &socket, &QObject::deleteLater);
    QTimer::singleShot(requestTimeLimit, &socket, &QObject::deleteLater);
    const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Kerbo"
                            "</title></head><body><p>" +
                            message.toByteArray() + "</p></body></html>";
    socket.write("HTTP/1.1 " + status.toByteArray() +
                 "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                 "Connection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    socket.flush();
    // Closes only after the pending bytes are written, so the page is not cut short.
    socket.disconnectFromHost();
}

} // namespace

bool CLoopbackRedirect::Listen() {
    // Port 0 lets the system choose a free one, and the loopback address keeps other machines out.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl CLoopbackRedirect::RedirectUri() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

QCoro::Task<CLoopbackRedirect::Outcome>
CLoopbackRedirect::WaitForCode(QString expectedState, std::chrono::milliseconds timeLimit) {
    const QDeadlineTimer deadline(timeLimit);
    while (!deadline.hasExpired()) {
        const auto remaining = std::chrono::milliseconds(deadline.remainingTime());
        std::unique_ptr<QTcpSocket> socket(
            co_await qCoro(m_server).waitForNewConnection(remaining));
        // A null socket means the wait ended without a connection; the loop condition then decides
        // whether time is left.
        if (!socket)
            continue;
        const QByteArray head = co_await ReadRequestHead(*socket);
        const std::optional<QUrlQuery> query = QueryOf(head);
        // Checked before error or code is read, so neither counts unless the state matches.
        if (!query || query->queryItemValue(QStringLiteral("state")) != expectedState) {
            Respond(std::move(socket), "400 Bad Request",
                    "This is not the sign-in Kerbo is waiting for. Nothing was signed in.");
            continue;
        }
        // Closed before answering, so no later request can bring a second result.
        m_server.close();
        // Full decoding restores escaped characters: "4%2Fabc" becomes "4/abc".
        const QString error = query->queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        const QString code = query->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        // An error outweighs a code sent with it, and an empty code counts as a refusal.
        if (!error.isEmpty() || code.isEmpty()) {
            Respond(std::move(socket), "200 OK",
                    "The sign-in did not succeed. You can close this window.");
            const QString description =
                query->queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
            // The cut to 300 characters applies to the whole sentence, prefix included, as the
            // description comes from the request and may be long.
            co_return Outcome{{},
                              QStringLiteral("The provider did not grant access: %1")
                                  .arg(description.isEmpty() ? error : description)
                                  .left(300)};
        }
        Respond(std::move(socket), "200 OK", "Kerbo is signed in. You can close this window.");
        co_return Outcome{code, {}};
    }
    m_server.close();
    co_return Outcome{{}, QStringLiteral("No answer came from the browser in time.")};
}
