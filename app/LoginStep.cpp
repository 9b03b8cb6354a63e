#include "app/NotifierDlg.h"

#include "platform/MessageBox.h"

QCoro::Task<> CNotifierDlg::LoginSlot(int slot) {
    const QString title = windowTitle();
    for (;;) {
        setWindowTitle(title + QStringLiteral(" - ") + m_strConfigName +
                       QStringLiteral("- Logging In "));
        if (co_await m_slots[slot]->Login()) {
            setWindowTitle(title + QStringLiteral(" - Logged In "));
            co_return;
        }
        // A connection lost on the way is no wrong password: the next poll reconnects.
        if (!m_slots[slot]->IsConnected())
            co_return;
        const QMessageBox::StandardButton answer = co_await ShowMessageBox(
            this, QStringLiteral("Unable to login.  Please check your user name and password."),
            QMessageBox::Critical, QMessageBox::Retry | QMessageBox::Cancel);
        if (answer != QMessageBox::Retry) {
            EndAfterCycle(-4);
            co_return;
        }
        co_await OnOptions();
        // Log in again with what is stored now, on a new connection when the server
        // settings changed or the connection went away meanwhile.
        LoadConfigurations();
        if (slot >= m_nConfigCount)
            co_return;
        if (!m_slots[slot]->IsConnected() || m_slots[slot]->ConnectionSettingsChanged()) {
            if (!co_await ConnectSlot(slot))
                co_return;
        }
    }
}

void CNotifierDlg::EndAfterCycle(int result) {
    if (m_bClosing)
        return;
    if (m_bPolling)
        m_endResult = result;
    else
        done(result);
}
