#include "app/NotifierDlg.h"

#include "config/PasswordProtection.h"
#include "config/SettingsStore.h"
#include "res/Resource.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {
void ReadConfiguration(const CSettingsStore& store, CMailConfig& config) {
    const QString& s = config.Section;
    config.Server = store.GetProfileString(s, QStringLiteral("Server"));
    config.Username = store.GetProfileString(s, QStringLiteral("Username"));
    config.Password = UnprotectPassword(store.GetProfileString(s, QStringLiteral("Password")));
    config.Port = store.GetProfileInt(s, QStringLiteral("Port"), 143);
    config.Beep = store.GetProfileInt(s, QStringLiteral("Beep"), 0);
    config.FlashWindow = store.GetProfileInt(s, QStringLiteral("FlashWindow"), 0);
    config.PlaySound = store.GetProfileInt(s, QStringLiteral("PlaySound"), 0);
    config.SoundFilename = store.GetProfileString(s, QStringLiteral("SoundFilename"));
    config.RunMailClient = store.GetProfileInt(s, QStringLiteral("RunMailClient"), 0);
    config.MailBoxName =
        store.GetProfileString(s, QStringLiteral("MailBoxName"), QStringLiteral("INBOX"));
    config.DisplayMBox = store.GetProfileInt(s, QStringLiteral("DisplayMBox"), 0);
    config.NewMailIconFilename = store.GetProfileString(s, QStringLiteral("NewMailIconFilename"));
    config.NoMailIconFilename = store.GetProfileString(s, QStringLiteral("NoMailIconFilename"));
    config.Encryption = store.GetProfileInt(s, QStringLiteral("Encryption"), 0);
    config.TrustedCertificate = store.GetProfileString(s, QStringLiteral("TrustedCertificate"));
    config.UseIdle = store.GetProfileInt(s, QStringLiteral("UseIdle"), 1);
    // Unsigned 32-bit values; anything else reads as nothing recorded.
    config.UidValidity = store.GetProfileString(s, QStringLiteral("UidValidity")).toUInt();
    config.UidNext = store.GetProfileString(s, QStringLiteral("UidNext")).toUInt();
}
} // namespace

void CNotifierDlg::LoadConfigurations() {
    const std::optional<QStringList> names = m_store.EnumConfigurations();
    if (!names)
        return;
    int i = 0;
    for (; i < names->size() && i < MaxSlots; ++i) {
        m_configs[i].Section = CSettingsStore::ConfigurationsPrefix + names->at(i);
        ReadConfiguration(m_store, m_configs[i]);
    }
    m_nConfigCount = i;

    const QString app;
    m_nQueryTime = m_store.GetProfileInt(app, QStringLiteral("Query Time"), 5);
    m_strMailClient = m_store.GetProfileString(app, QStringLiteral("MailClient"));
    m_strMailClientWindowName =
        m_store.GetProfileString(app, QStringLiteral("MailClientWindowName"));
    m_strMailClientWorkingDirectory =
        m_store.GetProfileString(app, QStringLiteral("MailClientWorkingDirectory"));
    m_bMailClientForeground = m_store.GetProfileInt(app, QStringLiteral("MailClientForeground"), 0);
    m_strDefaultConfiguration =
        m_store.GetProfileString(app, QStringLiteral("DefaultConfiguration"));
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
