#include "app/NotifierDlg.h"

#include "imap/ImapSession.h"

#include <QCoreApplication>
#include <QCoroSignal>

namespace {
// IDLE is renewed well within the 30 minutes after which servers may end it; a DONE that
// is not answered then shows a connection that died without a word.
constexpr std::chrono::minutes IdleRenewal(25);
} // namespace

bool CNotifierDlg::IdleWanted(int slot, const CImapSession* session) const {
    return !m_bClosing && session && m_pSessions[slot].get() == session && slot < m_nConfigCount &&
           m_bConnected[slot] && m_status[slot].IsLoggedIn() && m_configs[slot].UseIdle != 0 &&
           session->SupportsIdle();
}

void CNotifierDlg::StartIdle(int slot) {
    CImapSession* session = m_pSessions[slot].get();
    if (m_bIdling[slot]) {
        // Turned off in the options meanwhile: the waiting IDLE ends and so does the loop.
        if (m_configs[slot].UseIdle == 0)
            session->StopIdle();
        return;
    }
    if (IdleWanted(slot, session))
        IdleLoop(slot);
}

// Waits in IDLE between the slot's checks for as long as its session lasts. A change the
// server reports is checked at once; a check of the poll cycle stops the IDLE, runs in its
// turn, and the next IDLE follows it.
QCoro::Task<> CNotifierDlg::IdleLoop(int slot) {
    CImapSession* session = m_pSessions[slot].get();
    m_bIdling[slot] = true;
    const QMetaObject::Connection started =
        connect(session, &CImapSession::idleStarted, this, [this, slot] { emit idling(slot); });
    while (IdleWanted(slot, session)) {
        const IdleOutcome outcome = co_await session->Idle(IdleRenewal);
        if (!IdleWanted(slot, session))
            break;
        if (outcome == IdleOutcome::MailboxChanged) {
            co_await CheckOneMailbox(slot);
        } else if (outcome == IdleOutcome::Disconnected) {
            MarkNotConnected(session);
            break;
        } else if (outcome == IdleOutcome::Unavailable) {
            break; // polls alone find the mail
        }
    }
    disconnect(started);
    m_bIdling[slot] = false;
    emit idleEnded(slot);
}

QCoro::Task<> CNotifierDlg::EndIdle(int slot) {
    if (!m_bIdling[slot])
        co_return;
    // The session is about to be replaced: its connection goes, and with it the IDLE.
    m_pSessions[slot]->Disconnect();
    while (m_bIdling[slot])
        co_await qCoro(this, &CNotifierDlg::idleEnded);
}

void CNotifierDlg::EndIdleLoopsNow() {
    m_bClosing = true;
    bool any = false;
    for (int i = 0; i < MaxSlots; ++i) {
        if (m_bIdling[i]) {
            m_pSessions[i]->Disconnect();
            any = true;
        }
    }
    // A session must outlive its calls: let each waiting IDLE see its connection end and
    // return before the sessions go. The wake-ups are queued calls, delivered here.
    for (int round = 0; any && round < 100; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        any = std::find(m_bIdling.begin(), m_bIdling.end(), true) != m_bIdling.end();
    }
}
