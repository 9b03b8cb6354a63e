#include "tests/support/ScriptedImapServer.h"

#include <QTimer>

namespace {

// The length of the literal a command line announces at its end, and whether the client waits
// for a go-ahead; -1 when the line ends otherwise.
qsizetype LiteralAnnounced(const QByteArray& line, bool* synchronising) {
    static const QRegularExpression marker(QStringLiteral("\\{(\\d+)(\\+?)\\}$"));
    const auto match = marker.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return -1;
    *synchronising = match.captured(2).isEmpty();
    return match.captured(1).toLongLong();
}

} // namespace

ScriptedImapServer::ScriptedImapServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedImapServer::OnNewConnection);
    m_server.listen(QHostAddress::LocalHost, 0);
}

ScriptedImapServer& ScriptedImapServer::Expect(const QString& pattern) {
    m_steps.append({Step::Expect, {}, QRegularExpression(pattern), {}});
    return *this;
}

ScriptedImapServer& ScriptedImapServer::Send(const QByteArray& bytes) {
    m_steps.append({Step::Send, bytes, {}, {}});
    return *this;
}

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

ScriptedImapServer& ScriptedImapServer::WithholdGoAhead() {
    m_steps.append({Step::WithholdGoAhead, {}, {}, {}});
    return *this;
}

void ScriptedImapServer::OnNewConnection() {
    QTcpSocket* socket = m_server.nextPendingConnection();
    if (m_client) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_client = socket;
    m_client->setParent(this);
    connect(m_client, &QTcpSocket::readyRead, this, &ScriptedImapServer::OnReadyRead);
    Play();
}

void ScriptedImapServer::OnReadyRead() {
    m_input.append(m_client->readAll());
    QByteArray command;
    while (TakeCommand(command)) {
        m_received.append(command);
        m_pending.append(command);
        emit commandReceived();
    }
    Play();
}

bool ScriptedImapServer::TakeCommand(QByteArray& command) {
    for (;;) {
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
        m_command.append("\r\n");
        m_literalLeft = literal;
        if (synchronising)
            m_client->write("+ go ahead\r\n");
    }
}

void ScriptedImapServer::Play() {
    while (m_client && !m_pausing && m_failure.isEmpty() && m_next < m_steps.size()) {
        const Step& step = m_steps[m_next];
        switch (step.kind) {
        case Step::Expect: {
            if (m_pending.isEmpty())
                return;
            const QByteArray command = m_pending.takeFirst();
            if (!step.pattern.match(QString::fromUtf8(command)).hasMatch()) {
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
            QByteArray bytes = step.bytes;
            m_client->write(bytes.replace("{tag}", m_lastTag));
            m_client->flush();
            break;
        }
        case Step::Pause:
            m_pausing = true;
            QTimer::singleShot(step.pause, this, [this] {
                m_pausing = false;
                Play();
            });
            ++m_next;
            return;
        case Step::Close:
            m_client->disconnectFromHost();
            break;
        case Step::WithholdGoAhead:
            m_goAhead = false;
            break;
        }
        ++m_next;
    }
}
