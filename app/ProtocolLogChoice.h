#pragma once

#include <QString>

// Which protocol log Kerbo writes: the file named on the command line, for the whole run; else
// the one in Kerbo's data folder, while the stored setting asks for it.

// Opens the file named on the command line; the reason, for the user, when it cannot.
QString StartCommandLineProtocolLog(const QString& file);
// Opens or closes the log in Kerbo's data folder as the stored setting says, unless the command
// line named a file. The reason when it cannot be opened, once each time the setting turns on.
QString FollowProtocolLogSetting(bool on);
