// The login step's question after a refused login: Retry (after the options) or Cancel.
#include "app/NotifierDlg.h"

#include "platform/MessageBox.h"

namespace {
QString LoginFailureText(const CMailboxTableUser::LoginFailure& failure) {
    // A token or the program that gives it failed: the password is not the question.
    if (!failure.problem.isEmpty())
        return CNotifierDlg::tr("Unable to sign in: %1").arg(failure.problem);
    // No password was sent: saying it was wrong would mislead.
    if (failure.error == SessionError::LoginDisabled)
        return CNotifierDlg::tr("Unable to login: this server accepts no password on a connection "
                                "without encryption.\nChoose STARTTLS or TLS for this "
                                "configuration in the options.");
    return CNotifierDlg::tr("Unable to login.  Please check your user name and password.");
}
} // namespace

QCoro::Task<bool> CNotifierDlg::AskRetryLogin(int, LoginFailure failure) {
    const QMessageBox::StandardButton answer =
        co_await ShowMessageBox(this, LoginFailureText(failure), QMessageBox::Critical,
                                QMessageBox::Retry | QMessageBox::Cancel);
    if (answer != QMessageBox::Retry) {
        EndAfterCycle(-4);
        co_return false;
    }
    co_await OnOptions();
    co_return true;
}
