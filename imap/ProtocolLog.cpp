/*
 * Appends time-stamped, one-line entries to a single log file that every connection shares. Each
 * ProtocolLogStream turns its connection's bytes into entries: sent bytes go through
 * MaskClientLines, while received ones are gathered into lines here, and both end in WriteEntry.
 * That function drops the entry while no log is open, and otherwise caps, escapes and, when the
 * size limit calls for it, rotates first. A failed write or rotation leaves the file closed, so
 * logging stays off until Open is called again. The shared state is used without a lock, so the
 * calls must not overlap.
 */
#include "imap/ProtocolLog.h"

#include "imap/ImapLogging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct LogFile {
    QFile file;
    QString path;
    // Counted here rather than asked of the file for each entry; Open, Rotate and WriteEntry must
    // keep it in step with what is on disk.
    qint64 size = 0;
    qint64 maxBytes = ProtocolLog::DefaultMaxBytes;
};

LogFile& Log() {
    static LogFile log;
    return log;
}

// Opens the file for appending, created readable by its owner only; `fresh`: it must not exist
// yet. The reason, for the user, when it cannot be opened.
QString OpenFile(QFile& file, const QString& path, bool fresh) {
#ifdef Q_OS_WIN
    if (QFileInfo(path).isSymLink())
        return QCoreApplication::translate("ProtocolLog", "it is a symbolic link");
    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    if (fresh)
        mode |= QIODevice::NewOnly;
    file.setFileName(path);
    if (!file.open(mode, QFile::ReadOwner | QFile::WriteOwner))
        return file.errorString();
    return {};
#else
    // O_NOFOLLOW: a symbolic link put in the log's place must not redirect it.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (fresh ? O_EXCL : 0);
    // The mode 0600 counts only when this call creates the file; one that exists keeps its own
    // mode, which is dealt with below.
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0) {
        return errno == ELOOP ? QCoreApplication::translate("ProtocolLog", "it is a symbolic link")
                              : QString::fromLocal8Bit(std::strerror(errno));
    }
    // The checks look at the open descriptor, not the path, so they hold for the very file that
    // will be written even if the path is changed meanwhile. Only the owner's bits survive the
    // change of mode: 0644 becomes 0600.
    struct stat status {};
    QString problem;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        problem = QCoreApplication::translate("ProtocolLog", "it is not a regular file");
    else if (status.st_uid != ::geteuid())
        problem = QCoreApplication::translate("ProtocolLog", "it belongs to another user");
    else if ((status.st_mode & 077) != 0 && ::fchmod(fd, status.st_mode & 0700) != 0)
        problem = QCoreApplication::translate("ProtocolLog", "it cannot be made private");
    // From a successful open on, the QFile owns the descriptor and closes it; on either failure it
    // is still ours to close.
    if (!problem.isEmpty() ||
        !file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return problem.isEmpty() ? file.errorString() : problem;
    }
    return {};
#endif
}

// FILE becomes FILE.1, and a new FILE is begun.
bool Rotate(LogFile& log) {
    const QString& path = log.path;
    // The file is closed before the rename because Windows does not let an open one be renamed.
    // The old FILE.1 has to go first, since QFile::rename does not overwrite. The new file is
    // opened as fresh, so anything that has appeared at the path in between ends the log instead
    // of being appended to.
    log.file.close();
    const QString previous = path + QStringLiteral(".1");
    QFile::remove(previous);
    QString problem;
    if (!QFile::rename(path, previous))
        problem = QCoreApplication::translate("ProtocolLog", "it could not be renamed");
    else
        problem = OpenFile(log.file, path, true);
    if (!problem.isEmpty()) {
        qCWarning(lcImap).noquote() << "the protocol log" << path << "ends:" << problem;
        return false;
    }
    log.size = 0;
    return true;
}

QByteArray Escaped(QByteArrayView text) {
    QByteArray escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be escaped; the
        // cast lets UTF-8 text through unchanged. A tab becomes \x09.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            escaped += c;
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += "\\x";
            escaped += QByteArray::number(byte, 16).rightJustified(2, '0');
        }
    }
    return escaped;
}

const char* Mark(ProtocolLog::Direction direction) {
    switch (direction) {
    case ProtocolLog::Direction::Sent:
        return "C:";
    case ProtocolLog::Direction::Received:
        return "S:";
    case ProtocolLog::Direction::Note:
        break;
    }
    return "--";
}

