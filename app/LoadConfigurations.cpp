/*
 * Brings the settings file into the window: configurations go into the mailbox slots, the
 * program's own values into members of the dialog. LoadConfigurations compares the store's version
 * with the one last read and calls ReadTable only when they differ. When a table was found, it
 * passes the values on to the notifier, the slots and the Run Mail Client controls even if nothing
 * was read anew, since the menus are built after the first call.
 */
#include "app/NotifierDlg.h"

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

void CNotifierDlg::LoadConfigurations() {
    // What the table holds stands until the file changes.
    const quint64 version = m_store.Version();
    // m_loadedVersion starts empty and so differs from any version, which makes the first call
    // read.
    if (std::exchange(m_loadedVersion, version) != version)
        m_bTableFound = ReadTable();
    if (!m_bTableFound)
        return;
    m_notifier.SetMailClient(m_strMailClient, m_strMailClientWindowName,
                             m_strMailClientWorkingDirectory, m_bMailClientForeground);
    for (const std::unique_ptr<CMailboxSlot>& slot : m_slots) {
        slot->SetPollInterval(PollInterval());
        slot->SetShowMailHeaders(m_bShowMailHeaders);
    }
    if (!m_bShowMailHeaders)
        DropTipDetail();
    UpdateRunMailClientAvailability();
    ReportKeyFile();
}

bool CNotifierDlg::ReadTable() {
    // Every value comes from one version of the file, looked at once.
    const CSettingsStore::Snapshot snapshot(m_store);
    // Without the key nothing below runs, so the slots and values keep what an earlier read left.
    const std::optional<QStringList> names = m_store.EnumConfigurations();
    if (!names)
        return false;
    int i = 0;
    for (; i < names->size() && i < MaxSlots; ++i) {
        CMailConfig config;
        config.Section = CSettingsStore::ConfigurationsPrefix + names->at(i);
        ReadMailConfig(m_store, config);
        m_slots[i]->SetConfig(config);
    }
    m_nConfigCount = i;
    // With 3 names, slots 3 to 31 are released; names past the 32nd get no slot.
    for (; i < MaxSlots; ++i)
        m_slots[i]->Release();

    const CAppSettings app = ReadAppSettings(m_store);
    m_nQueryTime = app.QueryTime;
    m_strMailClient = app.MailClient;
    m_strMailClientWindowName = app.MailClientWindowName;
    m_strMailClientWorkingDirectory = app.MailClientWorkingDirectory;
    m_bMailClientForeground = app.MailClientForeground;
    m_strDefaultConfiguration = app.DefaultConfiguration;
    m_bShowMailHeaders = app.ShowMailHeaders != 0;
    return true;
}

void CNotifierDlg::ReportKeyFile() {
    const QString keyFile = TakeKeyFileNotice();
    if (keyFile.isEmpty())
        return;
    // The box is not awaited, so the caller goes on without an answer.
    ShowMessageBox(this,
                   QStringLiteral("The desktop's keyring did not keep the key that protects "
                                  "Kerbo's passwords, so Kerbo keeps it in the file %1, which "
                                  "only you can read.")
                       .arg(keyFile),
                   QMessageBox::Information);
}

void CNotifierDlg::UpdateRunMailClientAvailability() {
    const bool available = !m_strMailClient.isEmpty();
    if (m_btnRunMailClient)
        m_btnRunMailClient->setEnabled(available);
    // Both menus are null when the constructor loads the settings; FindMenuItem then returns null
    // and the item is skipped.
    for (const QWidget* menu :
         {static_cast<QWidget*>(m_mainMenu), static_cast<QWidget*>(m_pTrayPopup)}) {
        if (QAction* item = FindMenuItem(menu, Id::RunMailClient))
            item->setEnabled(available);
    }
}
