/*
 * Takes stamps of files, by path or by open descriptor, tells whether a process has ended, and
 * moves one file over another. Both kinds of stamp pass through the same reading of a handle, so
 * they can be compared. A file that cannot be read gives a default stamp, not an error.
 */
#include "config/FileStamp.h"

#include <io.h>
#include <windows.h>

namespace {

qint64 Ticks(const FILETIME& time) {
    // The high half is widened before the shift; shifted as 32 bits it would be lost.
    return qint64((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FileStamp StampOfHandle(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info))
        return {};
    // Windows keeps no change time apart from the write time.
    return {true,
            info.dwVolumeSerialNumber,
            (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
            Ticks(info.ftLastWriteTime),
            Ticks(info.ftLastWriteTime)};
}

std::wstring Native(const QString& path) {
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\')).toStdWString();
}

} // namespace

FileStamp StampOfPath(const QString& path) {
    // Opened for its attributes only, sharing everything, so that no writer is in the way.
    const HANDLE file =
        CreateFileW(Native(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const FileStamp stamp = StampOfHandle(file);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return stamp;
}

FileStamp StampOfOpenFile(int handle) {
    // The descriptor keeps owning this handle, so it is not closed here, unlike the one
    // StampOfPath opens.
    return StampOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(handle)));
}

// Errs towards false: a process that exists but may not be opened, as on access denied, counts as
// still running.
bool IsProcessGone(qint64 pid) {
    if (pid <= 0)
        return false;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
}

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails.
bool MoveOverFile(const QString& from, const QString& to) {
    return MoveFileExW(Native(from).c_str(), Native(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
