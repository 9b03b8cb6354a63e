/*
 * Plays an IMAP server on a loopback port to one client at a time, in one of two modes. In
 * scripted mode the builder calls only append to m_steps; Play walks them with m_next, and
 * OnReadyRead uses TakeCommand to cut the input into commands that wait in m_pending for an Expect
 * step. In chaos mode ChaosReply answers each command from an in-memory mailbox, and SendChaos
 * spoils one reply when a fault is armed. The mode is looked at when a connection arrives and
 * again for each command, so ServeChaos belongs before the client connects.
 */
#include "tests/support/ScriptedImapServer.h"

#include <QPointer>
#include <QSslSocket>
#include <QTimer>

namespace {

// The length of the literal a command line announces at its end, and whether the client waits
// for a go-ahead; -1 when the line ends otherwise.
qsizetype LiteralAnnounced(const QByteArray& line, bool* synchronising) {
    // Matches only at the end of the line: "{12}" is a synchronising literal, "{12+}" one the
    // client sends without waiting.
    static const QRegularExpression marker(QStringLiteral("\\{(\\d+)(\\+?)\\}$"));
    const auto match = marker.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return -1;
    *synchronising = match.captured(2).isEmpty();
    return match.captured(1).toLongLong();
}

} // namespace

// Hands out QSslSockets, which talk plain text until encryption is started, so one connection can
// be upgraded midway. The StartTls step casts the client to QSslSocket and relies on this.
void TlsCapableServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (socket->setSocketDescriptor(descriptor))
        addPendingConnection(socket);
    else
        delete socket;
}

ScriptedImapServer::ScriptedImapServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedImapServer::OnNewConnection);
    // Port 0 lets the system choose a free port, so servers running side by side do not collide.
    m_server.listen(QHostAddress::LocalHost, 0);
}

// The pattern is searched for anywhere in the command, so a script that means the whole line must
// write ^ and $ itself. Appending a step does not start Play: a step added while the client is
// connected waits for the next input or the end of a pause.
ScriptedImapServer& ScriptedImapServer::Expect(const QString& pattern) {
    m_steps.append({Step::Expect, {}, QRegularExpression(pattern), {}});
    return *this;
}

// "{tag}" in the bytes is filled in when the step is played, because the client's tag is not known
// while the script is being written.
ScriptedImapServer& ScriptedImapServer::Send(const QByteArray& bytes) {
    m_steps.append({Step::Send, bytes, {}, {}});
    return *this;
}

// The offsets count from the start of the bytes and must ascend within them: "abcdef" with {2, 4}
// becomes "ab", pause, "cd", pause, "ef". Each piece is a Send of its own, so a "{tag}" has to lie
// whole within one piece to be replaced.
ScriptedImapServer& ScriptedImapServer::SendSplit(const QByteArray& bytes,
                                                  const QList<qsizetype>& offsets,
                                                  std::chrono::milliseconds pause) {
    qsizetype from = 0;
    for (qsizetype offset : offsets) {
        Send(bytes.sliced(from, offset - from));
        Pause(pause);
        from = offset;
    }
    return Send(bytes.sliced(from));
}

ScriptedImapServer& ScriptedImapServer::Pause(std::chrono::milliseconds pause) {
    m_steps.append({Step::Pause, {}, {}, pause});
    return *this;
}

ScriptedImapServer& ScriptedImapServer::Close() {
    m_steps.append({Step::Close, {}, {}, {}});
    return *this;
}

// Takes effect when Play reaches the step, so it must come before the Expect of the command whose
// literal is to be held up. From then on such a command ends at the line announcing the literal.
ScriptedImapServer& ScriptedImapServer::WithholdGoAhead() {
    m_steps.append({Step::WithholdGoAhead, {}, {}, {}});
    return *this;
}

// Place it right after the Send that accepts the upgrade, as that reply must still go out in plain
// text. The configuration is held once for the server, not per step.
ScriptedImapServer& ScriptedImapServer::StartTls(const QSslCertificate& certificate,
                                                 const QSslKey& key) {
    m_tls = QSslConfiguration::defaultConfiguration();
    m_tls.setLocalCertificate(certificate);
    m_tls.setPrivateKey(key);
    m_steps.append({Step::StartTls, {}, {}, {}});
    return *this;
}

