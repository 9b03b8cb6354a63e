#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification service of the test's own on the session bus, on a connection of its own: it
// offers actions and plain bodies, notes every notification it is sent, and has a
// do-not-disturb the test switches ("Inhibited", a property that PropertiesChanged follows).
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
    Q_PROPERTY(bool Inhibited READ Inhibited)

public:
    struct Notification {
        QString appName, summary, body;
        QStringList actions; // key, label, key, label, ...
    };

    FakeNotificationService()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("fake-notifications"))) {
        // The object is exported before the name is claimed, so a client that sees the name appear
        // finds the object already there.
        m_bus.registerObject(
            Path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        m_bRegistered = m_bus.registerService(Service);
    }
    ~FakeNotificationService() override {
        m_bus.unregisterService(Service);
        m_bus.unregisterObject(Path);
        QDBusConnection::disconnectFromBus(m_bus.name());
    }
    FakeNotificationService(const FakeNotificationService&) = delete;
    FakeNotificationService& operator=(const FakeNotificationService&) = delete;

    bool IsRegistered() const { return m_bRegistered; }
    bool Inhibited() const { return m_bInhibited; }
    void SetInhibited(bool inhibited) {
        m_bInhibited = inhibited;
        QDBusMessage changed =
            QDBusMessage::createSignal(Path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("PropertiesChanged"));
        // The signal carries interface, changed values and invalidated names; Service serves as
        // the interface because both are the same string. Qt does not send this signal for
        // exported properties by itself.
        changed << Service << QVariantMap{{QStringLiteral("Inhibited"), inhibited}}
                << QStringList();
        m_bus.send(changed);
    }

    QList<Notification> received;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int) {
        // The id is the list's size after appending: 1 for the first notification, 2 for the
        // second, never 0. The replaced id is ignored, so an update becomes another entry.
        received.append({appName, summary, body, actions});
        return uint(received.size());
    }
    void CloseNotification(uint) {}

private:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    QDBusConnection m_bus;
    bool m_bInhibited = false;
    bool m_bRegistered = false;
};
