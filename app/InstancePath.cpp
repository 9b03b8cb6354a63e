/*
 * Builds the path of the socket that starts of one user on one display share: uid 1000 with
 * DISPLAY ":0" gives kerbo-1000-_0 in the runtime folder.
 */
#include "app/InstanceChannel.h"

#include <QStandardPaths>

#include <unistd.h>

namespace {

// The display's name as a file name: ":0" becomes "_0".
QString DisplayPart() {
    // Wayland's name wins where both variables are set.
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    for (QChar& c : display) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return display;
}

} // namespace

QString CInstanceChannel::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/kerbo-%1-%2").arg(getuid()).arg(DisplayPart());
}
