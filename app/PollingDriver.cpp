#include "app/NotifierDlg.h"

#include "res/Resource.h"

void CNotifierDlg::OnTimer(int id) {
    KillTimer(id);
}
