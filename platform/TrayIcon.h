#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;

// The notification-area icon. It keeps the picture and tip it was last given, so the
// program and its tests can read them also where no tray host runs.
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
    void Delete();

    bool IsAdded() const { return m_bAdded; }
    const QIcon& Icon() const { return m_icon; }
    const QString& Tip() const { return m_strTip; }
    // Whether a tray host shows the icon (false under the offscreen platform).
    bool IsShownByHost() const;

signals:
    void leftPressed();
    void doubleClicked();
    void rightPressed();

private:
    void OfferMenu();

    QSystemTrayIcon* m_pIcon = nullptr;
    QPointer<QMenu> m_pMenu;
    QIcon m_icon;
    QString m_strTip;
    bool m_bAdded = false;
};
