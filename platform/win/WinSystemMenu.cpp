#include "platform/SystemMenu.h"

#include <QTimer>
#include <QWidget>

#include <windows.h>
// <windows.h> first: <commctrl.h> builds on its types.
#include <commctrl.h>

namespace {

constexpr UINT_PTR SubclassId = 1;

LRESULT CALLBACK SystemCommandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR entry);

// The about entry of one window: its system commands pass through SystemCommandProc for as
// long as the entry lives, which is as long as the widget.
class AboutEntry : public QObject {
public:
    AboutEntry(QWidget& window, std::function<void()> onAbout)
        : QObject(&window), m_window(reinterpret_cast<HWND>(window.winId())),
          m_onAbout(std::move(onAbout)) {
        SetWindowSubclass(m_window, SystemCommandProc, SubclassId, DWORD_PTR(this));
    }
    ~AboutEntry() override { RemoveWindowSubclass(m_window, SystemCommandProc, SubclassId); }

    // The box opens from the event loop, not inside the menu's own message handling.
    void Choose() { QTimer::singleShot(0, this, m_onAbout); }

private:
    HWND m_window;
    std::function<void()> m_onAbout;
};

LRESULT CALLBACK SystemCommandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR entry) {
    // The low four bits of a system command are Windows' own.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == AboutSystemCommand) {
        reinterpret_cast<AboutEntry*>(entry)->Choose();
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

void AddAboutToSystemMenu(QWidget& window, const QString& text, std::function<void()> onAbout) {
    if (text.isEmpty())
        return;
    const HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(window.winId()), FALSE);
    if (!menu)
        return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, AboutSystemCommand, reinterpret_cast<LPCWSTR>(text.utf16()));
    new AboutEntry(window, std::move(onAbout));
}
