// The poll cycle: every slot connected and logged in, in slot order, then the check of all;
// the login step; reconnecting every slot after a wake or the network's return.
#include "engine/MailboxTable.h"

#include "config/StoredValues.h"
#include "engine/SystemState.h"
#include "imap/ImapSession.h"

void CMailboxTable::StartOpening() {
    m_bStarted = true;
    QTimer::singleShot(0, this, [this] {
        for (int i = 0; i < m_nConfigCount; ++i)
            m_slots[i]->StartOpening();
    });
}

void CMailboxTable::SetPollTimer(int milliseconds) {
    if (!m_bClosing)
        m_pollTimer.start(milliseconds);
}

void CMailboxTable::StopPollTimer() {
    m_pollTimer.stop();
}

int CMailboxTable::PollTimerInterval() const {
    return m_pollTimer.isActive() ? m_pollTimer.interval() : -1;
}

void CMailboxTable::OnPollTimer() {
    m_pollTimer.stop();
    if (!m_bPolling && !m_bClosing)
        m_tasks.Start(PollCycle());
}

QCoro::Task<> CMailboxTable::PollCycle() {
    m_bPolling = true;
    // Every configuration connects and logs in at once; the loop takes what each found in
    // slot order, so the titles and questions come as if they had done so one after the other.
    for (int i = 0; i < m_nConfigCount; ++i)
        m_slots[i]->StartOpening();
    // The count is read afresh for every slot: connecting reloads the table.
    for (int i = 0; i < m_nConfigCount && !m_bClosing; ++i) {
        CMailboxSlot& slot = *m_slots[i];
        co_await slot.WaitForAttempt(); // a quiet reconnection may be on its way
        if (i < m_nConfigCount && !slot.IsConnected())
            co_await ConnectSlot(i);
        if (i < m_nConfigCount && slot.IsConnected() && !slot.Status().IsLoggedIn()) {
            co_await LoginSlot(i);
            emit loginStepEnded(i);
        }
    }
    co_await CheckAllMailboxes();
    // Counted from the end of this cycle, with the Query Time the check left.
    SetPollTimer(PollInterval());
    m_bPolling = false;
    emit pollFinished();
}

QCoro::Task<bool> CMailboxTable::ConnectSlot(int slot) {
    for (;;) {
        LoadConfigurations(); // the attempt uses the values stored now
        const CMailboxSlot::ConnectResult result =
            co_await m_slots[slot]->Connect(CMailboxSlot::Attempt::Reporting);
        if (result != CMailboxSlot::ConnectResult::Failed)
            co_return result == CMailboxSlot::ConnectResult::Connected;
        if (m_bClosing || !co_await ReportConnectFailure(slot))
            co_return false;
    }
}

QCoro::Task<bool> CMailboxTable::ReportConnectFailure(int slot) {
    const CImapSession* session = m_slots[slot]->Session();
    const QString name = m_slots[slot]->Config().Name();
    if (session->LastError() == SessionError::CertificateUntrusted) {
        const CertificateFailure failure = session->LastCertificateFailure();
        co_return co_await m_user.AskTrustCertificate(slot, failure) && !m_bClosing &&
            StoreTrustedCertificate(m_store, name, failure.fingerprint);
    }
    // Told once an outage, without holding back this configuration's reconnection or the
    // others; the user side tells of it after that.
    if (m_unreachableTold.test(size_t(slot)))
        co_return false;
    m_unreachableTold.set(size_t(slot));
    m_user.TellConnectFailure(slot, session->LastError(), session->LastErrorText());
    co_return false;
}

QCoro::Task<> CMailboxTable::LoginSlot(int slot) {
    emit loginStepStarted(slot);
    for (;;) {
        CMailboxSlot& s = *m_slots[slot];
        emit loggingIn(slot);
        if (co_await s.Login()) {
            emit loggedIn(slot);
            co_return;
        }
        // A connection lost on the way is no wrong password: the next poll reconnects.
        if (m_bClosing || !s.IsConnected())
            co_return;
        // Only the browser can mend a lapsed sign-in; the other slots go on meanwhile.
        if (s.SignInNeeded()) {
            AskToSignInAgain(slot);
            co_return;
        }
        const CImapSession* session = s.Session();
        const CMailboxTableUser::LoginFailure failure{
            session ? session->LastError() : SessionError::None, s.LoginProblem()};
        if (!co_await m_user.AskRetryLogin(slot, failure) || m_bClosing)
            co_return;
        // Log in again with what is stored now, on a new connection when the server
        // settings changed or the connection went away meanwhile.
        LoadConfigurations();
        if (slot >= m_nConfigCount)
            co_return;
        if (!s.IsConnected() || s.ConnectionSettingsChanged()) {
            if (!co_await ConnectSlot(slot))
                co_return;
        }
    }
}

void CMailboxTable::WatchSlot(int i) {
    const CMailboxSlot* slot = m_slots[i].get();
    connect(slot, &CMailboxSlot::connecting, this, [this, i] { emit connecting(i); });
    connect(slot, &CMailboxSlot::connected, this, [this, i] {
        m_unreachableTold.reset(size_t(i)); // a later outage is told again
        emit connected(i);
    });
    connect(slot, &CMailboxSlot::quietAttemptFailed, this,
            [this, i] { emit quietAttemptFailed(i); });
    connect(slot, &CMailboxSlot::attemptEnded, this, [this, i] { emit attemptEnded(i); });
    connect(slot, &CMailboxSlot::idling, this, [this, i] { emit idling(i); });
    connect(slot, &CMailboxSlot::checked, this, [this, i] { emit mailboxChecked(i); });
    connect(slot, &CMailboxSlot::folderMissing, this,
            [this, i](const QString& folder) { m_user.TellFolderMissing(i, folder); });
    connect(slot, &CMailboxSlot::checkWanted, this,
            [this, i] { m_tasks.Start(CheckOneMailbox(i)); });
}

void CMailboxTable::WatchSystemState() {
    CSystemState& state = SystemState();
    connect(&state, &CSystemState::onlineChanged, this, [this](bool online) {
        if (online)
            m_tasks.Start(ReconnectEverySlot());
    });
    connect(&state, &CSystemState::resumed, this, [this] { m_tasks.Start(ReconnectEverySlot()); });
}

// After a wake from suspend or the network's return the connections there were are
// likely dead without knowing it: every configuration connects anew and is checked.
QCoro::Task<> CMailboxTable::ReconnectEverySlot() {
    if (m_bClosing || !m_bStarted)
        co_return;
    for (int i = 0; i < m_nConfigCount; ++i)
        m_slots[i]->DropConnection();
    for (int i = 0; i < m_nConfigCount && !m_bClosing; ++i)
        co_await m_slots[i]->ReconnectQuietly();
}
