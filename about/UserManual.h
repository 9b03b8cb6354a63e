#pragma once

#include <QString>
#include <QUrl>

// The user manual's front page: the installed documentation, or the source tree's docs/ for a
// program run from its build tree; empty when neither exists.
QUrl UserManualUrl();

// False where the desktop surely has no program to show an HTML page: its URL opener would
// start and then fail without a word. True where one may exist, and off free desktops.
bool HtmlViewerAvailable();

// Opens the user manual in the desktop's viewer. Empty when it was handed over, else a
// message for the user saying why not and, when the manual exists, where it is.
QString OpenUserManual();
