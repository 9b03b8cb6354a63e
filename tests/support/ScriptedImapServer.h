#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

// An IMAP server on 127.0.0.1 that plays a script to the first client that connects: it waits
// for command lines it expects, answers with exactly the bytes it is given (split and paused
// where asked), closes, or falls silent. It records every command it receives; a command with
// literals counts as one, literals inline, and a synchronising literal gets "+ go ahead" unless
// the script says otherwise.
//
// In answers, "{tag}" stands for the tag of the last command received; DONE, which ends an
// IDLE and has no tag, leaves it the IDLE's.
class ScriptedImapServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedImapServer(QObject* parent = nullptr);

    quint16 Port() const { return m_server.serverPort(); }

    // Waits for the next command and checks it against the pattern.
    ScriptedImapServer& Expect(const QString& pattern);
    ScriptedImapServer& Send(const QByteArray& bytes);
    // Sends the bytes in pieces, cut at the given offsets, each piece after a pause.
    ScriptedImapServer& SendSplit(const QByteArray& bytes, const QList<qsizetype>& offsets,
                                  std::chrono::milliseconds pause = std::chrono::milliseconds(5));
    ScriptedImapServer& Pause(std::chrono::milliseconds pause);
    ScriptedImapServer& Close();
    // Synchronising literals that follow get no go-ahead: the line announcing one counts as the
    // whole command, which the script can then refuse.
    ScriptedImapServer& WithholdGoAhead();

    // The commands received, without their line ends.
    const QList<QByteArray>& Received() const { return m_received; }
    // Empty while the script went as written; otherwise what went wrong first.
    const QString& Failure() const { return m_failure; }
    // Whether every step has been played.
    bool Finished() const { return m_next == m_steps.size(); }
    bool ClientConnected() const { return m_client != nullptr; }

signals:
    void commandReceived();

private:
    struct Step {
        enum Kind { Expect, Send, Pause, Close, WithholdGoAhead } kind;
        QByteArray bytes;
        QRegularExpression pattern;
        std::chrono::milliseconds pause{0};
    };

    void OnNewConnection();
    void OnReadyRead();
    bool TakeCommand(QByteArray& command);
    void Play();

    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_pausing = false;
    bool m_goAhead = true;
    QByteArray m_input;
    QByteArray m_command;        // a command being received, up to its current literal
    qsizetype m_literalLeft = 0; // bytes of that literal still to come
    QList<QByteArray> m_pending; // commands received, not yet expected
    QList<QByteArray> m_received;
    QByteArray m_lastTag;
    QString m_failure;
};
