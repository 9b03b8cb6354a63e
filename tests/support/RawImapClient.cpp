/*
 * A small blocking IMAP client that sends a tagged command and gathers lines up to the completion
 * with the same tag. Open comes first: without a connection Command returns an empty list and
 * Login is false.
 */
#include "tests/support/RawImapClient.h"

#include <QHostAddress>

namespace {

constexpr int timeLimitMs = 10'000;

QByteArray Quoted(const QString& text) {
    QByteArray quoted = text.toUtf8();
    // Backslashes go first, or those added before the quotes would be doubled. The text a"b
    // becomes "a\"b".
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

} // namespace

bool RawImapClient::Open(quint16 port) {
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    if (!m_socket.waitForConnected(timeLimitMs))
        return false;
    const auto greeting = ReadLine(QDeadlineTimer(timeLimitMs));
    return greeting && greeting->startsWith("* OK");
}

bool RawImapClient::Login(const QString& user, const QString& password) {
    return IsOk(Command("LOGIN " + Quoted(user) + ' ' + Quoted(password)));
}

QList<QByteArray> RawImapClient::Command(const QByteArray& command) {
    const QByteArray tag = 't' + QByteArray::number(++m_tag);
    m_socket.write(tag + ' ' + command + "\r\n");
    // One deadline covers the whole reply, so a steady stream of lines cannot extend it.
    const QDeadlineTimer deadline(timeLimitMs);
    QList<QByteArray> reply;
    while (const auto line = ReadLine(deadline)) {
        reply.append(*line);
        // The space keeps t1 from matching a line tagged t10.
        if (line->startsWith(tag + ' '))
            return reply;
    }
    return {};
}

bool RawImapClient::IsOk(const QList<QByteArray>& reply) {
    return !reply.isEmpty() && reply.last().split(' ').value(1) == "OK";
}

std::optional<QByteArray> RawImapClient::ReadLine(const QDeadlineTimer& deadline) {
    // A line already buffered is returned even after the connection closed.
    while (!m_socket.canReadLine()) {
        if (m_socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired() ||
            !m_socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
    }
    return m_socket.readLine().trimmed();
}
