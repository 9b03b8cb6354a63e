/*
 * Builds the text of a new-mail notification and chooses what shows it: tray balloons alone on
 * Windows, elsewhere the desktop's notifications, which take over the balloons.
 */
#include "notify/Notifications.h"

#include "notify/TrayBalloonNotifications.h"
#ifndef Q_OS_WIN
#include "notify/DesktopNotifications.h"
#endif

CNotifications::~CNotifications() = default;

QString NotificationBody(const NewMailNotice& notice, bool markup) {
    QStringList shown{CNotifications::tr("Server: %1").arg(notice.config.Server),
                      CNotifications::tr("Mailbox: %1").arg(notice.config.MailBoxName),
                      CNotifications::tr("Unread: %L1").arg(notice.unread)};
    // One message gets no line of its own, nor does 0, which stands for an unknown count.
    if (notice.newCount > 1)
        shown << CNotifications::tr("%n new messages", nullptr, notice.newCount);
    shown += notice.lines;
    // Escapes whole lines, so the names already filled in are covered.
    if (markup) {
        for (QString& line : shown)
            line = line.toHtmlEscaped();
    }
    return shown.join(QLatin1Char('\n'));
}

std::unique_ptr<CNotifications> MakeNotifications(CTrayIcon* tray) {
    auto balloons = std::make_unique<CTrayBalloonNotifications>(tray);
#ifdef Q_OS_WIN
    return balloons;
#else
    return std::make_unique<CDesktopNotifications>(std::move(balloons));
#endif
}