void ScriptedImapServer::OnNewConnection() {
    QTcpSocket* socket = m_server.nextPendingConnection();
    // Counts every connection taken from the queue, including those turned away below.
    ++m_connections;
    if (m_chaos) {
        OnChaosConnection(socket);
        return;
    }
    // A script belongs to a single connection; a second client playing along would take steps
    // meant for the first.
    if (m_client) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_client = socket;
    // The socket starts as a child of the listening server; reparenting ties its lifetime to this
    // object.
    m_client->setParent(this);
    connect(m_client, &QTcpSocket::readyRead, this, &ScriptedImapServer::OnReadyRead);
    // A script usually opens with the greeting, which has to go out before the client has sent
    // anything.
    Play();
}

void ScriptedImapServer::OnReadyRead() {
    m_input.append(m_client->readAll());
    QByteArray command;
    // One readyRead may bring several commands, or only part of one, so this takes whatever is
    // complete and leaves the rest in m_input.
    while (m_client && TakeCommand(command)) {
        m_received.append(command);
        emit commandReceived();
        if (m_chaos)
            SendChaos(ChaosReply(command));
        else
            m_pending.append(command);
    }
    Play();
}

// Takes one complete command, literals included, and returns false when more bytes are needed;
// m_command and m_literalLeft keep the partial state until the next call. "a1 LOGIN {5}", "kerbo
// {5}" and "kerbo" on three lines come out as one command with the line breaks inside it.
bool ScriptedImapServer::TakeCommand(QByteArray& command) {
    for (;;) {
        // Literal bytes are taken by count before any search for a line end, so a line break
        // inside a literal does not end the command.
        if (m_literalLeft > 0) {
            const qsizetype take = qMin(m_literalLeft, m_input.size());
            m_command.append(m_input.first(take));
            m_input.remove(0, take);
            m_literalLeft -= take;
            if (m_literalLeft > 0)
                return false;
        }
        const qsizetype lf = m_input.indexOf('\n');
        if (lf < 0)
            return false;
        QByteArray line = m_input.first(lf);
        m_input.remove(0, lf + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        bool synchronising = false;
        const qsizetype literal = LiteralAnnounced(line, &synchronising);
        m_command.append(line);
        // Without a go-ahead the client sends no literal: the command ends here.
        if (literal < 0 || (synchronising && !m_goAhead)) {
            command = std::exchange(m_command, {});
            return true;
        }
        // Puts back the line end removed above, since the command goes on after it.
        m_command.append("\r\n");
        m_literalLeft = literal;
        if (synchronising)
            m_client->write("+ go ahead\r\n");
    }
}

// Entered again on a new connection, on input and after a pause. Each run goes as far as it can,
// and m_next stays on an Expect that still lacks its command, so the next run resumes there.
void ScriptedImapServer::Play() {
    while (m_client && !m_pausing && m_failure.isEmpty() && m_next < m_steps.size()) {
        const Step& step = m_steps[m_next];
        switch (step.kind) {
        case Step::Expect: {
            if (m_pending.isEmpty())
                return;
            const QByteArray command = m_pending.takeFirst();
            if (!step.pattern.match(QString::fromUtf8(command)).hasMatch()) {
                // A set m_failure stops this loop and AnswerGoodbye for good, so the first
                // mismatch is the one reported and the client gets no further replies.
                m_failure = QStringLiteral("expected /%1/, received \"%2\"")
                                .arg(step.pattern.pattern(), QString::fromUtf8(command));
                return;
            }
            // DONE, which ends an IDLE, has no tag: the IDLE's completion still needs its own.
            if (command != "DONE")
                m_lastTag = command.left(command.indexOf(' '));
            break;
        }
        case Step::Send: {
            // Works on a copy, as replace changes the array in place and the step is const.
            QByteArray bytes = step.bytes;
            m_client->write(bytes.replace("{tag}", m_lastTag));
            // Pushes the bytes to the socket now, before a following step closes the connection or
            // starts TLS.
            m_client->flush();
            break;
        }
        case Step::Pause:
            // Input arriving during the pause is still split into commands, but they wait in
            // m_pending because the loop does not run while this is set.
            m_pausing = true;
            QTimer::singleShot(step.pause, this, [this] {
                m_pausing = false;
                Play();
            });
            // The return skips the increment at the end of the loop; without this one the timer
            // would play the same pause again.
            ++m_next;
            return;
        case Step::Close:
            m_client->disconnectFromHost();
            break;
        case Step::WithholdGoAhead:
            m_goAhead = false;
            break;
        case Step::StartTls: {
            auto* socket = static_cast<QSslSocket*>(m_client);
            socket->setSslConfiguration(m_tls);
            socket->startServerEncryption();
            break;
        }
        }
        ++m_next;
    }
    if (m_next == m_steps.size())
        AnswerGoodbye();
}

// Once the script has ended, lets the client leave in good order, so scripts need not spell out
// the farewell. DONE is completed with the tag of the last expected command: after an IDLE tagged
// a5 the answer is "a5 OK Idle completed." Other commands are dropped without a reply or a
// failure.
void ScriptedImapServer::AnswerGoodbye() {
    while (m_client && m_failure.isEmpty() && !m_pending.isEmpty()) {
        const QByteArray command = m_pending.takeFirst();
        const QByteArray tag = command.left(command.indexOf(' '));
        if (command == "DONE") {
            m_client->write(m_lastTag + " OK Idle completed.\r\n");
        } else if (command.endsWith(" LOGOUT")) {
            m_client->write("* BYE Logging out\r\n" + tag + " OK Logout completed.\r\n");
            m_client->disconnectFromHost();
        }
    }
}

// Chaos mode.

QString ChaosFaultName(ChaosFault fault) {
    // Indexed by the enum's value, so the order must follow ChaosFault. A name missing at the end
    // would leave a null pointer.
    static const char* const names[chaosFaultCount] = {"none",
                                                       "drop at a byte",
                                                       "delay",
                                                       "BYE",
                                                       "garbage",
                                                       "over-long line",
                                                       "flood",
                                                       "stray literal",
                                                       "NUL and bad UTF-8",
                                                       "EXISTS going down",
                                                       "EXPUNGE out of range",
                                                       "SEARCH out of range",
                                                       "huge numbers",
                                                       "never greets"};
    return QString::fromLatin1(names[int(fault)]);
}

namespace {

// Returns message sequence numbers, which start at 1, not UIDs: with unseen messages of UIDs 4, 7
// and 9, a fromUid of 7 gives 2 and 3.
QList<unsigned> Numbers(const QList<ChaosMessage>& messages, bool (*matches)(const ChaosMessage&),
                        quint32 fromUid = 0) {
    QList<unsigned> numbers;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (matches(messages[i]) && messages[i].uid >= fromUid)
            numbers.append(unsigned(i + 1));
    }
    return numbers;
}

bool Unseen(const ChaosMessage& message) {
    return !message.seen;
}

bool Deleted(const ChaosMessage& message) {
    return message.deleted;
}

// No hits give a bare "* SEARCH", which is how IMAP reports an empty result.
QByteArray SearchLine(const QList<unsigned>& numbers) {
    QByteArray line = "* SEARCH";
    for (unsigned n : numbers)
        line += ' ' + QByteArray::number(n);
    return line + "\r\n";
}

QByteArray RandomBytes(QRandomGenerator& random, qsizetype size, bool lineEnds) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        c = char(random.bounded(256));
        // Turns line ends into spaces where the caller needs the bytes to stay on one line.
        if (!lineEnds && (c == '\n' || c == '\r'))
            c = ' ';
    }
    return bytes;
}

} // namespace

