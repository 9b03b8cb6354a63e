/*
 * Shows new-mail notices through the desktop's notification service over D-Bus and hands them to a
 * fallback when the service does not answer. A notice passes through Notify, Send (which asks for
 * the capabilities), SendNotify and Sent, with an asynchronous answer between the steps. The table
 * m_shown holds one entry per configuration section and carries the state across those answers:
 * the id to replace, whether a request is under way, and what was asked for meanwhile. Signals
 * from the service find their entry by id. The do-not-disturb state is kept apart from this and
 * announced only when it changes.
 */
#include "notify/DesktopNotifications.h"

#include "notify/NotifyLogging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ObjectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString& Interface = Service;
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString InhibitedProperty = QStringLiteral("Inhibited");
// A service that has not answered by then is treated as absent for that notification.
constexpr int CallTimeoutMilliseconds = 5000;
constexpr int ServerDefaultExpiry = -1;
} // namespace

QString NotificationIcon() {
    QString name = QStringLiteral("kerbo-new-mail");
    for (const char* themed : {"icons/hicolor/scalable/apps/kerbo-new-mail.svg",
                               "icons/hicolor/48x48/apps/kerbo-new-mail.png"}) {
        if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, QLatin1String(themed))
                 .isEmpty())
            return name;
    }
    // Installed where the desktop does not look for icons (a prefix of its own): the file.
    const QFileInfo besideProgram(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../share/icons/hicolor/scalable/apps/") + name +
                                  QStringLiteral(".svg"));
    // When neither the theme nor the program's own prefix has the file, the theme name is still
    // returned. The check matters because canonicalFilePath gives an empty string for a missing
    // file.
    return besideProgram.exists() ? besideProgram.canonicalFilePath() : name;
}

CDesktopNotifications::CDesktopNotifications(std::unique_ptr<CNotifications> fallback,
                                             QObject* parent)
    : CNotifications(parent), m_fallback(std::move(fallback)) {
    // Actions chosen in the fallback's notifications come out of this object's own signal, so a
    // listener needs to connect only once.
    if (m_fallback)
        connect(m_fallback.get(), &CNotifications::actionInvoked, this,
                &CNotifications::actionInvoked);
    // Before the first mail is announced, not while the window is being made.
    QMetaObject::invokeMethod(this, &CDesktopNotifications::ReadInhibitedWhereServed,
                              Qt::QueuedConnection);
}

CDesktopNotifications::~CDesktopNotifications() {
    for (const Shown& shown : std::as_const(m_shown)) {
        // Id 0 means that the service has given no id yet, so there is nothing to name in a close
        // request.
        if (shown.id != 0)
            SendClose(shown.id);
    }
}

// Only the latest notice waits while a request is under way. With A, B and C in quick succession,
// A is sent, B is stored, C overwrites B, and C then replaces A on the screen.
void CDesktopNotifications::Notify(const NewMailNotice& notice) {
    const QString key = Key(notice.config.Section);
    Shown& shown = m_shown[key];
    shown.section = notice.config.Section;
    // A new notice overrides a Close that is still waiting for the request's answer.
    shown.closeWanted = false;
    if (shown.sending)
        shown.next = notice;
    else
        Send(key, notice);
}

// Until the service has answered once, and again after it stops answering, the fallback's
// abilities count, because the notice would go there.
bool CDesktopNotifications::Has(Capability capability) const {
    if (!m_capabilities)
        return m_fallback && m_fallback->Has(capability);
    switch (capability) {
    case Capability::Actions:
        return m_capabilities->contains(QStringLiteral("actions"));
    case Capability::BodyMarkup:
        return m_capabilities->contains(QStringLiteral("body-markup"));
    }
    return false;
}

void CDesktopNotifications::Close(const QString& section) {
    // The fallback is told in any case, as an earlier notice for this section may have gone there
    // while no service answered.
    if (m_fallback)
        m_fallback->Close(section);
    const auto it = m_shown.find(Key(section));
    if (it == m_shown.end())
        return;
    // The id that the running request will bring is not known yet. The wish is noted for Sent, and
    // the waiting notice is dropped so that it does not appear after the close.
    if (it->sending) {
        it->closeWanted = true;
        it->next.reset();
        return;
    }
    // An entry that is not sending has a nonzero id, since Sent erases those left with 0.
    SendClose(it->id);
    m_shown.erase(it);
}

