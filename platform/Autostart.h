#pragma once

#include <QString>

// Whether the desktop session starts Kerbo when the user logs in. On Linux this is an XDG
// autostart entry, $XDG_CONFIG_HOME/autostart/kerbo.desktop; on Windows the value "Kerbo"
// under HKCU\Software\Microsoft\Windows\CurrentVersion\Run, as the installer writes it.
//
// On writes Kerbo's entry, off removes it; an entry of that name that Kerbo did not write is
// the user's own and is left as it is either way. Returns an empty text when done, else a
// message for the user saying what could not be done.
QString SetStartAtLogin(bool on);
// Whether Kerbo's entry is there: the one record of the choice, which the installer writes too.
bool StartsAtLogin();
