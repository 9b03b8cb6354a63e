#pragma once

#include <QString>
#include <QtGlobal>

// One version of a file on disk: a rewrite gives a new file identity, an edit in place new
// times. The times are as fine as the file system keeps them.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 file = 0;
    qint64 size = 0;
    qint64 modified = 0;
    qint64 changed = 0;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOfPath(const QString& path);
// The stamp of a file open under this C run-time handle (QFile::handle()).
FileStamp StampOfOpenFile(int handle);
// True only when no process of that id runs any more.
bool IsProcessGone(qint64 pid);
// Puts the file `from` in the place of `to` in one step, replacing what was there.
bool MoveOverFile(const QString& from, const QString& to);