void CDesktopNotifications::Send(const QString& key, const NewMailNotice& notice) {
    // From here until the answer has been handled, Close and OnNotificationClosed leave the entry
    // in place, so the later steps can rely on finding it.
    m_shown[key].sending = true;
    // Asked afresh each time: the service may have changed since the last notification.
    QDBusPendingCallWatcher* call = Call(QStringLiteral("GetCapabilities"), {});
    // The lambda keeps copies of key and notice, because the caller's objects may be gone when the
    // answer comes. With this as context, it does not run after the object is destroyed.
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, key, notice](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> capabilities = *finished;
                // A timeout counts as an error too. Clearing the capabilities below makes Has and
                // IsInhibited turn to the fallback.
                if (capabilities.isError()) {
                    qCInfo(lcNotify).noquote()
                        << "no notification service:" << capabilities.error().message();
                    // Nothing is shown here, nothing to replace.
                    m_capabilities.reset();
                    m_shown.remove(key);
                    if (m_fallback)
                        m_fallback->Notify(notice);
                    return;
                }
                // A service that came since Kerbo started has not been asked yet.
                if (!std::exchange(m_capabilities, capabilities.value()))
                    ReadInhibited();
                // Must come after the new capabilities are stored: SendNotify chooses the buttons
                // and the body's format by them.
                SendNotify(key, notice);
            });
}

void CDesktopNotifications::SendNotify(const QString& key, const NewMailNotice& notice) {
    // A flat list of pairs, each an action's identifier followed by its label. A notice that
    // offers marking as read and muting gives six strings. Keep the pairs whole when adding one.
    QStringList actions{DefaultAction, tr("Open")};
    if (Has(Capability::Actions)) {
        if (notice.offerMarkAsRead)
            actions << MarkAsReadAction << tr("Mark as read");
        if (notice.offerMute)
            actions << MuteAction << tr("Mute for 1 hour");
        if (notice.offerMailClient)
            actions << RunMailClientAction << tr("Run Mail Client");
    }
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("kerbo")},
                            {QStringLiteral("category"), QStringLiteral("email.arrived")}};
    // Order and types must match the signature of the service's Notify method, susssasa{sv}i. The
    // id is therefore passed as an unsigned value and the expiry as an int. An id of 0 asks for a
    // new notification, another one names the notification to replace.
    const QVariantList arguments{QStringLiteral("Kerbo"),
                                 QVariant::fromValue(m_shown[key].id),
                                 NotificationIcon(),
                                 notice.config.Name(),
                                 NotificationBody(notice, Has(Capability::BodyMarkup)),
                                 actions,
                                 hints,
                                 ServerDefaultExpiry};
    QDBusPendingCallWatcher* call = Call(QStringLiteral("Notify"), arguments);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, key](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> id = *finished;
                if (id.isError())
                    qCWarning(lcNotify).noquote()
                        << "the notification service refused:" << id.error().message();
                else
                    qCDebug(lcNotify).noquote()
                        << "notification" << id.value() << "shown for" << key;
                // A refusal is passed on as id 0, so Sent still runs and ends the sending state.
                Sent(key, id.isError() ? 0 : id.value());
            });
}

// Ends a request and decides what follows: a requested close wins, then a waiting notice, and an
// entry with neither stays only if it has an id. For example, if the answer is 7 and a notice
// waits, that notice is sent with 7 and replaces the first. Close and Notify see to it that a
// wanted close and a waiting notice are not both set.
void CDesktopNotifications::Sent(const QString& key, uint id) {
    const auto it = m_shown.find(key);
    if (it == m_shown.end())
        return;
    it->sending = false;
    it->id = id;
    if (std::exchange(it->closeWanted, false)) {
        if (id != 0)
            SendClose(id);
        m_shown.erase(it);
    } else if (it->next) {
        // Taken out of the entry before sending, so that the slot is free for a notice that comes
        // during the new request.
        const NewMailNotice next = *std::exchange(it->next, std::nullopt);
        Send(key, next);
    } else if (id == 0) {
        m_shown.erase(it);
    }
}

void CDesktopNotifications::SendClose(uint id) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(Service, ObjectPath, Interface, "CloseNotification");
    message.setArguments({QVariant::fromValue(id)});
    Bus().send(message); // the answer tells nothing worth waiting for
}

