#pragma once

#include <QString>

// Which protocol log Kerbo writes: the file named on the command line, for the whole run.

// Opens the file named on the command line; the reason, for the user, when it cannot.
QString StartCommandLineProtocolLog(const QString& file);
