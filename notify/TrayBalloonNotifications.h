#pragma once

#include "notify/Notifications.h"

#include <QPointer>
#include <QTimer>

class CTrayIcon;

// Notifications as balloons from the tray icon: one at a time, a later one in place of the
// earlier whatever its configuration. Clicking it is the default action; it offers no other.
// Without a tray host the balloon is kept by the tray icon, and nobody sees it. The desktop's
// do-not-disturb is what the desktop asks of its programs (Windows' user notification state),
// looked at when asked and every half minute.
class CTrayBalloonNotifications : public CNotifications {
    Q_OBJECT
public:
    explicit CTrayBalloonNotifications(CTrayIcon* tray, QObject* parent = nullptr);

    void Notify(const NewMailNotice& notice) override;
    void Close(const QString& section) override;
    bool Has(Capability capability) const override;
    bool IsInhibited() const override;

private:
    void FollowQuiet();

    QPointer<CTrayIcon> m_tray;
    QTimer m_quietCheck;
    bool m_bQuiet = false;
    QString m_strShownSection; // the configuration whose balloon shows, if any
};
