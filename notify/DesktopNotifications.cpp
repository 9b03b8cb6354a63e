#include "notify/DesktopNotifications.h"

#include "notify/NotifyLogging.h"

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
const QString DefaultAction = QStringLiteral("default");
const QString RunMailClientAction = QStringLiteral("run-mail-client");
// A service that has not answered by then is treated as absent for that notification.
constexpr int CallTimeoutMilliseconds = 5000;
constexpr int ServerDefaultExpiry = -1;
} // namespace

QString NotificationBody(const CMailConfig& config, int unread, const QStringList& lines,
                         bool markup) {
    QStringList shown{QStringLiteral("Server: ") + config.Server,
                      QStringLiteral("Mailbox: ") + config.MailBoxName,
                      QStringLiteral("Unread: ") + QString::number(unread)};
    shown += lines;
    if (markup) {
        for (QString& line : shown)
            line = line.toHtmlEscaped();
    }
    return shown.join(QLatin1Char('\n'));
}

QString NotificationIcon() {
    for (const char* installed :
         {"icons/hicolor/scalable/apps/kerbo.svg", "icons/hicolor/48x48/apps/kerbo.png"}) {
        if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, QLatin1String(installed))
                 .isEmpty())
            return QStringLiteral("kerbo");
    }
    const QString buildTreeIcon = QStringLiteral(KERBO_SOURCE_ICON);
    return QFileInfo::exists(buildTreeIcon) ? buildTreeIcon : QStringLiteral("kerbo");
}

CDesktopNotifications::~CDesktopNotifications() {
    for (const Shown& shown : std::as_const(m_shown)) {
        if (shown.id != 0)
            SendClose(shown.id);
    }
}

void CDesktopNotifications::Notify(const CMailConfig& config, int unread, const QStringList& lines,
                                   bool offerMailClient) {
    const QString key = Key(config.Section);
    Shown& shown = m_shown[key];
    shown.closeWanted = false;
    Request request{config, unread, lines, offerMailClient};
    if (shown.sending)
        shown.next = std::move(request);
    else
        Send(key, request);
}

void CDesktopNotifications::Close(const QString& section) {
    const auto it = m_shown.find(Key(section));
    if (it == m_shown.end())
        return;
    if (it->sending) {
        it->closeWanted = true;
        it->next.reset();
        return;
    }
    SendClose(it->id);
    m_shown.erase(it);
}

void CDesktopNotifications::Send(const QString& key, const Request& request) {
    m_shown[key].sending = true;
    // Asked afresh each time: the service may have changed since the last notification.
    QDBusPendingCallWatcher* call = Call(QStringLiteral("GetCapabilities"), {});
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, key, request](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QStringList> capabilities = *finished;
                if (capabilities.isError()) {
                    qCInfo(lcNotify).noquote()
                        << "no notification service:" << capabilities.error().message();
                    m_shown.remove(key); // no service: nothing is shown, nothing to replace
                    return;
                }
                SendNotify(key, request,
                           capabilities.value().contains(QStringLiteral("body-markup")));
            });
}

void CDesktopNotifications::SendNotify(const QString& key, const Request& request, bool markup) {
    QStringList actions{DefaultAction, QString()};
    if (request.offerMailClient)
        actions << RunMailClientAction << QStringLiteral("Run Mail Client");
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("kerbo")},
                            {QStringLiteral("category"), QStringLiteral("email.arrived")}};
    const QVariantList arguments{
        QStringLiteral("Kerbo"),
        QVariant::fromValue(m_shown[key].id),
        NotificationIcon(),
        request.config.Name(),
        NotificationBody(request.config, request.unread, request.lines, markup),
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
                Sent(key, id.isError() ? 0 : id.value());
            });
}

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
        const Request next = *std::exchange(it->next, std::nullopt);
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

void CDesktopNotifications::OnActionInvoked(uint id, const QString& action) {
    const bool ours = std::any_of(m_shown.cbegin(), m_shown.cend(),
                                  [id](const Shown& shown) { return shown.id == id; });
    if (!ours)
        return;
    if (action == DefaultAction)
        emit defaultActionInvoked();
    else if (action == RunMailClientAction)
        emit runMailClientInvoked();
}

void CDesktopNotifications::OnNotificationClosed(uint id, uint /*reason*/) {
    // One being replaced keeps its entry: the replacement's answer brings the id to use.
    m_shown.removeIf(
        [id](const auto& entry) { return entry.value().id == id && !entry.value().sending; });
}

QDBusPendingCallWatcher* CDesktopNotifications::Call(const QString& method,
                                                     const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(Service, ObjectPath, Interface, method);
    message.setArguments(arguments);
    return new QDBusPendingCallWatcher(Bus().asyncCall(message, CallTimeoutMilliseconds), this);
}

QDBusConnection CDesktopNotifications::Bus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!std::exchange(m_bListening, true)) {
        // Matched from any sender: naming the service would make Qt ask the bus for its
        // owner and wait for the answer.
        bus.connect(QString(), ObjectPath, Interface, QStringLiteral("ActionInvoked"), this,
                    SLOT(OnActionInvoked(uint, QString)));
        bus.connect(QString(), ObjectPath, Interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(OnNotificationClosed(uint, uint)));
    }
    return bus;
}