// An id that is not in the table, such as that of another program's notification, is ignored.
// While a replacement is under way the entry still has the old id, so a click on the old
// notification is reported for the right section.
void CDesktopNotifications::OnActionInvoked(uint id, const QString& action) {
    const auto shown = std::find_if(m_shown.cbegin(), m_shown.cend(),
                                    [id](const Shown& entry) { return entry.id == id; });
    if (shown != m_shown.cend())
        emit actionInvoked(shown->section, action);
}

void CDesktopNotifications::OnNotificationClosed(uint id, uint /*reason*/) {
    // One being replaced keeps its entry: the replacement's answer brings the id to use.
    m_shown.removeIf(
        [id](const auto& entry) { return entry.value().id == id && !entry.value().sending; });
}

// The fallback's state counts only while no service has answered, since that is when notices go to
// it.
bool CDesktopNotifications::IsInhibited() const {
    return m_bInhibited || (!m_capabilities && m_fallback && m_fallback->IsInhibited());
}

// Asks the bus, not the service: a call to the service itself could make D-Bus start it. The plain
// session bus is used instead of Bus(), so the signals are not subscribed to before a service is
// found.
void CDesktopNotifications::ReadInhibitedWhereServed() {
    if (!QDBusConnection::sessionBus().isConnected())
        return;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    message.setArguments({Service});
    auto* call = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(message, CallTimeoutMilliseconds), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<bool> owned = *done;
        if (!owned.isError() && owned.value())
            ReadInhibited();
    });
}

// Bus() subscribes to PropertiesChanged before the request goes out, so a change after the reading
// is heard as well.
void CDesktopNotifications::ReadInhibited() {
    QDBusMessage message =
        QDBusMessage::createMethodCall(Service, ObjectPath, PropertiesInterface, "Get");
    message.setArguments({Interface, InhibitedProperty});
    auto* call =
        new QDBusPendingCallWatcher(Bus().asyncCall(message, CallTimeoutMilliseconds), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // A service without the property has no do-not-disturb it tells of.
        const QDBusPendingReply<QDBusVariant> value = *done;
        SetInhibited(!value.isError() && value.value().variant().toBool());
    });
}

void CDesktopNotifications::OnPropertiesChanged(const QString& interface,
                                                const QVariantMap& changed,
                                                const QStringList& invalidated) {
    // The signal is shared by all interfaces at this object path; its first argument tells whose
    // properties changed.
    if (interface != Interface)
        return;
    // A service may send the new value or only name the property as invalidated. In the second
    // case the value has to be fetched.
    if (changed.contains(InhibitedProperty))
        SetInhibited(changed.value(InhibitedProperty).toBool());
    else if (invalidated.contains(InhibitedProperty))
        ReadInhibited();
}

void CDesktopNotifications::SetInhibited(bool inhibited) {
    // The value is stored before the signal goes out, so a listener that calls IsInhibited sees
    // the new state. Repeated reports of the same value stay silent.
    if (std::exchange(m_bInhibited, inhibited) == inhibited)
        return;
    qCInfo(lcNotify) << "the desktop's do-not-disturb is" << (inhibited ? "on" : "off");
    emit inhibitedChanged();
}

// The watcher belongs to this object, but each caller's handler deletes it once it has finished.
// The substitute signal for an immediate failure is queued, which gives the caller time to connect
// to finished first.
QDBusPendingCallWatcher* CDesktopNotifications::Call(const QString& method,
                                                     const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, method);
    message.setArguments(arguments);
    auto* watcher =
        new QDBusPendingCallWatcher(Bus().asyncCall(message, CallTimeoutMilliseconds), this);
    // A call that failed at once (no session bus at all) reports nothing by itself.
    if (watcher->isFinished())
        QMetaObject::invokeMethod(
            watcher, [watcher] { emit watcher->finished(watcher); }, Qt::QueuedConnection);
    return watcher;
}

QDBusConnection CDesktopNotifications::Bus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The flag is set on the first call, so each signal is connected once. A second connection
    // would run the slots twice for one signal.
    if (!std::exchange(m_bListening, true)) {
        // Matched from any sender: naming the service would make Qt ask the bus for its
        // owner and wait for the answer.
        bus.connect(QString(), ObjectPath, Interface, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
        // The slots are named by text, so a changed name or parameter list is noticed only at run
        // time, when the connection fails.
        bus.connect(QString(), ObjectPath, Interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnNotificationClosed(uint, uint)));
        bus.connect(QString(), ObjectPath, PropertiesInterface, QStringLiteral("PropertiesChanged"),
                    this, SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
    }
    return bus;
}
