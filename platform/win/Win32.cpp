#include "platform/win/Win32.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

enum class SoundType { Wave, Midi, Other };

// By the file's first bytes, as the players read it; the name's extension where they tell
// nothing.
SoundType SoundTypeOf(const QString& fileName) {
    QFile file(fileName);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(12) : QByteArray();
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return SoundType::Wave;
    if (head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID"))
        return SoundType::Midi;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("wav"))
        return SoundType::Wave;
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi") ||
        suffix == QLatin1String("rmi"))
        return SoundType::Midi;
    return SoundType::Other;
}

QString MciError(MCIERROR error) {
    wchar_t text[256] = {};
    if (!mciGetErrorStringW(error, text, UINT(std::size(text))))
        return QString::number(error);
    return QString::fromWCharArray(text);
}

// PlaySound plays waveform audio only: MIDI goes to MCI's sequencer, which plays it in the
// background until it ends or the next sound closes it.
QString PlayMidi(const QString& path) {
    const QString open = QStringLiteral("open \"%1\" type sequencer alias kerbo_sound").arg(path);
    MCIERROR error = mciSendStringW(Wide(open), nullptr, 0, nullptr);
    if (error == 0) {
        error = mciSendStringW(L"play kerbo_sound", nullptr, 0, nullptr);
        if (error == 0)
            return {};
        mciSendStringW(L"close kerbo_sound", nullptr, 0, nullptr);
    }
    return QCoreApplication::translate("CDesktop", "Kerbo could not play the MIDI file %1: %2")
        .arg(path, MciError(error));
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

QString PlaySoundFile(const QString& fileName) {
    PlaySoundW(nullptr, nullptr, 0);
    mciSendStringW(L"close kerbo_sound", nullptr, 0, nullptr);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return {};
    const QString path = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    switch (SoundTypeOf(fileName)) {
    case SoundType::Wave:
        // Without SND_NODEFAULT a file that cannot be played sounds the default beep instead.
        if (PlaySoundW(Wide(path), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT))
            return {};
        return QCoreApplication::translate("CDesktop", "Kerbo could not play the sound file %1.")
            .arg(path);
    case SoundType::Midi:
        return PlayMidi(path);
    case SoundType::Other:
        break;
    }
    return QCoreApplication::translate("CDesktop", "Kerbo cannot play the sound file %1: Windows "
                                                   "plays WAV (.wav) and MIDI (.mid) files only.")
        .arg(path);
}

bool AsksForQuiet() {
    QUERY_USER_NOTIFICATION_STATE state{};
    if (FAILED(SHQueryUserNotificationState(&state)))
        return false;
    switch (state) {
    case QUNS_BUSY:
    case QUNS_RUNNING_D3D_FULL_SCREEN:
    case QUNS_PRESENTATION_MODE:
    case QUNS_QUIET_TIME:
        return true;
    default:
        return false;
    }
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