// `leftOut`: bytes of the entry that were not kept.
void WriteEntry(const QString& name, ProtocolLog::Direction direction, QByteArrayView text,
                qsizetype leftOut) {
    LogFile& log = Log();
    if (!log.file.isOpen())
        return;
    // The cap counts bytes before escaping, so the written line can be longer. A text of 5000
    // bytes keeps 4096 and reports 904 more.
    if (text.size() > ProtocolLog::MaxEntryBytes) {
        leftOut += text.size() - ProtocolLog::MaxEntryBytes;
        text = text.first(ProtocolLog::MaxEntryBytes);
    }
    QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toLatin1();
    line += " [" + Escaped(name.toUtf8()) + "] " + Mark(direction) + ' ' + Escaped(text);
    if (leftOut > 0)
        line += " ... (" + QByteArray::number(leftOut) + " bytes more)";
    line += '\n';
    // An empty file is never rotated, so an entry larger than the whole limit is still written,
    // and FILE.1 is not replaced by an empty file.
    if (log.size > 0 && log.size + line.size() > log.maxBytes && !Rotate(log))
        return;
    if (log.file.write(line) != line.size()) {
        qCWarning(lcImap).noquote()
            << "the protocol log" << log.path << "ends:" << log.file.errorString();
        log.file.close();
        return;
    }
    log.size += line.size();
}

} // namespace

namespace ProtocolLog {

QString Open(const QString& path, qint64 maxBytes) {
    Close();
    LogFile& log = Log();
    const QString problem = OpenFile(log.file, path, false);
    if (!problem.isEmpty())
        return QCoreApplication::translate("ProtocolLog",
                                           "Kerbo cannot write the protocol log %1: %2.")
            .arg(path, problem);
    log.path = path;
    // What the file already holds counts towards the limit, so a file that is full when opened is
    // rotated at the first entry.
    log.size = log.file.size();
    log.maxBytes = maxBytes;
    qCInfo(lcImap).noquote() << "protocol log:" << path;
    return {};
}

void Close() {
    Log().file.close();
}

bool IsOpen() {
    return Log().file.isOpen();
}

QString FileName() {
    // The path outlives Close, hence the test.
    return IsOpen() ? Log().path : QString();
}

// Only forms the path. Open creates the file but not its folder, which must exist by then.
QString DefaultFileName() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Orvane/Kerbo/protocol.log");
}

void Write(const QString& name, Direction direction, QByteArrayView text) {
    WriteEntry(name, direction, text, 0);
}

} // namespace ProtocolLog

void ProtocolLogStream::Sent(QByteArrayView bytes) {
    const QList<QByteArray> entries = MaskClientLines(bytes, m_sent);
    for (const QByteArray& entry : entries)
        ProtocolLog::Write(m_name, ProtocolLog::Direction::Sent, entry);
}

void ProtocolLogStream::Received(QByteArrayView bytes) {
    // Without a log the partial line is dropped, so a log opened in the middle of a line starts
    // with the rest of that line.
    if (!ProtocolLog::IsOpen()) {
        m_received.clear();
        m_receivedLeft = 0;
        return;
    }
    while (!bytes.isEmpty()) {
        const qsizetype lf = bytes.indexOf('\n');
        QByteArrayView part = lf < 0 ? bytes : bytes.first(lf);
        if (lf >= 0 && part.endsWith('\r'))
            part.chop(1);
        // Never negative, as m_received does not grow past the cap. With 4000 bytes held and a
        // part of 200, 96 are kept and 104 counted as left out.
        const qsizetype kept = qMin(part.size(), ProtocolLog::MaxEntryBytes - m_received.size());
        m_received += part.first(kept);
        m_receivedLeft += part.size() - kept;
        if (lf < 0)
            return;
        bytes = bytes.sliced(lf + 1);
        // A CR that ended the previous piece was stored before its LF came. It is taken off only
        // if nothing was left out, because otherwise the last byte kept lies inside the line.
        if (m_receivedLeft == 0 && m_received.endsWith('\r'))
            m_received.chop(1);
        // Calls WriteEntry directly, since Write cannot pass on the count of bytes already
        // dropped.
        WriteEntry(m_name, ProtocolLog::Direction::Received, m_received, m_receivedLeft);
        m_received.clear();
        m_receivedLeft = 0;
    }
}

void ProtocolLogStream::Note(const QString& text) {
    ProtocolLog::Write(m_name, ProtocolLog::Direction::Note, text.toUtf8());
}
