#pragma once

#include "notify/Notifications.h"

#include <QPointer>

class CTrayIcon;

// Notifications as balloons from the tray icon: one at a time, a later one in place of the
// earlier whatever its configuration. Clicking it is the default action; it offers no other.
// Without a tray host the balloon is kept by the tray icon, and nobody sees it.
class CTrayBalloonNotifications : public CNotifications {
    Q_OBJECT
public:
    explicit CTrayBalloonNotifications(CTrayIcon* tray, QObject* parent = nullptr);

    void Notify(const NewMailNotice& notice) override;
    void Close(const QString& section) override;
    bool Has(Capability capability) const override;

private:
    QPointer<CTrayIcon> m_tray;
    QString m_strShownSection; // the configuration whose balloon shows, if any
};
