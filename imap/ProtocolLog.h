#pragma once

#include "imap/ProtocolMask.h"

#include <QByteArray>
#include <QString>

// The protocol log a user switches on for a bug report: every line that each connection sends
// and receives, and what became of the connection, with the time and the configuration's name,
// and never a secret (MaskClientLines). One file for the whole program: created readable by
// its owner only (an existing one is made so), never through a symbolic link, and moved to
// FILE.1 (replacing the one there) before it would grow past its limit.
namespace ProtocolLog {

constexpr qint64 DefaultMaxBytes = 4 * 1024 * 1024;
// An entry longer than this is cut, with the number of bytes left out.
constexpr qsizetype MaxEntryBytes = 4096;

// Starts writing to `path`, after what the file holds already; the reason, for the user, when
// it cannot. A log open before ends first.
QString Open(const QString& path, qint64 maxBytes = DefaultMaxBytes);
void Close();
bool IsOpen();
QString FileName();
// Where the log goes when the user switches it on in the options: Kerbo's folder in the
// user's data directory.
QString DefaultFileName();

// How an entry's text came about: sent to the server, received from it, or a note of the
// connection's own.
enum class Direction { Sent, Received, Note };
// Writes one entry: the time, the name, the direction and the text, whose control bytes are
// written as escapes (\r, \n, \xNN) so that an entry is one line.
void Write(const QString& name, Direction direction, QByteArrayView text);

} // namespace ProtocolLog

// The protocol log's view of one connection: cuts what it sends (masked) and receives into
// entries. What it sends is masked also while no log is open, so that a log opened in the
// middle of a conversation knows where a secret stands.
class ProtocolLogStream {
public:
    // The configuration's name the entries carry.
    void SetName(const QString& name) { m_name = name; }
    const QString& Name() const { return m_name; }

    void Sent(QByteArrayView bytes);
    void Received(QByteArrayView bytes);
    void Note(const QString& text);

private:
    QString m_name;
    ClientMaskState m_sent;
    QByteArray m_received;        // a received line whose end has not come yet, up to the cap
    qsizetype m_receivedLeft = 0; // bytes of that line beyond the cap
};