void ScriptedImapServer::ServeChaos(const ChaosOptions& options) {
    m_chaos = true;
    m_chaosOptions = options;
}

// The fault strikes once, after the given number of untouched replies: with commandsBefore 2 the
// third reply is hit. The same seed makes the same random choices for the same mailbox and reply.
void ScriptedImapServer::ArmFault(ChaosFault fault, int commandsBefore, quint32 seed) {
    m_fault = fault;
    m_commandsBeforeFault = commandsBefore;
    m_faultSeed = seed;
    // This fault concerns a greeting rather than a reply, so it is moved to a flag for the next
    // connection, and the present client is cut off to make it reconnect.
    if (fault == ChaosFault::NeverGreet) {
        m_fault = ChaosFault::None;
        m_withholdGreeting = true;
        if (m_client)
            m_client->abort();
    }
}

void ScriptedImapServer::Deliver() {
    if (m_chaosOptions.freshEmptyUidValidity && m_messages.isEmpty())
        ++m_uidValidity; // the one it keeps from now on
    m_messages.append({m_nextUid++, false, false});
    // What a selected client has not been told yet gathers here until a reply may carry it.
    if (m_selected)
        m_untold += "* " + QByteArray::number(m_messages.size()) + " EXISTS\r\n";
    // A set m_idleTag means an IDLE is running, the one time the server may report without a
    // command to answer.
    if (m_chaosOptions.idle && !m_idleTag.isEmpty() && m_client)
        m_client->write(std::exchange(m_untold, {}));
}

