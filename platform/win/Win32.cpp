#include "platform/win/Win32.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

namespace {

const wchar_t* Wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// Window handles keep to 32 bits, sign-extended in a 64-bit process.
HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(LONG_PTR(qint32(window)));
}

WindowHandle ToHandle(HWND window) {
    return WindowHandle(quintptr(window));
}

QString TitleOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    QString title(length, Qt::Uninitialized);
    const int copied = GetWindowTextW(window, reinterpret_cast<wchar_t*>(title.data()), length + 1);
    title.truncate(copied);
    return title;
}

} // namespace

namespace Win32 {

WindowHandle FindTopLevelWindow(const QString& title) {
    // FindWindow ignores case, and Kerbo's own titles differ only in case: every window it
    // finds is compared again, exactly.
    const wchar_t* wanted = Wide(title);
    for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, wanted); window;
         window = FindWindowExW(nullptr, window, nullptr, wanted)) {
        if (TitleOf(window) == title)
            return ToHandle(window);
    }
    return 0;
}

void RestoreAndRaise(WindowHandle handle) {
    const HWND window = ToHwnd(handle);
    if (!IsWindow(window))
        return;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window);
}

void Flash(WindowHandle window, bool on) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = ToHwnd(window);
    flash.dwFlags = on ? FLASHW_ALL | FLASHW_TIMER : FLASHW_STOP;
    FlashWindowEx(&flash);
}

void Beep(int frequency, int milliseconds) {
    ::Beep(DWORD(frequency), DWORD(milliseconds));
}

void PlaySoundFile(const QString& fileName) {
    if (fileName.isEmpty()) {
        PlaySoundW(nullptr, nullptr, 0);
        return;
    }
    // Without SND_NODEFAULT a file that cannot be played sounds the default beep instead.
    PlaySoundW(Wide(QDir::toNativeSeparators(fileName)), nullptr,
               SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

void Open(const QString& file, const QString& workingDirectory) {
    // A relative path names a file in the working directory; anything else (a program on
    // the PATH, a URL) goes to the shell as it is.
    const QFileInfo local(QDir(workingDirectory).filePath(file));
    const QString target =
        local.exists() ? QDir::toNativeSeparators(local.absoluteFilePath()) : file;
    const QString directory = QDir::toNativeSeparators(workingDirectory);
    ShellExecuteW(nullptr, L"open", Wide(target), nullptr,
                  directory.isEmpty() ? nullptr : Wide(directory), SW_SHOWNORMAL);
}

} // namespace Win32
