#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

// The faults chaos mode can put into a reply.
enum class ChaosFault {
    None,
    DropAtByte,        // part of the reply, cut at a random byte, then the connection closes
    Delay,             // the reply comes only after the client's time limit
    Bye,               // BYE in place of the reply, then the connection closes
    Garbage,           // lines of random bytes ahead of the reply
    OverLongLine,      // a line longer than the client's cap ahead of the reply
    UntaggedFlood,     // tens of thousands of untagged lines ahead of the reply
    StrayLiteral,      // a literal, holding lines that look like responses, where none belongs
    NulAndInvalidUtf8, // lines with NUL bytes and invalid UTF-8 ahead of the reply
    ExistsDown,        // an EXISTS below the message count, with no EXPUNGE
    ExpungeOutOfRange, // EXPUNGEs of 0 and of numbers above the message count
    SearchOutOfRange,  // a SEARCH line naming 0 and numbers above the message count
    HugeNumbers,       // numbers too large for 32 bits, negative numbers, the largest ones
    NeverGreet,        // the connection is dropped and the next one gets no greeting
};
constexpr int chaosFaultCount = int(ChaosFault::NeverGreet) + 1;
QString ChaosFaultName(ChaosFault fault);

// How the chaos mode's server behaves when no fault is armed, and what its faults need to know.
struct ChaosOptions {
    bool esearch = false;                 // announce ESEARCH
    bool uidNext = true;                  // SELECT gives [UIDNEXT]
    qsizetype overLongLine = 64 * 1024;   // longer than the client's cap
    std::chrono::milliseconds delay{500}; // longer than the client's reply limit
    bool idle = false;                    // announce IDLE, and report changes while idling
    char delimiter = '/';                 // the hierarchy delimiter LIST gives
    bool listStatus = false;              // announce LIST-STATUS and answer it
    // Ways of GNU Mailutils' imap4d:
    bool brokenUidStar = false;         // a search of "UID n:*" finds nothing
    bool freshEmptyUidValidity = false; // an empty mailbox has a new UIDVALIDITY at each SELECT
    bool idleWithoutReports = false;    // IDLE is announced and accepted, and reports nothing
};

// A message of the mailbox the chaos mode serves.
struct ChaosMessage {
    quint32 uid = 0;
    bool seen = false;
    bool deleted = false;
};

// A folder besides the one the chaos mode's SELECT opens, known by STATUS and LIST alone.
struct ChaosFolder {
    quint32 uidValidity = 0;
    quint32 nextUid = 1;
    QList<ChaosMessage> messages;
};

// Hands out every connection as a QSslSocket, so that a script can start TLS on one.
class TlsCapableServer : public QTcpServer {
    Q_OBJECT
protected:
    void incomingConnection(qintptr descriptor) override;
};

// An IMAP server on 127.0.0.1 that plays a script to the first client that connects: it waits
// for command lines it expects, answers with exactly the bytes it is given (split and paused
// where asked), closes, or falls silent. It records every command it receives; a command with
// literals counts as one, literals inline, and a synchronising literal gets "+ go ahead" unless
// the script says otherwise.
//
// In answers, "{tag}" stands for the tag of the last command received; DONE, which ends an
// IDLE and has no tag, leaves it the IDLE's. Once the script has been played to its end, the
// server answers the client's goodbye as a server would: DONE ends the IDLE, LOGOUT gets BYE
// and its completion, and the connection closes; other commands get no answer.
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
    // Starts TLS on the connection as the server side, with this certificate and key (after
    // answering STARTTLS, say).
    ScriptedImapServer& StartTls(const QSslCertificate& certificate, const QSslKey& key);

    // The commands received, without their line ends.
    const QList<QByteArray>& Received() const { return m_received; }

    // Chaos mode: in place of a script, serves one mailbox to every client that connects, a new
    // connection replacing the old. It answers CAPABILITY, LOGIN, SELECT, NOOP, the searches of a
    // check (plain or ESEARCH), FETCH of UIDs and IDLE as a compliant server would (unless the
    // options give it the ways of another), and reports the
    // changes made between commands (Deliver, SetSeen, ...) to the connection that has the
    // mailbox selected, unless an armed fault spoils a reply.
    void ServeChaos(const ChaosOptions& options);
    // Arms `fault` for the reply to the command after the next `commandsBefore` ones; random
    // choices of the fault (where to cut, how much garbage) follow `seed`. NeverGreet drops the
    // current connection at once and withholds the next greeting.
    void ArmFault(ChaosFault fault, int commandsBefore, quint32 seed);
    // Whether a fault is armed that has not been played yet.
    bool FaultArmed() const { return m_fault != ChaosFault::None || m_withholdGreeting; }
    void Deliver();
    void SetSeen(qsizetype index);
    void SetDeleted(qsizetype index);
    void Expunge(qsizetype index);
    const QList<ChaosMessage>& Messages() const { return m_messages; }
    // Further folders, named as on the wire (modified UTF-7), which STATUS and LIST tell of; a
    // folder deleted and added again gets another UIDVALIDITY.
    void AddFolder(const QByteArray& name);
    void DeliverTo(const QByteArray& folder, bool seen = false);
    void DeleteFolder(const QByteArray& name);
    // The connections accepted so far, in either mode.
    int Connections() const { return m_connections; }
    // Empty while the script went as written; otherwise what went wrong first.
    const QString& Failure() const { return m_failure; }
    // Whether every step has been played.
    bool Finished() const { return m_next == m_steps.size(); }
    bool ClientConnected() const { return m_client != nullptr; }

signals:
    void commandReceived();

private:
    struct Step {
        enum Kind { Expect, Send, Pause, Close, WithholdGoAhead, StartTls } kind;
        QByteArray bytes;
        QRegularExpression pattern;
        std::chrono::milliseconds pause{0};
    };

    void OnNewConnection();
    void OnChaosConnection(QTcpSocket* socket);
    void OnReadyRead();
    QByteArray ChaosReply(const QByteArray& command);
    QByteArray SearchReply(const QByteArray& tag, const QByteArray& criteria) const;
    QByteArray FetchReply(const QByteArray& tag, const QByteArray& set) const;
    QByteArray StatusReply(const QByteArray& tag, const QByteArray& arguments) const;
    QByteArray ListReply(const QByteArray& tag, const QByteArray& arguments) const;
    void SendChaos(QByteArray reply);
    QByteArray Spoiled(ChaosFault fault, QRandomGenerator& random) const;
    bool TakeCommand(QByteArray& command);
    void Play();
    void AnswerGoodbye();

    TlsCapableServer m_server;
    QSslConfiguration m_tls;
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

    bool m_chaos = false;
    ChaosOptions m_chaosOptions;
    QList<ChaosMessage> m_messages;
    quint32 m_nextUid = 1;
    quint32 m_uidValidity = 1;
    QByteArray m_idleTag; // of the IDLE running, until DONE
    bool m_selected = false;
    QByteArray m_untold; // what the selected connection has yet to be told
    ChaosFault m_fault = ChaosFault::None;
    int m_commandsBeforeFault = 0;
    quint32 m_faultSeed = 0;
    bool m_withholdGreeting = false;
    QMap<QByteArray, ChaosFolder> m_folders;
    quint32 m_nextUidValidity = 100;
    int m_connections = 0;
};