// For a folder that exists already, this keeps the messages but assigns a new UIDVALIDITY.
void ScriptedImapServer::AddFolder(const QByteArray& name) {
    m_folders[name].uidValidity = m_nextUidValidity++;
}

// Creates the folder if it is not there. Nothing is queued for the client, which learns of the
// message through STATUS or LIST.
void ScriptedImapServer::DeliverTo(const QByteArray& folder, bool seen) {
    ChaosFolder& f = m_folders[folder];
    f.messages.append({f.nextUid++, seen, false});
}

void ScriptedImapServer::DeleteFolder(const QByteArray& name) {
    m_folders.remove(name);
}

// The index counts from 0. The change is not announced; a later search shows it.
void ScriptedImapServer::SetSeen(qsizetype index) {
    m_messages[index].seen = true;
}

void ScriptedImapServer::SetDeleted(qsizetype index) {
    m_messages[index].deleted = true;
}

// The index counts from 0 but the report from 1, so index 0 is told as "* 1 EXPUNGE". Reports must
// keep their order, because each removal shifts the numbers of the messages after it.
void ScriptedImapServer::Expunge(qsizetype index) {
    m_messages.removeAt(index);
    if (m_selected)
        m_untold += "* " + QByteArray::number(index + 1) + " EXPUNGE\r\n";
}

// The newest connection wins, unlike in scripted mode. The mailbox outlives the connection, while
// everything tied to the session is reset; a half-read command left over would otherwise become
// the start of the new client's first one.
void ScriptedImapServer::OnChaosConnection(QTcpSocket* socket) {
    if (m_client) {
        // Comes before the abort so that the old socket's signals no longer reach this object.
        m_client->disconnect(this);
        m_client->abort();
        m_client->deleteLater();
    }
    m_client = socket;
    m_client->setParent(this);
    m_input.clear();
    m_command.clear();
    m_literalLeft = 0;
    m_selected = false;
    m_untold.clear();
    m_idleTag.clear();
    connect(m_client, &QTcpSocket::readyRead, this, &ScriptedImapServer::OnReadyRead);
    // Clears the flag as it reads it, so only one connection goes without a greeting.
    if (!std::exchange(m_withholdGreeting, false))
        m_client->write("* OK IMAP4rev1 chaos ready\r\n");
}

