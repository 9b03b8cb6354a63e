#pragma once

#include <QCoroTask>
#include <QString>
#include <QtGlobal>

class QUrl;
class QWidget;

// A top-level window of any program on the display (an X11 window id, or a Win32 HWND,
// whose values keep to 32 bits); 0 for none.
using WindowHandle = quint32;

// What Kerbo asks of the desktop to get its user's attention and to reach the mail client.
// The program talks to the desktop only through Desktop(), so tests can install a
// recorder in its place and see what would have beeped, flashed, played or started.
class CDesktop {
public:
    virtual ~CDesktop();

    // A tone of the given pitch and length; resumes when it has ended. The system bell
    // where no audio output exists.
    virtual QCoro::Task<> Beep(int frequency, int milliseconds) = 0;
    // Asks for the user's attention to the window (on) or takes the request back (off).
    virtual void Flash(QWidget* window, bool on) = 0;
    // Flash on, hold, flash off; resumes after the off phase.
    virtual QCoro::Task<> FlashOnce(QWidget* window, int holdMilliseconds);
    // Starts playing the sound file and returns at once; a sound already playing stops.
    // An empty or missing file plays nothing. A file this system cannot play (its type, or no
    // device for it) plays nothing either, and the text returned tells the user why; empty
    // otherwise.
    virtual QString PlaySound(const QString& fileName) = 0;
    // An executable file is started in the working directory without a shell and without
    // arguments; any other file or URL is opened with the desktop's handler for it.
    virtual void Open(const QString& file, const QString& workingDirectory) = 0;
    // Shows the web page in the user's browser (an OAuth 2.0 sign-in).
    virtual void OpenUrl(const QUrl& url);
    // The first top-level window whose title equals the text exactly, or 0.
    virtual WindowHandle FindWindow(const QString& title) = 0;
    // Shows the window restored and brings it to the front.
    virtual void RestoreAndRaise(WindowHandle window) = 0;
    // Whether a tray host runs now, to show the program's tray icon.
    virtual bool HasTray();
    // Whether the tray host shows the icon's menu itself, read over D-Bus (a StatusNotifierItem
    // host, the only kind a Wayland desktop has), rather than asking the program to show it.
    virtual bool TrayHostShowsMenus();
    // Whether the desktop asks programs now to keep their notifications back (the user is
    // presenting, runs a full-screen program, or has quiet time); false where it does not tell
    // its programs so (a freedesktop notification service tells it itself).
    virtual bool AsksForQuiet();
};

// The desktop the program talks to.
CDesktop& Desktop();
// Puts another desktop in place of the real one (tests); null puts the real one back.
void InstallDesktop(CDesktop* desktop);
