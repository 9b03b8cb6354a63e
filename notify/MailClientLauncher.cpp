/*
 * Looks for the client's window before opening anything, so a client found by its title is not
 * started again.
 */
#include "notify/MailClientLauncher.h"

int CMailClientLauncher::Launch(const QString& file, const QString& directory, const QString& title,
                                bool bringToForeground) {
    if (const WindowHandle window = FindClientWindow(title)) {
        if (bringToForeground)
            Desktop().RestoreAndRaise(window);
        return 1;
    }
    // An empty title always leads here, so each launch then opens file again.
    Desktop().Open(file, directory);
    return 1;
}

WindowHandle CMailClientLauncher::FindClientWindow(const QString& title) {
    return title.isEmpty() ? 0 : Desktop().FindWindow(title);
}
