#include "notify/TrayBalloonNotifications.h"

#include "platform/TrayIcon.h"

CTrayBalloonNotifications::CTrayBalloonNotifications(CTrayIcon* tray, QObject* parent)
    : CNotifications(parent), m_tray(tray) {
    if (tray) {
        connect(tray, &CTrayIcon::messageClicked, this, [this] {
            if (!m_strShownSection.isEmpty())
                emit actionInvoked(std::exchange(m_strShownSection, {}), DefaultAction);
        });
    }
}

void CTrayBalloonNotifications::Notify(const NewMailNotice& notice) {
    if (!m_tray)
        return;
    m_strShownSection = notice.config.Section;
    // Balloons show plain text on every desktop.
    m_tray->ShowMessage(notice.config.Name(), NotificationBody(notice, false));
}

void CTrayBalloonNotifications::Close(const QString& section) {
    if (!m_tray || m_strShownSection.compare(section, Qt::CaseInsensitive) != 0 ||
        m_strShownSection.isEmpty())
        return;
    m_strShownSection.clear();
    m_tray->HideMessage();
}

bool CTrayBalloonNotifications::Has(Capability /*capability*/) const {
    return false;
}
