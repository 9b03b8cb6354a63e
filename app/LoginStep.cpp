#include "app/NotifierDlg.h"

#include "imap/ImapSession.h"
#include "platform/MessageBox.h"

namespace {
QString LoginFailureText(const CMailboxSlot& slot) {
    // A token or the program that gives it failed: the password is not the question.
    if (!slot.LoginProblem().isEmpty())
        return QStringLiteral("Unable to sign in: %1").arg(slot.LoginProblem());
    const CImapSession* session = slot.Session();
    // No password was sent: saying it was wrong would mislead.
    if (session && session->LastError() == SessionError::LoginDisabled)
        return QStringLiteral("Unable to login: this server accepts no password on a connection "
                              "without encryption.\nChoose STARTTLS or TLS for this "
                              "configuration in the options.");
    return QStringLiteral("Unable to login.  Please check your user name and password.");
}
} // namespace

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
        // Only the browser can mend a lapsed sign-in; the other slots go on meanwhile.
        if (m_slots[slot]->SignInNeeded()) {
            AskToSignInAgain(slot);
            co_return;
        }
        const QMessageBox::StandardButton answer =
            co_await ShowMessageBox(this, LoginFailureText(*m_slots[slot]), QMessageBox::Critical,
                                    QMessageBox::Retry | QMessageBox::Cancel);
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
