#pragma once

#include "notify/Notifications.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QDBusConnection;
class QDBusPendingCallWatcher;

// The icon the notification names: the new-mail icon by its theme name "kerbo-new-mail", or
// its installed file where the icon theme does not hold it.
QString NotificationIcon();

// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the session bus). Every call to the service is asynchronous, so a slow or missing service
// never holds up the caller; where no service answers, the notification goes to the fallback
// instead, asked afresh for every notification, so that a service that starts later is used.
// The service's do-not-disturb is its property "Inhibited", where it has one: read once the
// event loop runs, where a service owns the name, and followed as the service tells of changes.
class CDesktopNotifications : public CNotifications {
    Q_OBJECT
public:
    explicit CDesktopNotifications(std::unique_ptr<CNotifications> fallback = nullptr,
                                   QObject* parent = nullptr);
    // Takes the notifications away: their actions would reach nobody.
    ~CDesktopNotifications() override;

    void Notify(const NewMailNotice& notice) override;
    void Close(const QString& section) override;
    bool Has(Capability capability) const override;
    bool IsInhibited() const override;

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);
    void OnPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    // One configuration's notification. While a request is on its way, the next one waits
    // for its id, so that it replaces the notification instead of adding another.
    struct Shown {
        QString section;
        uint id = 0;
        bool sending = false;
        bool closeWanted = false;
        std::optional<NewMailNotice> next;
    };

    void Send(const QString& key, const NewMailNotice& notice);
    void SendNotify(const QString& key, const NewMailNotice& notice);
    void Sent(const QString& key, uint id);
    void SendClose(uint id);
    QDBusPendingCallWatcher* Call(const QString& method, const QVariantList& arguments);
    // Reads "Inhibited" where a service owns the name; without one, nothing is asked of it.
    void ReadInhibitedWhereServed();
    void ReadInhibited();
    void SetInhibited(bool inhibited);
    // The session bus, listening to the service's signals from the first call on; no earlier,
    // so that a program that sends no notification never reaches for the bus.
    QDBusConnection Bus();
    static QString Key(const QString& section) { return section.toCaseFolded(); }

    std::unique_ptr<CNotifications> m_fallback;
    // What the service said it offers, when it last answered; nothing while none answers.
    std::optional<QStringList> m_capabilities;
    bool m_bListening = false;
    bool m_bInhibited = false;
    QHash<QString, Shown> m_shown; // by configuration section
};
