#include "app/NotifierDlg.h"

#include "config/SettingsStore.h"
#include "config/StoredValues.h"
#include "res/Resource.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

void CNotifierDlg::LoadConfigurations() {
    const std::optional<QStringList> names = m_store.EnumConfigurations();
    if (!names)
        return;
    int i = 0;
    for (; i < names->size() && i < MaxSlots; ++i) {
        m_configs[i].Section = CSettingsStore::ConfigurationsPrefix + names->at(i);
        ReadMailConfig(m_store, m_configs[i]);
    }
    m_nConfigCount = i;

    const CAppSettings app = ReadAppSettings(m_store);
    m_nQueryTime = app.QueryTime;
    m_strMailClient = app.MailClient;
    m_strMailClientWindowName = app.MailClientWindowName;
    m_strMailClientWorkingDirectory = app.MailClientWorkingDirectory;
    m_bMailClientForeground = app.MailClientForeground;
    m_strDefaultConfiguration = app.DefaultConfiguration;
    UpdateRunMailClientAvailability();
}

void CNotifierDlg::UpdateRunMailClientAvailability() {
    const bool available = !m_strMailClient.isEmpty();
    if (m_btnRunMailClient)
        m_btnRunMailClient->setEnabled(available);
    for (const QWidget* menu :
         {static_cast<QWidget*>(m_mainMenu), static_cast<QWidget*>(m_pTrayPopup)}) {
        if (QAction* item = FindMenuItem(menu, Id::RunMailClient))
            item->setEnabled(available);
    }
}
