#include "app/NotifierDlg.h"

// Placeholder until the options sheet, about box and manual exist.
QCoro::Task<> CNotifierDlg::OnOptions() {
    co_return;
}
void CNotifierDlg::OnAbout() {}
void CNotifierDlg::OnHelp() {}
