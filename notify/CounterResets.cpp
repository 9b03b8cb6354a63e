#include "app/NotifierDlg.h"

#include "imap/ImapSession.h"
#include "platform/DropDownComboBox.h"

namespace {
// Every message the session counts as new becomes acknowledged.
void AcknowledgeNewMessages(CImapSession& session) {
    const MessageNumberSet newMessages = session.GetNewMessages();
    session.AcknowledgeMessages(newMessages);
}
} // namespace

void CNotifierDlg::OnResetCurrentCounter() {
    // The edit text, not the selection: it is what the user sees and may have typed.
    const QString name = m_cbConfig->currentText();
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (m_status[i].GetName() != name)
            continue;
        // A slot that has no session yet has nothing to acknowledge.
        if (CImapSession* session = m_pSessions[i].get()) {
            AcknowledgeNewMessages(*session);
            m_status[i].SetNewMail(false);
        }
        break;
    }
    ShowCounterTexts();
    ShowMailState();
}

void CNotifierDlg::OnResetAllCounters() {
    if (m_nConfigCount == 0)
        return;
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (CImapSession* session = m_pSessions[i].get())
            AcknowledgeNewMessages(*session);
        m_status[i].SetNewMail(false);
    }
    ShowCounterTexts();
    ShowProvisionalState();
}
