#include "app/NotifierDlg.h"

#include "config/StoredValues.h"
#include "imap/ImapSession.h"
#include "res/Strings.h"

#include <QCoroSignal>

namespace {
QString NoNewMailText() {
    return Strings::Load(Ids::ProgramName) + QStringLiteral(" - No New Mail");
}
} // namespace

void CNotifierDlg::RequestCheck() {
    CheckAllMailboxes();
}

QCoro::Task<> CNotifierDlg::CheckAllMailboxes() {
    m_bCheckPending = true;
    co_await RunChecks();
}

QCoro::Task<> CNotifierDlg::CheckOneMailbox(int slot) {
    m_pendingSlots.set(slot);
    co_await RunChecks();
}

QCoro::Task<> CNotifierDlg::RunChecks() {
    // Checks asked for while one runs are folded into the runs right after it.
    if (m_bChecking) {
        co_await qCoro(this, &CNotifierDlg::checkIdle);
        co_return;
    }
    m_bChecking = true;
    while (m_bCheckPending || m_pendingSlots.any()) {
        if (std::exchange(m_bCheckPending, false)) {
            m_pendingSlots.reset(); // the full cycle checks them too
            co_await CheckEachMailbox();
            emit checkFinished();
            continue;
        }
        int slot = 0;
        while (!m_pendingSlots.test(size_t(slot)))
            ++slot;
        m_pendingSlots.reset(size_t(slot));
        co_await CheckSingleMailbox(slot);
    }
    m_bChecking = false;
    emit checkIdle();
}

QCoro::Task<> CNotifierDlg::WaitUntilCheckIdle() {
    if (m_bChecking)
        co_await qCoro(this, &CNotifierDlg::checkIdle);
}

QCoro::Task<> CNotifierDlg::CheckEachMailbox() {
    ShowProvisionalState();
    // The count is read afresh for every slot: the options may reload the table meanwhile.
    for (int i = 0; i < m_nConfigCount; ++i)
        co_await CheckSlot(i);
    ShowMailState();
    ShowSelectedStatus();
    for (int i = 0; i < m_nConfigCount; ++i)
        RecordUidValues(i);
}

QCoro::Task<> CNotifierDlg::CheckSingleMailbox(int slot) {
    if (slot >= m_nConfigCount)
        co_return;
    co_await CheckSlot(slot);
    ShowMailState();
    ShowSelectedStatus();
    RecordUidValues(slot);
}

QCoro::Task<> CNotifierDlg::CheckSlot(int i) {
    // Only sessions that have logged in are asked; a failed login is never checked.
    if (!m_bConnected[i] || !m_status[i].IsLoggedIn())
        co_return;
    CImapSession* session = m_pSessions[i].get();
    m_status[i].SetName(m_configs[i].Name());
    session->StopIdle(); // the check takes the connection from a waiting IDLE
    const CheckResult result = co_await session->CheckMailbox(m_configs[i].MailBoxName);
    if (result.Disconnected) {
        // The counts are stale: keep the last ones until the connection is back.
        MarkNotConnected(session);
        co_return;
    }
    const bool pending = !session->GetAcknowledgedMessages().IsEqual(session->GetNewMessages()) &&
                         result.NewCount != 0;
    m_status[i].SetNewMail(pending);
    m_status[i].SetUnread(result.UnseenCount);
    if (result.TotalCount != -1)
        m_status[i].SetTotal(result.TotalCount);
    m_status[i].SetDeleted(result.DeletedCount);
    m_nReconnectFailures[i] = 0;
    emit mailboxChecked(i);
    // The server reports changes while the user hears of this one.
    StartIdle(i);
    if (result.NewMail)
        co_await NotifyNewMail(i);
}

// Called once the check's result is shown: each write of the store costs milliseconds, so
// only changed values are written.
void CNotifierDlg::RecordUidValues(int slot) {
    const CImapSession* session = m_pSessions[slot].get();
    if (!session || !m_bConnected[slot] || !m_status[slot].IsLoggedIn())
        return;
    CMailConfig& config = m_configs[slot];
    const quint32 validity = session->UidValidity();
    const quint32 next = session->UidNext();
    if (validity == 0 || next == 0 || (validity == config.UidValidity && next == config.UidNext))
        return;
    if (StoreUidValues(m_store, config.Name(), validity, next)) {
        config.UidValidity = validity;
        config.UidNext = next;
    }
}

void CNotifierDlg::ShowProvisionalState() {
    setWindowTitle(QStringLiteral("Kerbo - No New Mail"));
    m_strTip = NoNewMailText();
    m_tray.Modify(m_hNoMailIcon, m_strTip);
}

bool CNotifierDlg::AnyNewMail() const {
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (m_status[i].HasNewMail())
            return true;
    }
    return false;
}

void CNotifierDlg::ShowMailState() {
    if (AnyNewMail()) {
        setWindowTitle(QStringLiteral("Kerbo - NEW Mail"));
        m_strTip = QStringLiteral(" Kerbo - NEW Mail");
        m_tray.Modify(m_hNewMailIcon, m_strTip);
    } else {
        setWindowTitle(QStringLiteral("Kerbo - NO NEW Mail"));
        m_strTip = QStringLiteral("Kerbo = No New Mail");
        m_tray.Modify(m_hNoMailIcon, m_strTip);
    }
}

void CNotifierDlg::MarkNotConnected(const CImapSession* session) {
    for (int i = 0; i < MaxSlots; ++i) {
        if (session && m_pSessions[i].get() == session) {
            const bool lost = m_bConnected[i];
            m_bConnected[i] = false;
            m_status[i].SetLoggedIn(false);
            if (lost)
                ScheduleReconnect(i);
        }
    }
}
