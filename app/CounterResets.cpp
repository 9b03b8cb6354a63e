#include "app/NotifierDlg.h"

#include "platform/DropDownComboBox.h"

void CNotifierDlg::OnResetCurrentCounter() {
    // The edit text, not the selection: it is what the user sees and may have typed.
    const QString name = m_cbConfig->currentText();
    for (int i = 0; i < m_nConfigCount; ++i) {
        if (Status(i).GetName() != name)
            continue;
        AcknowledgeNewMail(i);
        break;
    }
    ShowCounterTexts();
    ShowMailState();
}

void CNotifierDlg::OnResetAllCounters() {
    if (m_nConfigCount == 0)
        return;
    for (int i = 0; i < m_nConfigCount; ++i)
        AcknowledgeNewMail(i);
    ShowCounterTexts();
    ShowProvisionalState();
}

void CNotifierDlg::AcknowledgeNewMail(int slot) {
    m_slots[slot]->AcknowledgeNewMail();
    m_notifier.DesktopNotifications().Close(Config(slot).Section);
}
