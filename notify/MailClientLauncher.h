#pragma once

#include "platform/Desktop.h"

#include <QString>

// Starts the user's mail client, or brings its window to the front when it runs already.
// The client is recognised by the exact title of its main window; nothing about a started
// client is remembered, so every launch looks for the window afresh.
class CMailClientLauncher {
public:
    virtual ~CMailClientLauncher() = default;

    // A window titled title exists: it is restored and raised when bringToForeground is
    // set, else left alone. Otherwise file is opened in directory. Always 1.
    int Launch(const QString& file, const QString& directory, const QString& title,
               bool bringToForeground);
    // The first top-level window titled exactly title, or 0. An empty title names no
    // window: untitled windows abound and none of them is known to be the client.
    WindowHandle FindClientWindow(const QString& title);
};
