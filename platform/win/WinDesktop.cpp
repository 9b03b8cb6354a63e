/*
 * Carries out the desktop interface on Windows by handing each request to the Win32 functions,
 * with checks for a null window and an empty file name in front. Callers reach the one shared
 * object through SystemDesktop().
 */
#include "platform/SystemDesktop.h"

#include "platform/Desktop.h"
#include "platform/win/Win32.h"

#include <QCoroFuture>
#include <QWidget>
#include <QtConcurrentRun>

namespace {

class CWinDesktop final : public CDesktop {
public:
    QCoro::Task<> Beep(int frequency, int milliseconds) override {
        // Beep() holds its thread for the length of the tone, so it gets one of its own.
        co_await QtConcurrent::run([=] { Win32::Beep(frequency, milliseconds); });
    }

    void Flash(QWidget* window, bool on) override {
        // winId() makes the widget native if it has no window handle yet.
        if (window)
            Win32::Flash(WindowHandle(window->winId()), on);
    }

    QString PlaySound(const QString& fileName) override { return Win32::PlaySoundFile(fileName); }

    void Open(const QString& file, const QString& workingDirectory) override {
        if (!file.isEmpty())
            Win32::Open(file, workingDirectory);
    }

    WindowHandle FindWindow(const QString& title) override {
        return Win32::FindTopLevelWindow(title);
    }

    void RestoreAndRaise(WindowHandle window) override { Win32::RestoreAndRaise(window); }

    bool AsksForQuiet() override { return Win32::AsksForQuiet(); }
};

} // namespace

CDesktop& SystemDesktop() {
    // Made on the first call and kept until the program exits, so the reference stays valid
    // between calls.
    static CWinDesktop system;
    return system;
}
