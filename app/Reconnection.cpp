#include "app/NotifierDlg.h"

#include "imap/ImapSession.h"
#include "platform/SystemState.h"

#include <QCoroSignal>
#include <QPushButton>
#include <limits>

namespace {
constexpr int FirstReconnectPause = 30000;
} // namespace

int CNotifierDlg::ReconnectPause(int failures, int pollInterval) {
    if (failures <= 0)
        return 0;
    qint64 pause = FirstReconnectPause;
    for (int i = 1; i < failures && pause < pollInterval; ++i)
        pause *= 2;
    return int(std::min<qint64>(pause, std::max(pollInterval, FirstReconnectPause)));
}

int CNotifierDlg::ReconnectInterval(int slot) const {
    return m_bReconnectArmed[slot] ? m_reconnectTimers[slot].interval() : -1;
}

void CNotifierDlg::WatchSystemState() {
    for (int i = 0; i < MaxSlots; ++i) {
        m_reconnectTimers[i].setSingleShot(true);
        connect(&m_reconnectTimers[i], &QTimer::timeout, this, [this, i] { OnReconnectTimer(i); });
    }
    CSystemState& state = SystemState();
    connect(&state, &CSystemState::onlineChanged, this, [this](bool online) {
        if (online)
            ReconnectEverySlot();
    });
    connect(&state, &CSystemState::resumed, this, [this] { ReconnectEverySlot(); });
}

void CNotifierDlg::ScheduleReconnect(int slot) {
    // Offline, the network's return reconnects; the poll cycle reconnects a slot that never
    // had a connection.
    if (m_bClosing || !m_bInitialized || !SystemState().IsOnline())
        return;
    const int pause = ReconnectPause(m_nReconnectFailures[slot]++, PollInterval());
    m_bReconnectArmed[slot] = true;
    SystemState().StartTimer(m_reconnectTimers[slot], pause);
}

void CNotifierDlg::OnReconnectTimer(int slot) {
    m_reconnectTimers[slot].stop();
    m_bReconnectArmed[slot] = false;
    ReconnectQuietly(slot);
}

// Connects and logs in without a word to the user, then checks the configuration. A login
// the server refuses waits for the poll cycle, which asks the user.
QCoro::Task<> CNotifierDlg::ReconnectQuietly(int slot) {
    if (m_bClosing || slot >= m_nConfigCount || m_bConnected[slot])
        co_return;
    if (!co_await ConnectSlot(slot, Attempt::Quiet)) {
        if (slot < m_nConfigCount && !m_bConnected[slot])
            ScheduleReconnect(slot);
        co_return;
    }
    co_await WaitForAttempt(slot);
    if (!m_bConnected[slot] || m_status[slot].IsLoggedIn())
        co_return;
    m_bAttempting[slot] = true;
    const bool loggedIn = co_await TryLogin(slot);
    m_bAttempting[slot] = false;
    emit attemptEnded(slot);
    if (loggedIn) {
        m_btnCheckMail->setEnabled(true);
        co_await CheckOneMailbox(slot);
    }
}

// After a wake from suspend or the network's return the connections there were are
// likely dead without knowing it: every configuration connects anew and is checked.
QCoro::Task<> CNotifierDlg::ReconnectEverySlot() {
    if (m_bClosing || !m_bInitialized)
        co_return;
    for (int i = 0; i < m_nConfigCount; ++i) {
        m_reconnectTimers[i].stop();
        m_bReconnectArmed[i] = false;
        m_nReconnectFailures[i] = 0;
        if (m_bConnected[i] && !m_bAttempting[i]) {
            m_bConnected[i] = false;
            m_status[i].SetLoggedIn(false);
            m_pSessions[i]->Disconnect();
        }
    }
    for (int i = 0; i < m_nConfigCount; ++i)
        co_await ReconnectQuietly(i);
}
