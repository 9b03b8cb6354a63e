/*
 * Keeps the start at login as one registry value of the current user. Both public functions open
 * the key, let ReadEntry() sort the value into absent, own or foreign, and close the key again.
 * Only an absent or own value is ever changed.
 */
#include "platform/Autostart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

// Kerbo's entry is the value "Kerbo" under the user's Run key, as the installer writes it.
// A value of that name that starts another program is the user's own.

namespace {

const wchar_t* const RunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const ValueName = L"Kerbo";

enum class Entry { None, Ours, Foreign };

// The running program, quoted for the spaces in its path.
QString OwnCommand() {
    return QLatin1Char('"') + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) +
           QLatin1Char('"');
}

// Only the program's file name counts, not its folder or case. From "C:\My Apps\Kerbo.exe" -x,
// with those quotes, the part between them is taken and matches. Without quotes the whole text is
// the path, so C:\Apps\kerbo.exe -x yields "kerbo.exe -x" and does not match.
bool StartsKerbo(QString command) {
    command = command.trimmed();
    if (command.startsWith(QLatin1Char('"')))
        command = command.section(QLatin1Char('"'), 1, 1);
    const QString program = QFileInfo(QDir::fromNativeSeparators(command)).fileName();
    return program.compare(QStringLiteral("kerbo.exe"), Qt::CaseInsensitive) == 0;
}

Entry ReadEntry(HKEY key) {
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer the call reports only the type and the size in bytes.
    if (RegQueryValueExW(key, ValueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return Entry::None;
    if (type != REG_SZ || size == 0 || size > 64 * 1024)
        return Entry::Foreign;
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key, ValueName, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                         &size) != ERROR_SUCCESS)
        return Entry::Foreign;
    // The size counts a stored terminator, which the registry does not guarantee, so the text ends
    // at the first zero or at the buffer's end. For kerbo.exe stored with its terminator, 20 bytes
    // make 10 characters, cut to 9.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return StartsKerbo(QString::fromStdWString(text)) ? Entry::Ours : Entry::Foreign;
}

QString Failure(const char* what, LONG code) {
    return QStringLiteral("Kerbo could not %1 its start-at-login entry in the registry (error %2).")
        .arg(QLatin1StringView(what))
        .arg(code);
}

QString WriteEntry(HKEY key) {
    const std::wstring command = OwnCommand().toStdWString();
    // The size is in bytes and must include the terminating zero, hence the one added.
    const LONG result =
        RegSetValueExW(key, ValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       DWORD((command.size() + 1) * sizeof(wchar_t)));
    return result == ERROR_SUCCESS ? QString() : Failure("write", result);
}

QString RemoveEntry(HKEY key) {
    const LONG result = RegDeleteValueW(key, ValueName);
    return result == ERROR_SUCCESS ? QString() : Failure("remove", result);
}

} // namespace

bool StartsAtLogin() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const bool ours = ReadEntry(key) == Entry::Ours;
    RegCloseKey(key);
    return ours;
}

QString SetStartAtLogin(bool on) {
    HKEY key = nullptr;
    const LONG opened = RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (opened != ERROR_SUCCESS)
        return Failure(on ? "write" : "remove", opened);
    QString failure;
    // A foreign value leaves the failure text empty, so the caller sees no error. An own value is
    // written again when switching on, which brings its path up to date if the program has moved.
    switch (ReadEntry(key)) {
    case Entry::Foreign:
        break;
    case Entry::Ours:
        failure = on ? WriteEntry(key) : RemoveEntry(key);
        break;
    case Entry::None:
        if (on)
            failure = WriteEntry(key);
        break;
    }
    RegCloseKey(key);
    return failure;
}
