/*
 * Turns two Windows notifications into Qt signals. Address changes come through a one-shot request
 * whose event wakes a notifier on the event loop, and each wake-up places the next request before
 * it emits. Resumes are picked out of the window messages by an application-wide native filter, so
 * the application object must exist before this one is constructed.
 */
#include "engine/WinSystemEvents.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QWinEventNotifier>

#include <windows.h>

#include <iphlpapi.h>

namespace {
// The power broadcast's events of a resume: automatic (always sent), and by the user.
constexpr WPARAM ResumeAutomatic = PBT_APMRESUMEAUTOMATIC;
constexpr WPARAM ResumeByUser = PBT_APMRESUMESUSPEND;
} // namespace

// The pending request of NotifyAddrChange: its event is signalled at the next change.
struct CWinSystemEvents::Watch {
    // The system holds this address while a request is pending, so it must not move.
    OVERLAPPED overlapped{};
    QWinEventNotifier notifier;
    bool pending = false;
};

CWinSystemEvents::CWinSystemEvents(QObject* parent)
    : QObject(parent), m_watch(std::make_unique<Watch>()) {
    // Auto-reset, so one signal does not keep waking the notifier. Without an event only resumes
    // are reported.
    m_watch->overlapped.hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (m_watch->overlapped.hEvent) {
        m_watch->notifier.setHandle(m_watch->overlapped.hEvent);
        connect(&m_watch->notifier, &QWinEventNotifier::activated, this, [this] {
            m_watch->pending = false;
            // Asked again before the signal goes out, so that a change while the slots run is not
            // missed.
            WatchAddresses();
            emit addressesChanged();
        });
        m_watch->notifier.setEnabled(true);
        WatchAddresses();
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CWinSystemEvents::~CWinSystemEvents() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    m_watch->notifier.setEnabled(false);
    if (m_watch->pending)
        CancelIPChangeNotify(&m_watch->overlapped);
    if (m_watch->overlapped.hEvent)
        CloseHandle(m_watch->overlapped.hEvent);
}

void CWinSystemEvents::WatchAddresses() {
    HANDLE ignored = nullptr;
    // ERROR_IO_PENDING is the success of an overlapped request; only then is there something to
    // cancel.
    m_watch->pending = NotifyAddrChange(&ignored, &m_watch->overlapped) == ERROR_IO_PENDING;
}

bool CWinSystemEvents::HasNetwork() {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    return std::any_of(interfaces.cbegin(), interfaces.cend(), [](const QNetworkInterface& face) {
        const auto flags = face.flags();
        return flags.testFlag(QNetworkInterface::IsUp) &&
               flags.testFlag(QNetworkInterface::IsRunning) &&
               !flags.testFlag(QNetworkInterface::IsLoopBack) && !face.addressEntries().isEmpty();
    });
}

bool CWinSystemEvents::nativeEventFilter(const QByteArray& eventType, void* message,
                                         qintptr* /*result*/) {
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    // One wake-up can emit resumed() more than once: both events may come, and to several windows.
    if (msg->message == WM_POWERBROADCAST &&
        (msg->wParam == ResumeAutomatic || msg->wParam == ResumeByUser))
        emit resumed();
    return false; // the window answers the broadcast as ever
}
