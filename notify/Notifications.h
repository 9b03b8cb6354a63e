#pragma once

#include "config/MailConfig.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class CTrayIcon;

// One announcement of new mail in a configuration.
struct NewMailNotice {
    CMailConfig config; // its name is the notification's title; its server and mailbox the body's
    int unread = 0;     // the mailbox's count of unread messages
    int newCount = 0;   // how many messages arrived and wait to be seen; 0 where not known
    QStringList lines = {};       // "sender: subject" of the newest new messages, then "and N more"
    bool offerMailClient = false; // a "Run Mail Client" action, where actions are offered
    bool offerMarkAsRead = false; // a "Mark as read" action, likewise
    bool offerMute = false;       // a "Mute for 1 hour" action, likewise
};

// The text of a configuration's notification below its title: server, mailbox and unread
// count, how many new messages wait where there are several, then the extra lines, each on a
// line of its own. Every text is escaped when the receiver renders markup, so that a name
// holding '<' or '&' shows as it is written.
QString NotificationBody(const NewMailNotice& notice, bool markup);

// The desktop's notifications of new mail, one per configuration: a later one replaces it,
// Close takes it away. Nothing here waits for the desktop, and where it shows nothing nobody is
// told so. The user's answer comes back as an action of the configuration's notification:
// clicking it ("Open"), or one of the actions offered where the desktop shows actions.
class CNotifications : public QObject {
    Q_OBJECT
public:
    // The action of clicking the notification itself.
    static inline const QString DefaultAction = QStringLiteral("default");
    static inline const QString RunMailClientAction = QStringLiteral("run-mail-client");
    static inline const QString MarkAsReadAction = QStringLiteral("mark-read");
    static inline const QString MuteAction = QStringLiteral("mute-hour");

    enum class Capability {
        Actions,    // actions beside the default one are offered to the user
        BodyMarkup, // the body is rendered as markup
    };

    using QObject::QObject;
    ~CNotifications() override;

    // Shows the configuration's notification, in place of its earlier one.
    virtual void Notify(const NewMailNotice& notice) = 0;
    // Takes the configuration's notification away, if it shows one.
    virtual void Close(const QString& section) = 0;
    // Whether the notifications shown now offer the capability, as far as is known yet.
    virtual bool Has(Capability capability) const = 0;
    // Whether the desktop asks programs to stay quiet now (its do-not-disturb), as far as it
    // tells; inhibitedChanged follows a change.
    virtual bool IsInhibited() const = 0;

signals:
    // The user chose an action of the notification of the configuration in section.
    void actionInvoked(const QString& section, const QString& action);
    void inhibitedChanged();
};

// The notifications of this desktop, chosen while the program runs: the desktop's notification
// service where one answers, else a balloon from the tray icon; on Windows the balloon, which
// the system shows as its own notification.
std::unique_ptr<CNotifications> MakeNotifications(CTrayIcon* tray);