// Builds the reply and updates the session state but writes nothing; SendChaos does that. Reports
// taken from m_untold are gone even if a fault then loses the reply.
QByteArray ScriptedImapServer::ChaosReply(const QByteArray& command) {
    const qsizetype space = command.indexOf(' ');
    const QByteArray tag = command.left(space);
    const QByteArray rest = space < 0 ? QByteArray() : command.mid(space + 1);
    const QByteArray word = rest.split(' ').first().toUpper();
    const QByteArray arguments = rest.mid(word.size() + 1);
    QByteArray capabilities = m_chaosOptions.esearch ? "IMAP4rev1 ESEARCH" : "IMAP4rev1";
    if (m_chaosOptions.idle || m_chaosOptions.idleWithoutReports)
        capabilities += " IDLE";
    if (m_chaosOptions.listStatus)
        capabilities += " LIST-STATUS";
    // DONE has no tag and would otherwise end up as an unknown command, so it is handled before
    // the word is looked at. It completes under the tag kept from the IDLE.
    if (command == "DONE" && !m_idleTag.isEmpty())
        return std::exchange(m_idleTag, {}) + " OK Idle completed\r\n";
    const QByteArray exists = "* " + QByteArray::number(m_messages.size()) + " EXISTS\r\n";
    if (word == "CAPABILITY")
        return "* CAPABILITY " + capabilities + "\r\n" + tag + " OK done\r\n";
    if (word == "LOGIN")
        return tag + " OK [CAPABILITY " + capabilities + "] Logged in\r\n";
    if (word == "SELECT") {
        m_selected = true;
        // The EXISTS in this reply already covers whatever was waiting.
        m_untold.clear();
        if (m_chaosOptions.freshEmptyUidValidity && m_messages.isEmpty())
            ++m_uidValidity;
        QByteArray reply = "* FLAGS (\\Seen \\Deleted)\r\n" + exists + "* OK [UIDVALIDITY " +
                           QByteArray::number(m_uidValidity) + "] UIDs valid\r\n";
        if (m_chaosOptions.uidNext)
            reply += "* OK [UIDNEXT " + QByteArray::number(m_nextUid) + "] Predicted\r\n";
        return reply + tag + " OK [READ-WRITE] Select completed\r\n";
    }
    // The waiting reports come before the current count: with the second of three messages
    // expunged, the client reads "* 2 EXPUNGE" and then "* 2 EXISTS".
    if (word == "NOOP")
        return std::exchange(m_untold, {}) + exists + tag + " OK done\r\n";
    // Tested ahead of the ordinary IDLE, so this option wins when both are set. Waiting reports
    // are not handed over here.
    if (word == "IDLE" && m_chaosOptions.idleWithoutReports) {
        m_idleTag = tag;
        return "+ idling\r\n";
    }
    if (word == "SEARCH")
        return SearchReply(tag, arguments);
    if (word == "FETCH")
        return FetchReply(tag, arguments.split(' ').first());
    if (word == "STATUS")
        return StatusReply(tag, arguments);
    if (word == "LIST")
        return ListReply(tag, arguments);
    if (word == "IDLE" && m_chaosOptions.idle) {
        m_idleTag = tag;
        return "+ idling\r\n" + std::exchange(m_untold, {});
    }
    if (word == "LOGOUT")
        return "* BYE Logging out\r\n" + tag + " OK Logout completed\r\n";
    return tag + " BAD Unknown command\r\n";
}

namespace {
// The mailbox name an argument list begins with: quoted, or an atom.
QByteArray FirstMailboxName(const QByteArray& arguments) {
    if (!arguments.startsWith('"'))
        return arguments.left(arguments.indexOf(' '));
    QByteArray name;
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != '"'; ++i) {
        if (arguments[i] == '\\')
            ++i;
        name.append(arguments[i]);
    }
    return name;
}

QByteArray Quoted(const QByteArray& name) {
    QByteArray quoted = name;
    // Backslashes go first; the other way round, those added in front of quotes would be doubled.
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    return '"' + quoted + '"';
}
} // namespace

// Looks only among the added folders and gives the same four items whatever the command asks for.
QByteArray ScriptedImapServer::StatusReply(const QByteArray& tag,
                                           const QByteArray& arguments) const {
    const QByteArray name = FirstMailboxName(arguments);
    const auto folder = m_folders.constFind(name);
    if (folder == m_folders.cend())
        return tag + " NO Mailbox doesn't exist: " + name + "\r\n";
    return "* STATUS " + Quoted(name) + " (MESSAGES " +
           QByteArray::number(folder->messages.size()) + " UIDNEXT " +
           QByteArray::number(folder->nextUid) + " UIDVALIDITY " +
           QByteArray::number(folder->uidValidity) + " UNSEEN " +
           QByteArray::number(Numbers(folder->messages, Unseen).size()) + ")\r\n" + tag +
           " OK Status completed\r\n";
}

// Ignores the pattern asked for: INBOX comes first, then every added folder. STATUS lines appear
// only if the option is on and the command requests them.
QByteArray ScriptedImapServer::ListReply(const QByteArray& tag, const QByteArray& arguments) const {
    const QByteArray delimiter = "\"" + QByteArray(1, m_chaosOptions.delimiter) + "\"";
    const bool status = m_chaosOptions.listStatus && arguments.contains("STATUS");
    const auto listed = [&](const QByteArray& name, const QList<ChaosMessage>& messages) {
        QByteArray lines = "* LIST (\\HasNoChildren) " + delimiter + ' ' + Quoted(name) + "\r\n";
        if (status)
            lines += "* STATUS " + Quoted(name) + " (MESSAGES " +
                     QByteArray::number(messages.size()) + " UNSEEN " +
                     QByteArray::number(Numbers(messages, Unseen).size()) + ")\r\n";
        return lines;
    };
    QByteArray reply = listed("INBOX", m_messages);
    for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder)
        reply += listed(folder.key(), folder->messages);
    return reply + tag + " OK List completed\r\n";
}

