#include "platform/TrayIcon.h"

#include "platform/Desktop.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace {
// How long a balloon shows, where the desktop leaves that to the program.
constexpr int MessageMilliseconds = 10000;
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
    if (m_pIcon) {
        m_pIcon->setIcon(icon);
        m_pIcon->setToolTip(tip);
    }
}

void CTrayIcon::ShowMessage(const QString& title, const QString& text) {
    m_strMessageTitle = title;
    m_strMessageText = text;
    // The program's own icon: the tray's picture may be one the user chose for the no-mail state.
    if (m_pIcon)
        m_pIcon->showMessage(title, text, QApplication::windowIcon(), MessageMilliseconds);
}

void CTrayIcon::Delete() {
    m_bAdded = false;
    delete m_pIcon;
    m_pIcon = nullptr;
}

bool CTrayIcon::IsShownByHost() const {
    return m_pIcon && m_pIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}
