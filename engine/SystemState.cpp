#include "engine/SystemState.h"

#include "engine/EngineLogging.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkInformation>
#include <QPointer>
#ifdef Q_OS_WIN
#include "engine/WinSystemEvents.h"

#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <ctime>
#endif

namespace {
// A timer that fires this much later than armed slept with the machine.
constexpr qint64 SleepCheckInterval = 60000;
constexpr qint64 SleepTolerance = 30000;

qint64 BootTimeMilliseconds() {
    // Unlike the monotonic clock the timers run on, boot time goes on while the machine sleeps.
#ifdef Q_OS_WIN
    return qint64(GetTickCount64());
#else
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#endif
}

#ifndef Q_OS_WIN
// Whether the service owns its name on the system bus.
bool OnSystemBus(const QString& service) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(service);
}

// Only NetworkManager's backend, and only where NetworkManager is on the system bus: without it
// no backend can tell anything, Qt would load every backend plugin to look for it by name, and
// GLib's would bring GIO and its network monitor along. Without one the machine counts as
// online.
bool LoadNetworkInformation() {
    return OnSystemBus(QStringLiteral("org.freedesktop.NetworkManager")) &&
           QNetworkInformation::loadBackendByName(QStringLiteral("networkmanager"));
}
#endif

// On Linux, network state from QNetworkInformation where a backend exists, and waking from
// suspend from logind's PrepareForSleep on the system bus; where neither tells, from a timer
// that fired far later than armed, the one wake-up of its own the program then has while idle.
// On Windows, from the system's address changes and power broadcasts (the cross-built Qt has
// no network information backend).
class CDesktopSystemState final : public CSystemState {
public:
    CDesktopSystemState() {
#ifdef Q_OS_WIN
        m_bOnline = CWinSystemEvents::HasNetwork();
        connect(&m_events, &CWinSystemEvents::addressesChanged, this,
                [this] { SetOnline(CWinSystemEvents::HasNetwork()); });
        connect(&m_events, &CWinSystemEvents::resumed, this, [this] { Woke(); });
#else
        const bool networkTells = LoadNetworkInformation();
        if (networkTells) {
            m_bOnline = IsReachable();
            connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged,
                    this, [this] { SetOnline(IsReachable()); });
        }
        if (WatchLogind() || networkTells)
            return;
        m_sleepCheck.setTimerType(Qt::VeryCoarseTimer);
        m_sleepCheck.setInterval(int(SleepCheckInterval));
        connect(&m_sleepCheck, &QTimer::timeout, this, [this] { CheckForSleep(); });
        m_lastCheck = BootTimeMilliseconds();
        m_sleepCheck.start();
#endif
    }

    bool IsOnline() const override {
        return m_bOnline;
    }

private:
    Q_OBJECT

private slots:
    void OnPrepareForSleep(bool goingToSleep) {
        if (!goingToSleep)
            Woke();
    }

private:
    // Only the step between offline and online counts, not one between, say, a local network
    // and the internet.
    void SetOnline(bool online) {
        if (online != m_bOnline) {
            m_bOnline = online;
            qCInfo(lcEngine) << (m_bOnline ? "online" : "offline");
            emit onlineChanged(m_bOnline);
        }
    }
#ifndef Q_OS_WIN
    static bool IsReachable() {
        return QNetworkInformation::instance()->reachability() !=
               QNetworkInformation::Reachability::Disconnected;
    }
    // False where logind, which tells of suspend, is not on the system bus.
    bool WatchLogind() {
        const QString logind = QStringLiteral("org.freedesktop.login1");
        return OnSystemBus(logind) &&
               QDBusConnection::systemBus().connect(
                   logind, QStringLiteral("/org/freedesktop/login1"),
                   QStringLiteral("org.freedesktop.login1.Manager"),
                   QStringLiteral("PrepareForSleep"), this, SLOT(OnPrepareForSleep(bool)));
    }
    void CheckForSleep() {
        if (BootTimeMilliseconds() - m_lastCheck > SleepCheckInterval + SleepTolerance)
            Woke();
        m_lastCheck = BootTimeMilliseconds();
    }
#endif
    // Every report of the same wake (logind and the late timer, the broadcast to each window)
    // counts once.
    void Woke() {
        if (m_sinceWake.isValid() && m_sinceWake.elapsed() < SleepTolerance)
            return;
        m_sinceWake.start();
        m_lastCheck = BootTimeMilliseconds();
        qCInfo(lcEngine) << "the machine woke up";
        emit resumed();
    }

    bool m_bOnline = true;
#ifdef Q_OS_WIN
    CWinSystemEvents m_events;
#endif
    QTimer m_sleepCheck;
    qint64 m_lastCheck = 0;
    QElapsedTimer m_sinceWake;
};

CSystemState* installed = nullptr;
} // namespace

CSystemState::~CSystemState() = default;

void CSystemState::StartTimer(QTimer& timer, int milliseconds) {
    timer.start(milliseconds);
}

QDateTime CSystemState::Now() const {
    return QDateTime::currentDateTime();
}

CSystemState& SystemState() {
    if (installed)
        return *installed;
    // Made on first use and ended with the application, while its event loop still exists.
    static QPointer<CSystemState> system;
    if (!system) {
        system = new CDesktopSystemState;
        system->setParent(QCoreApplication::instance());
    }
    return *system;
}

void InstallSystemState(CSystemState* state) {
    installed = state;
}

#include "SystemState.moc"
