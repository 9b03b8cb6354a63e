#pragma once

#include "platform/Desktop.h"

#include <QString>

// Top-level windows of the X server the application runs on, through xcb and the EWMH
// conventions. Where the application does not run on X11 (Wayland, offscreen) there is
// no such server: nothing is found and nothing changes.
namespace X11Windows {

// The first top-level window whose title (_NET_WM_NAME, else WM_NAME) equals the text
// exactly; windows come from the window manager's _NET_CLIENT_LIST, or from the root's
// children where no window manager keeps that list.
WindowHandle Find(const QString& title);
// Maps the window (which restores an iconified one), raises it and asks the window
// manager to activate it.
void RestoreAndRaise(WindowHandle window);
// Sets or clears the urgency hint of a window of this application; false where the
// application does not run on X11.
bool SetUrgency(WindowHandle window, bool urgent);

} // namespace X11Windows
