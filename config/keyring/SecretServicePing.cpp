#include "config/keyring/SecretServicePing.h"

// The ping goes through GDBus, the bus library of the keyring client: it connects without
// blocking, where a bus that accepts the connection and then stays silent would hold a
// blocking connect for good.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QEventLoop>
#include <QTimer>

namespace {

// One ping. GLib's callbacks may come after the caller stopped waiting; from then on the
// callbacks own it.
struct Ping {
    GCancellable* cancellable = g_cancellable_new();
    QEventLoop* waiting = nullptr; // null once the caller stopped waiting
    bool finished = false;
    bool answered = false;

    Ping() = default;
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;
    ~Ping() { g_object_unref(cancellable); }
};

void Finish(Ping* ping, bool answered) {
    if (!ping->waiting) {
        delete ping;
        return;
    }
    ping->finished = true;
    ping->answered = answered;
    ping->waiting->quit();
}

void OnPingAnswered(GObject* bus, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    const bool answered = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    g_clear_error(&error);
    Finish(static_cast<Ping*>(data), answered);
}

void OnBusConnected(GObject*, GAsyncResult* result, gpointer data) {
    auto* ping = static_cast<Ping*>(data);
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (!bus) {
        Finish(ping, false);
        return;
    }
    // The service is running already: the keychain job started it.
    g_dbus_connection_call(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                           "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, ping->cancellable, OnPingAnswered,
                           ping);
    g_object_unref(bus);
}
} // namespace

bool SecretServiceAnswers(int limitMs) {
    auto* ping = new Ping;
    QEventLoop loop;
    ping->waiting = &loop;
    g_bus_get(G_BUS_TYPE_SESSION, ping->cancellable, OnBusConnected, ping);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (ping->finished) {
        const bool answered = ping->answered;
        delete ping;
        return answered;
    }
    GCancellable* cancellable = G_CANCELLABLE(g_object_ref(ping->cancellable));
    ping->waiting = nullptr;
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    return false;
}
