#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;

// The notification-area icon. It keeps the picture and tip it was last given, so the
// program and its tests can read them also where no tray host runs. The tip is plain text:
// hosts show no markup of it. What the host shows is that picture with Kerbo's decorations
// (TrayPicture): the unread count and the mute mark.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    void Add(const QIcon& icon, const QString& tip);
    // The icon's menu. Where the tray host shows menus itself (a StatusNotifierItem host reads
    // it over D-Bus) the host shows it, beside the icon, and rightPressed is not reported;
    // elsewhere the host reports the right click (rightPressed) and the program shows it.
    void SetMenu(QMenu* menu);
    void Modify(const QIcon& icon, const QString& tip);
    // The count the badge shows (0: none) and whether the mute mark shows.
    void SetDecorations(int unreadCount, bool muted);
    void Delete();
    // A balloon beside the icon, in place of the one showing, if any; the desktop may show it
    // as a notification of its own. An empty title and text take the balloon away.
    void ShowMessage(const QString& title, const QString& text);
    void HideMessage() { ShowMessage({}, {}); }

    bool IsAdded() const { return m_bAdded; }
    const QIcon& Icon() const { return m_icon; }
    // The picture as the host is given it, decorations and all.
    const QIcon& ShownIcon() const { return m_shownIcon; }
    const QString& Tip() const { return m_strTip; }
    // The title and text of the last balloon asked for; empty once it was taken away.
    const QString& MessageTitle() const { return m_strMessageTitle; }
    const QString& MessageText() const { return m_strMessageText; }
    // Whether a tray host shows the icon (false under the offscreen platform).
    bool IsShownByHost() const;

signals:
    void leftPressed();
    void doubleClicked();
    void rightPressed();
    void messageClicked();

private:
    void OfferMenu();
    void ShowIcon();

    QSystemTrayIcon* m_pIcon = nullptr;
    QPointer<QMenu> m_pMenu;
    QIcon m_icon;
    QIcon m_shownIcon;
    int m_nUnreadCount = 0;
    bool m_bMuted = false;
    QString m_strTip;
    QString m_strMessageTitle;
    QString m_strMessageText;
    bool m_bAdded = false;
};
