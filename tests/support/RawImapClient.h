#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTcpSocket>

#include <optional>

// A second IMAP client for tests, independent of the one under test: plain text to 127.0.0.1,
// one command at a time, each reply waited for (blocking) within a time limit. It stands for
// the user's own mail client, which has the mailbox open too.
class RawImapClient {
public:
    // Connects and reads the greeting.
    bool Open(quint16 port);
    bool Login(const QString& user, const QString& password);
    // Sends "tN <command>" and returns the reply's lines, the tagged completion last; empty
    // when the connection failed or no completion came in time.
    QList<QByteArray> Command(const QByteArray& command);
    // Whether a reply ends in OK.
    static bool IsOk(const QList<QByteArray>& reply);

private:
    std::optional<QByteArray> ReadLine(const QDeadlineTimer& deadline);

    QTcpSocket m_socket;
    int m_tag = 0;
};
