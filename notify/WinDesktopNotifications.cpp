#include "notify/DesktopNotifications.h"

// Windows has no freedesktop notification service to send to: nothing is shown, which is what
// the class promises where no service runs. The tray tip and the new-mail window still tell
// the user.

CDesktopNotifications::~CDesktopNotifications() = default;

void CDesktopNotifications::Notify(const CMailConfig& /*config*/, int /*unread*/,
                                   const QStringList& /*lines*/, bool /*offerMailClient*/) {}

void CDesktopNotifications::Close(const QString& /*section*/) {}

void CDesktopNotifications::OnActionInvoked(uint /*id*/, const QString& /*action*/) {}

void CDesktopNotifications::OnNotificationClosed(uint /*id*/, uint /*reason*/) {}
