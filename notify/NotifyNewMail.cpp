/*
 * Gives the main dialog's alerts for the configuration in one slot, and starts the mail client on
 * request. The beep and the flash suspend NotifyNewMail, so the dialog stays responsive and its
 * state can change before the later steps. Those steps read the copied configuration but the
 * dialog's current members.
 */
#include "app/NotifierDlg.h"

#include "notify/NewMailDlg.h"
#include "platform/Desktop.h"

#include <QPushButton>

namespace {
constexpr int BeepFrequency = 400;
constexpr int BeepMilliseconds = 400;
constexpr int FlashHoldMilliseconds = 400;
} // namespace

QCoro::Task<> CNotifierDlg::NotifyNewMail(int slot) {
    // Enabled before the first wait, so the counters can be reset while the tone still sounds.
    m_btnResetCounter->setEnabled(true);
    m_btnResetAll->setEnabled(true);
    // A copy: the table may be reloaded while the tone or the flash runs.
    const CMailConfig config = m_configs[slot];
    if (config.Beep)
        co_await Desktop().Beep(BeepFrequency, BeepMilliseconds);
    if (config.FlashWindow)
        co_await Desktop().FlashOnce(this, FlashHoldMilliseconds);
    if (config.PlaySound)
        Desktop().PlaySound(config.SoundFilename);
    if (config.RunMailClient)
        LaunchMailClient(m_bMailClientForeground);
    // The flag is read after the waits and set before the window is built, so a second slot
    // arriving meanwhile adds no window.
    if (config.DisplayMBox && !m_bMessageWindowShown) {
        const QString text = QStringLiteral("New Mail on \nSERVER: ") + config.Server +
                             QStringLiteral("\nMAILBOX: ") + config.MailBoxName;
        m_bMessageWindowShown = true;
        auto* window = new CNewMailDlg(this);
        m_newMailWindows.prepend(window);
        connect(window, &CNewMailDlg::closed, this, &CNotifierDlg::OnNewMailWindowClosed);
        window->SetMessage(text);
        window->UpdateData(false);
        window->show();
        window->raise();
        window->activateWindow();
    }
}

void CNotifierDlg::OnNewMailWindowClosed(CNewMailDlg* window) {
    // Only a window still listed is released, which makes a repeated closing signal harmless.
    if (!m_newMailWindows.removeOne(window))
        return;
    // The window is still inside its own closing signal: delete it once that returns.
    window->deleteLater();
    m_bMessageWindowShown = false;
}

int CNotifierDlg::LaunchMailClient(bool bringToForeground) {
    return m_mailClientLauncher.Launch(m_strMailClient, m_strMailClientWorkingDirectory,
                                       m_strMailClientWindowName, bringToForeground);
}

void CNotifierDlg::OnRunMailClient() {
    LaunchMailClient(m_bMailClientForeground);
}

// The command is available once a program is set; the window title and directory may be empty.
bool CNotifierDlg::OnUpdateRunMailClient() const {
    return !m_strMailClient.isEmpty();
}
