#include "platform/Autostart.h"

QString SetStartAtLogin(bool on) {
    if (!on)
        return {};
    return QStringLiteral("Starting Kerbo at login is not available on Windows yet.");
}
