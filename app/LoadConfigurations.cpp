/*
 * Carries loaded application settings over to the parts that act on them: the mail client and
 * quiet hours to the notifier, the unread count to the tray icon, the log choice to the protocol
 * log. It also keeps the Run Mail Client button and menu items in step with whether a mail client
 * is set, and tells the user when the password key is kept in a file.
 */
#include "app/NotifierDlg.h"

#include "app/ProtocolLogChoice.h"
#include "config/PasswordProtection.h"
#include "notify/Mute.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

void CNotifierDlg::LoadConfigurations() {
    m_table.LoadConfigurations();
}

void CNotifierDlg::ShowLoadedSettings() {
    const CAppSettings& app = m_table.AppSettings();
    m_notifier.SetMailClient(app.MailClient, app.MailClientWindowName,
                             app.MailClientWorkingDirectory, app.MailClientForeground != 0);
    if (app.ShowMailHeaders == 0)
        DropTipDetail();
    m_notifier.Mute().SetQuietHours(CQuietHours::From(app));
    // The count on the icon follows its option at once.
    if (m_bInitialized)
        m_tray.SetDecorations(UnreadCountShown(), m_notifier.Mute().IsMuted());
    // An empty text means there is nothing to report.
    if (const QString problem = FollowProtocolLogSetting(app.ProtocolLog != 0); !problem.isEmpty())
        ShowMessageBox(this, problem, QMessageBox::Warning);
    UpdateRunMailClientAvailability();
    ReportKeyFile();
}

void CNotifierDlg::ReportKeyFile() {
    const QString keyFile = TakeKeyFileNotice();
    if (keyFile.isEmpty())
        return;
    m_tasks.Start(ShowMessageBox(this,
                                 tr("The desktop's keyring did not keep the key that "
                                    "protects Kerbo's passwords, so Kerbo keeps it "
                                    "in the file %1, which only you can read.")
                                     .arg(keyFile),
                                 QMessageBox::Information));
}

void CNotifierDlg::UpdateRunMailClientAvailability() {
    const bool available = m_notifier.HasMailClient();
    if (m_btnRunMailClient)
        m_btnRunMailClient->setEnabled(available);
    // Either menu may be null, as before BuildMenus: FindMenuItem then returns null and the button
    // alone changes.
    for (const QWidget* menu :
         {static_cast<QWidget*>(m_mainMenu), static_cast<QWidget*>(m_pTrayPopup)}) {
        if (QAction* item = FindMenuItem(menu, Id::RunMailClient))
            item->setEnabled(available);
    }
}
