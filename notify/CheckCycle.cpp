#include "app/NotifierDlg.h"

// Placeholder until the check cycle and the commands exist.
void CNotifierDlg::RequestCheck() {}
void CNotifierDlg::OnResetCurrentCounter() {}
void CNotifierDlg::OnResetAllCounters() {}
void CNotifierDlg::OnRunMailClient() {}
bool CNotifierDlg::OnUpdateRunMailClient() const {
    return !m_strMailClient.isEmpty();
}
void CNotifierDlg::OnTrayOpen() {}
void CNotifierDlg::OnExit() {
    done(1);
}
