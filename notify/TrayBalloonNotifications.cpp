/*
 * Hands new-mail notices to the tray icon as balloons and remembers the section of the latest one.
 * That one field ties the rest together: a click reports it as the default action, and Close hides
 * the balloon only when asked for the same section. On Windows a timer also polls the quiet state.
 */
#include "notify/TrayBalloonNotifications.h"

#include "platform/Desktop.h"
#include "platform/TrayIcon.h"

#ifdef Q_OS_WIN
namespace {
constexpr int QuietCheckMilliseconds = 30000;
} // namespace
#endif

CTrayBalloonNotifications::CTrayBalloonNotifications(CTrayIcon* tray, QObject* parent)
    : CNotifications(parent), m_tray(tray) {
#ifdef Q_OS_WIN
    // Windows tells its state only when asked.
    connect(&m_quietCheck, &QTimer::timeout, this, &CTrayBalloonNotifications::FollowQuiet);
    m_quietCheck.start(QuietCheckMilliseconds);
#endif
    if (tray) {
        connect(tray, &CTrayIcon::messageClicked, this, [this] {
            // The section is emptied before the signal goes out, so a second click on the same
            // balloon reports nothing.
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
    // Section names match without regard to case. With no balloon remembered, an empty section
    // would compare equal, hence the last test.
    if (!m_tray || m_strShownSection.compare(section, Qt::CaseInsensitive) != 0 ||
        m_strShownSection.isEmpty())
        return;
    m_strShownSection.clear();
    m_tray->HideMessage();
}

bool CTrayBalloonNotifications::Has(Capability /*capability*/) const {
    return false;
}

bool CTrayBalloonNotifications::IsInhibited() const {
    return Desktop().AsksForQuiet();
}

void CTrayBalloonNotifications::FollowQuiet() {
    if (std::exchange(m_bQuiet, IsInhibited()) != m_bQuiet)
        emit inhibitedChanged();
}