QByteArray ScriptedImapServer::SearchReply(const QByteArray& tag,
                                           const QByteArray& criteria) const {
    const QByteArray done = tag + " OK Search completed\r\n";
    static const QRegularExpression newMail(QStringLiteral("^UNSEEN UID (\\d+):\\*$"));
    if (const auto match = newMail.match(QString::fromLatin1(criteria)); match.hasMatch()) {
        // Finds nothing for an open range, while the explicit range below still works, so a
        // client's fallback from one to the other can be tested.
        if (m_chaosOptions.brokenUidStar)
            return SearchLine({}) + done;
        // With unseen messages of UIDs 3 and 5, "6:*" matches none here, and the step below adds
        // message number 2.
        QList<unsigned> numbers = Numbers(m_messages, Unseen, match.captured(1).toUInt());
        // n:* holds the last message even when its UID is below n.
        if (numbers.isEmpty() && !m_messages.isEmpty() && !m_messages.last().seen)
            numbers.append(unsigned(m_messages.size()));
        return SearchLine(numbers) + done;
    }
    static const QRegularExpression range(QStringLiteral("^UNSEEN UID (\\d+):(\\d+)$"));
    if (const auto match = range.match(QString::fromLatin1(criteria)); match.hasMatch()) {
        const QList<unsigned> from = Numbers(m_messages, Unseen, match.captured(1).toUInt());
        const quint32 to = match.captured(2).toUInt();
        QList<unsigned> numbers;
        for (unsigned n : from) {
            if (m_messages[n - 1].uid <= to)
                numbers.append(n);
        }
        return SearchLine(numbers) + done;
    }
    const QByteArray upper = criteria.toUpper();
    const bool count = upper.startsWith("RETURN (COUNT) ");
    // 15 is the length of "RETURN (COUNT) ", so what remains is the search key alone.
    const QByteArray key = count ? upper.mid(15) : upper;
    if (key != "DELETED" && key != "UNSEEN")
        return tag + " BAD Unknown search\r\n";
    const QList<unsigned> numbers = Numbers(m_messages, key == "DELETED" ? Deleted : Unseen);
    if (!count)
        return SearchLine(numbers) + done;
    return "* ESEARCH (TAG \"" + tag + "\") COUNT " + QByteArray::number(numbers.size()) + "\r\n" +
           done;
}

// Ranges are clipped to the mailbox: with five messages, "2,4:9" gives 2, 4 and 5, and numbers
// beyond the end yield no line but still an OK.
QByteArray ScriptedImapServer::FetchReply(const QByteArray& tag, const QByteArray& set) const {
    QByteArray reply;
    for (const QByteArray& item : set.split(',')) {
        const QList<QByteArray> ends = item.split(':');
        const qsizetype last = qMin<qsizetype>(ends.last().toLongLong(), m_messages.size());
        for (qsizetype n = qMax<qsizetype>(ends.first().toLongLong(), 1); n <= last; ++n)
            reply += "* " + QByteArray::number(n) + " FETCH (UID " +
                     QByteArray::number(m_messages[n - 1].uid) + ")\r\n";
    }
    return reply + tag + " OK Fetch completed\r\n";
}

