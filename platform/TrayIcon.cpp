#include "platform/TrayIcon.h"

#include "platform/Desktop.h"
#include "platform/TrayPicture.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace {
// How long a balloon shows, where the desktop leaves that to the program.
constexpr int MessageMilliseconds = 10000;

// Tray hosts read a tip in different ways: the XEmbed tooltip takes it for rich text when its
// first line looks like markup, StatusNotifierItem hosts may render markup in any line, and
// others show it as it stands. With the characters of markup replaced by ones that look alike,
// a tip (or a balloon) reads the same, as plain text, in every host, whatever a sender or
// subject holds.
QString PlainInEveryHost(QString text) {
    text.replace(u'<', u'\u2039').replace(u'>', u'\u203a').replace(u'&', u'\uff06');
    return text;
}

} // namespace

CTrayIcon::CTrayIcon(QObject* parent) : QObject(parent) {}

CTrayIcon::~CTrayIcon() {
    Delete();
}

void CTrayIcon::Add(const QIcon& icon, const QString& tip) {
    m_bAdded = true;
    // Made also while no tray host runs: a host that starts later (a panel that comes up after
    // Kerbo at login) then shows it at once.
    if (!m_pIcon) {
        m_pIcon = new QSystemTrayIcon(this);
        connect(m_pIcon, &QSystemTrayIcon::activated, this, [this](auto reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                emit leftPressed();
                break;
            case QSystemTrayIcon::DoubleClick:
                emit doubleClicked();
                break;
            case QSystemTrayIcon::Context:
                emit rightPressed();
                break;
            default:
                break;
            }
        });
        connect(m_pIcon, &QSystemTrayIcon::messageClicked, this, &CTrayIcon::messageClicked);
    }
    OfferMenu();
    Modify(icon, tip);
    if (m_pIcon)
        m_pIcon->show();
}

void CTrayIcon::SetMenu(QMenu* menu) {
    m_pMenu = menu;
    OfferMenu();
}

void CTrayIcon::OfferMenu() {
    // A host that embeds the icon would show the menu and report the click as well.
    if (m_pIcon && m_pMenu && Desktop().TrayHostShowsMenus())
        m_pIcon->setContextMenu(m_pMenu);
}

void CTrayIcon::Modify(const QIcon& icon, const QString& tip) {
    m_icon = icon;
    m_strTip = tip;
    ShowIcon();
    if (m_pIcon)
        m_pIcon->setToolTip(PlainInEveryHost(tip));
}

void CTrayIcon::SetDecorations(int unreadCount, bool muted) {
    if (unreadCount == m_nUnreadCount && muted == m_bMuted)
        return;
    m_nUnreadCount = unreadCount;
    m_bMuted = muted;
    ShowIcon();
}

void CTrayIcon::ShowIcon() {
    m_shownIcon = TrayPicture::Decorated(m_icon, m_nUnreadCount, m_bMuted);
    if (m_pIcon)
        m_pIcon->setIcon(m_shownIcon);
}

void CTrayIcon::ShowMessage(const QString& title, const QString& text) {
    m_strMessageTitle = title;
    m_strMessageText = text;
    // The program's own icon: the tray's picture may be one the user chose for the no-mail state.
    // A StatusNotifierItem host hands the balloon to the desktop's notification service,
    // which may render markup as a tip's host does.
    if (m_pIcon)
        m_pIcon->showMessage(PlainInEveryHost(title), PlainInEveryHost(text),
                             QApplication::windowIcon(), MessageMilliseconds);
}

void CTrayIcon::Delete() {
    m_bAdded = false;
    delete m_pIcon;
    m_pIcon = nullptr;
}

bool CTrayIcon::IsShownByHost() const {
    return m_pIcon && m_pIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}
