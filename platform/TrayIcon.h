#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

// The notification-area icon. It keeps the picture and tip it was last given, so the
// program and its tests can read them also where no tray host runs.
class CTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit CTrayIcon(QObject* parent = nullptr);
    ~CTrayIcon() override;

    void Add(const QIcon& icon, const QString& tip);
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
    QSystemTrayIcon* m_pIcon = nullptr;
    QIcon m_icon;
    QString m_strTip;
    bool m_bAdded = false;
};
