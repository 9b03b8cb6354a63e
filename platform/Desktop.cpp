/*
 * Routes desktop calls to the object given to InstallDesktop, or else to SystemDesktop(), and
 * holds the default behaviour that a desktop may override.
 */
#include "platform/Desktop.h"

#include "platform/SystemDesktop.h"

#include <QCoroTimer>
#include <QDesktopServices>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <chrono>

namespace {
// Not owned: whoever installs a desktop keeps it alive until it is replaced.
CDesktop* g_installed = nullptr;
} // namespace

CDesktop::~CDesktop() = default;

bool CDesktop::HasTray() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool CDesktop::TrayHostShowsMenus() {
    return false;
}

bool CDesktop::AsksForQuiet() {
    return false;
}

void CDesktop::OpenUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

QCoro::Task<> CDesktop::FlashOnce(QWidget* window, int holdMilliseconds) {
    QPointer<QWidget> guard(window);
    Flash(window, true);
    co_await QCoro::sleepFor(std::chrono::milliseconds(holdMilliseconds));
    // The window may be gone after the hold; the off phase is then skipped.
    if (guard)
        Flash(guard, false);
}

CDesktop& Desktop() {
    return g_installed ? *g_installed : SystemDesktop();
}

void InstallDesktop(CDesktop* desktop) {
    g_installed = desktop;
}
