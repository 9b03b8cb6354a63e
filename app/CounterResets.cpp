#include "app/NotifierDlg.h"

#include "platform/DropDownComboBox.h"

void CNotifierDlg::OnResetCurrentCounter() {
    // The edit text, not the selection: it is what the user sees and may have typed.
    m_table.ResetCounter(m_cbConfig->currentText());
    ShowCounterTexts();
    ShowMailState();
}

void CNotifierDlg::OnResetAllCounters() {
    if (ConfigCount() == 0)
        return;
    m_table.ResetAllCounters();
    ShowCounterTexts();
    ShowProvisionalState();
}
