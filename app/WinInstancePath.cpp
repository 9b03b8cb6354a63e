#include "app/InstanceChannel.h"

#include <QDir>

#include <windows.h>

namespace {

// The user's logon name, kept to letters, digits, '.' and '-' so that it fits a pipe name.
QString UserPart() {
    wchar_t name[256 + 1];
    DWORD size = DWORD(std::size(name));
    QString user =
        GetUserNameW(name, &size) ? QString::fromWCharArray(name, int(size) - 1) : QString();
    for (QChar& c : user) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return user;
}

// The logon session: each one has its own desktop and its own Kerbo.
DWORD SessionId() {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return session;
}

} // namespace

// The user's temporary folder holds the lock file; the named pipe takes the same name, and
// since pipes share one namespace for the whole machine, the name holds the user and session.
QString CInstanceChannel::DefaultPath() {
    return QDir::tempPath() + QStringLiteral("/kerbo-%1-%2").arg(UserPart()).arg(SessionId());
}
