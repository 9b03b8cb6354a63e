#include "app/NotifierDlg.h"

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
    if (m_bChecking) {
        m_bCheckPending = true;
        co_await qCoro(this, &CNotifierDlg::checkIdle);
        co_return;
    }
    m_bChecking = true;
    do {
        m_bCheckPending = false;
        co_await CheckEachMailbox();
        emit checkFinished();
    } while (m_bCheckPending);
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
    for (int i = 0; i < m_nConfigCount; ++i) {
        // Only sessions that have logged in are asked; a failed login is never checked.
        if (!m_bConnected[i] || !m_status[i].IsLoggedIn())
            continue;
        CImapSession* session = m_pSessions[i].get();
        m_status[i].SetName(m_configs[i].Name());
        const CheckResult result = co_await session->CheckMailbox(m_configs[i].MailBoxName);
        if (result.Disconnected) {
            // The counts are stale: keep the last ones and reconnect at the next poll.
            MarkNotConnected(session);
            continue;
        }
        const bool pending =
            !session->GetAcknowledgedMessages().IsEqual(session->GetNewMessages()) &&
            result.NewCount != 0;
        m_status[i].SetNewMail(pending);
        m_status[i].SetUnread(result.UnseenCount);
        if (result.TotalCount != -1)
            m_status[i].SetTotal(result.TotalCount);
        m_status[i].SetDeleted(result.DeletedCount);
        if (result.NewMail)
            co_await NotifyNewMail(i);
    }
    ShowMailState();
    ShowSelectedStatus();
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
            m_bConnected[i] = false;
            m_status[i].SetLoggedIn(false);
        }
    }
}
