#include "notify/Notifications.h"

#include "notify/TrayBalloonNotifications.h"
#ifndef Q_OS_WIN
#include "notify/DesktopNotifications.h"
#endif

#include <QCoreApplication>

CNotifications::~CNotifications() = default;

QString NotificationBody(const NewMailNotice& notice, bool markup) {
    QStringList shown{QStringLiteral("Server: ") + notice.config.Server,
                      QStringLiteral("Mailbox: ") + notice.config.MailBoxName,
                      QStringLiteral("Unread: ") + QString::number(notice.unread)};
    if (notice.newCount > 1)
        shown << QCoreApplication::translate("CNotifications", "%n new messages", nullptr,
                                             notice.newCount);
    shown += notice.lines;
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