void ScriptedImapServer::SendChaos(QByteArray reply) {
    // The counter goes down only while a fault is armed, and the fault strikes on the reply that
    // finds it at 0.
    if (m_fault == ChaosFault::None || m_commandsBeforeFault-- > 0) {
        m_client->write(reply);
        return;
    }
    QRandomGenerator random(m_faultSeed);
    // Disarms before acting, so the replies after this one are normal again.
    const ChaosFault fault = std::exchange(m_fault, ChaosFault::None);
    switch (fault) {
    case ChaosFault::DropAtByte:
        // The bound is exclusive, so at least the last byte is missing: a reply of 40 bytes is cut
        // to between 0 and 39. qMax keeps the bound above zero for an empty reply.
        m_client->write(reply.left(random.bounded(qMax<qsizetype>(reply.size(), 1))));
        m_client->disconnectFromHost();
        return;
    case ChaosFault::Delay:
        // The client may be replaced or deleted during the delay, hence the QPointer. Replies to
        // later commands are not held back and can overtake this one.
        QTimer::singleShot(m_chaosOptions.delay, this, [client = QPointer(m_client), reply] {
            if (client)
                client->write(reply);
        });
        return;
    case ChaosFault::Bye:
        m_client->write("* BYE Chaos is shutting down\r\n");
        m_client->disconnectFromHost();
        return;
    default:
        // The true reply follows the disturbance, so a client that copes with the extra bytes
        // still gets its completion.
        m_client->write(Spoiled(fault, random) + reply);
        return;
    }
}

// What a fault puts ahead of a reply.
QByteArray ScriptedImapServer::Spoiled(ChaosFault fault, QRandomGenerator& random) const {
    const QByteArray count = QByteArray::number(m_messages.size());
    QByteArray bytes;
    switch (fault) {
    case ChaosFault::Garbage:
        for (int lines = 1 + random.bounded(5); lines > 0; --lines)
            bytes += RandomBytes(random, random.bounded(300), false) + "\r\n";
        return bytes;
    case ChaosFault::OverLongLine:
        return "* OK " + QByteArray(m_chaosOptions.overLongLine, 'x') + "\r\n";
    case ChaosFault::UntaggedFlood: {
        static const QByteArray kinds[] = {"* OK flood\r\n", "* 1 RECENT\r\n",
                                           "* FLAGS (\\Seen)\r\n", "* SEARCH\r\n"};
        const QByteArray& line = kinds[random.bounded(4)];
        // Between 5,000 and 44,999 copies of the one line chosen.
        return line.repeated(5'000 + random.bounded(40'000));
    }
    case ChaosFault::StrayLiteral: {
        // The literal's content looks like server replies. A client that skips it by its byte
        // count sees none of them; one that reads line by line would believe in 99 messages.
        const QByteArray inside =
            "* 99 EXISTS\r\n* SEARCH 1 2 3\r\n" + RandomBytes(random, random.bounded(200), true);
        return "* OK [ALERT] {" + QByteArray::number(inside.size()) + "}\r\n" + inside + "\r\n";
    }
    case ChaosFault::NulAndInvalidUtf8: {
        static const char bad[] = "* OK bad\0bytes \xc3\x28 \xff\xfe\r\n* NO \xed\xa0\x80\0\r\n";
        // The length is given because the text contains NUL bytes, at which a plain C string would
        // end; the subtraction leaves out the terminator.
        return QByteArray(bad, sizeof bad - 1);
    }
    case ChaosFault::ExistsDown:
        // Halving keeps the number below the true count unless the mailbox is empty: with 10
        // messages it lies between 0 and 5.
        return "* " + QByteArray::number(random.bounded(m_messages.size() + 1) / 2) + " EXISTS\r\n";
    case ChaosFault::ExpungeOutOfRange:
        // Names one number below the first message and one above the last: with 4 messages, 0 and
        // something from 5 to 13.
        return "* 0 EXPUNGE\r\n* " + QByteArray::number(m_messages.size() + 1 + random.bounded(9)) +
               " EXPUNGE\r\n";
    case ChaosFault::SearchOutOfRange:
        return "* SEARCH 0 " + QByteArray::number(m_messages.size() + 1) + ' ' +
               QByteArray::number(m_messages.size() + 1000) + " 4294967295\r\n";
    case ChaosFault::HugeNumbers:
        // Mixes negative numbers with values past 32 and 64 bits, and ends with the true EXISTS so
        // that the last count the client reads is right.
        return "* 99999999999999999999 EXISTS\r\n* -1 EXISTS\r\n* 4294967296 EXPUNGE\r\n"
               "* OK [UIDNEXT 99999999999] x\r\n* OK [UIDVALIDITY -1] x\r\n"
               "* 1 FETCH (UID -3 MODSEQ (99999999999999999999999))\r\n"
               "* SEARCH -5 18446744073709551616 99999999999\r\n"
               "* 4294967295 EXISTS\r\n* " +
               count + " EXISTS\r\n";
    default:
        return bytes;
    }
}
