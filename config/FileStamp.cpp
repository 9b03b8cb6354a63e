/*
 * Wraps the POSIX calls behind the settings store's file handling: stamps that show whether a file
 * changed, a check for ended processes, and replacement by rename.
 */
#include "config/FileStamp.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

qint64 Nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp StampOf(const struct stat& info) {
    return {true,
            quint64(info.st_dev),
            quint64(info.st_ino),
            qint64(info.st_size),
            Nanoseconds(info.st_mtim),
            Nanoseconds(info.st_ctim)};
}

} // namespace

FileStamp StampOfPath(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return StampOf(info);
}

FileStamp StampOfOpenFile(int handle) {
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        return {};
    return StampOf(info);
}

bool IsProcessGone(qint64 pid) {
    // Signal 0 only probes. EPERM means the process runs under another user, so just ESRCH counts
    // as gone; ids of 0 or below would address process groups.
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool MoveOverFile(const QString& from, const QString& to) {
    // rename fails across file systems, so both paths must lie on the same one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
