#pragma once

#include <QUrl>

// The user manual's front page: the installed documentation, or the source tree's docs/ for a
// program run from its build tree; empty when neither exists.
QUrl UserManualUrl();

// Opens the user manual in the desktop's viewer; false when it cannot be found or opened.
bool OpenUserManual();
