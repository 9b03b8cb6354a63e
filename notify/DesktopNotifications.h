#pragma once

#include "config/MailConfig.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QDBusConnection;
class QDBusPendingCallWatcher;

// The body of a configuration's new-mail notification: its server, mailbox and unread count,
// then the extra lines, each on a line of its own. Every text is escaped when the service
// renders markup, so that a name holding '<' or '&' shows as it is written.
QString NotificationBody(const CMailConfig& config, int unread, const QStringList& lines,
                         bool markup);

// The icon the notification names: the installed theme icon "kerbo", or the icon file of the
// source tree where the program runs from its build tree.
QString NotificationIcon();

// Announces new mail through the desktop's notification service, one notification per
// configuration: a later one replaces it, Close takes it away. Every call to the service is
// asynchronous, so a slow or missing service never holds up the caller; where no service runs
// nothing is sent and nothing is said.
class CDesktopNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Takes the notifications away: their actions would reach nobody.
    ~CDesktopNotifications() override;

    // Shows the configuration's notification, in place of its earlier one. offerMailClient
    // adds the "Run Mail Client" action.
    void Notify(const CMailConfig& config, int unread, const QStringList& lines,
                bool offerMailClient);
    // Takes the configuration's notification away, if it shows one.
    void Close(const QString& section);

signals:
    void defaultActionInvoked();
    void runMailClientInvoked();

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    struct Request {
        CMailConfig config;
        int unread = 0;
        QStringList lines;
        bool offerMailClient = false;
    };
    // One configuration's notification. While a request is on its way, the next one waits
    // for its id, so that it replaces the notification instead of adding another.
    struct Shown {
        uint id = 0;
        bool sending = false;
        bool closeWanted = false;
        std::optional<Request> next;
    };

    void Send(const QString& key, const Request& request);
    void SendNotify(const QString& key, const Request& request, bool markup);
    void Sent(const QString& key, uint id);
    void SendClose(uint id);
    QDBusPendingCallWatcher* Call(const QString& method, const QVariantList& arguments);
    // The session bus, listening to the service's signals from the first call on; no earlier,
    // so that a program that sends no notification never reaches for the bus.
    QDBusConnection Bus();
    static QString Key(const QString& section) { return section.toCaseFolded(); }

    bool m_bListening = false;
    QHash<QString, Shown> m_shown; // by configuration section
};
