/*
 * Finds, raises and marks X11 windows with xcb requests over the connection Qt already holds. Find
 * reads the window list, fetches the titles in one batch and compares them; RestoreAndRaise and
 * SetUrgency queue their changes and flush them without waiting for the outcome. These three entry
 * points stop early when Connection() gives null, so the helpers can rely on a valid connection.
 * Replies are held in Reply, which frees them on every way out.
 */
#include "platform/X11Windows.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they need free() and not
// delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// WM_HINTS: flags first; the urgency flag of the ICCCM.
constexpr uint32_t UrgencyHint = 1u << 8;
// Counted in 32-bit units, so the whole property is 36 bytes.
constexpr uint32_t WmHintsLength = 9;
// _NET_ACTIVE_WINDOW source indication: a request on the user's behalf.
constexpr uint32_t SourceUserRequest = 2;
// Also in 32-bit units, which here means one window id each.
constexpr uint32_t MaxWindowsListed = 65536;
// In bytes; the requests divide it by 4 because the protocol counts 32-bit units, so 4096 is asked
// for as 1024.
constexpr uint32_t MaxTitleLength = 4096;

// The connection belongs to Qt and must not be closed here. On a platform other than X11 the
// native interface is null, and so is the result.
xcb_connection_t* Connection() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

xcb_window_t RootWindow(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

struct Atoms {
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t wmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
};

// All requests go out before the first reply is awaited, so the four names cost one round trip.
// The order of the names must match the members of Atoms, which are filled by position. A failed
// reply leaves its atom at XCB_ATOM_NONE.
Atoms InternAtoms(xcb_connection_t* c) {
    static const std::array<const char*, 4> names = {"_NET_CLIENT_LIST", "_NET_WM_NAME",
                                                     "UTF8_STRING", "_NET_ACTIVE_WINDOW"};
    std::array<xcb_intern_atom_cookie_t, 4> cookies;
    for (size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::strlen(names[i]), names[i]);
    std::array<xcb_atom_t, 4> atoms{};
    for (size_t i = 0; i < names.size(); ++i) {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

std::vector<xcb_window_t> ClientList(xcb_connection_t* c, xcb_window_t root, const Atoms& atoms) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atoms.clientList, XCB_ATOM_WINDOW, 0, MaxWindowsListed),
        nullptr));
    // A property that does not exist still brings a reply, with type None and format 0. It ends
    // here as an empty list, which sends Find to the root's children.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_WINDOW)
        return {};
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are three windows. The ids lie inside the reply's memory,
    // so they are copied out before it is freed.
    return {windows, windows + xcb_get_property_value_length(reply.get()) / 4};
}

std::vector<xcb_window_t> RootChildren(xcb_connection_t* c, xcb_window_t root) {
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return {children, children + xcb_query_tree_children_length(reply.get())};
}

QString PropertyText(const xcb_get_property_reply_t* reply, xcb_atom_t utf8String) {
    // A null string stands for "no title", as opposed to a title that is present but empty.
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE)
        return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    // WM_NAME is Latin-1 (STRING) or compound text, which agrees with it for Latin-1 text.
    return reply->type == utf8String ? QString::fromUtf8(bytes, length)
                                     : QString::fromLatin1(bytes, length);
}

// The titles of the windows, asked for all at once so the server answers in one go.
// A window without _NET_WM_NAME gives its WM_NAME; one without either, a null string.
std::vector<QString> Titles(xcb_connection_t* c, const std::vector<xcb_window_t>& windows,
                            const Atoms& atoms) {
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) {
        cookies.emplace_back(
            xcb_get_property(c, 0, w, atoms.wmName, atoms.utf8String, 0, MaxTitleLength / 4),
            xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             MaxTitleLength / 4));
    }
    std::vector<QString> titles;
    titles.reserve(windows.size());
    for (auto [netName, wmName] : cookies) {
        Reply<xcb_get_property_reply_t> ewmh(xcb_get_property_reply(c, netName, nullptr));
        // Fetched even when the first title will do, because xcb keeps an unclaimed reply in
        // memory.
        Reply<xcb_get_property_reply_t> icccm(xcb_get_property_reply(c, wmName, nullptr));
        // A property of another type than the one asked for comes back with its real type and no
        // value, so the type decides whether WM_NAME is used instead.
        const bool hasNetName = ewmh && ewmh->type == atoms.utf8String;
        titles.push_back(PropertyText(hasNetName ? ewmh.get() : icccm.get(), atoms.utf8String));
    }
    return titles;
}

} // namespace

namespace X11Windows {

WindowHandle Find(const QString& title) {
    xcb_connection_t* c = Connection();
    if (!c)
        return 0;
    const xcb_window_t root = RootWindow(c);
    const Atoms atoms = InternAtoms(c);
    std::vector<xcb_window_t> windows = ClientList(c, root, atoms);
    if (windows.empty())
        windows = RootChildren(c, root);
    const std::vector<QString> titles = Titles(c, windows, atoms);
    for (size_t i = 0; i < windows.size(); ++i) {
        // QString's == takes null and empty as equal; without the null check an empty search text
        // would match a window that has no title.
        if (!titles[i].isNull() && titles[i] == title)
            return windows[i];
    }
    return 0;
}

void RestoreAndRaise(WindowHandle window) {
    xcb_connection_t* c = Connection();
    if (!c || window == 0)
        return;
    const xcb_window_t root = RootWindow(c);
    xcb_map_window(c, window);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);

    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = window;
    activate.type = InternAtoms(c).activeWindow;
    activate.data.data32[0] = SourceUserRequest;
    activate.data.data32[1] = XCB_CURRENT_TIME;
    // Goes to the root window with the substructure masks, since that is where the window manager
    // listens for such requests.
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&activate));
    // Without the flush the requests could stay in xcb's output buffer.
    xcb_flush(c);
}

bool SetUrgency(WindowHandle window, bool urgent) {
    xcb_connection_t* c = Connection();
    if (!c || window == 0)
        return false;
    // Starts as zeros, so a window without hints, or with a shorter property, gets zero in the
    // fields it lacks.
    std::array<uint32_t, WmHintsLength> hints{};
    // The current hints are read first because the change below replaces the whole property; the
    // other fields would be lost otherwise.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, WmHintsLength),
        nullptr));
    if (reply && reply->format == 32) {
        const int length = std::min<int>(xcb_get_property_value_length(reply.get()) / 4,
                                         static_cast<int>(WmHintsLength));
        std::memcpy(hints.data(), xcb_get_property_value(reply.get()), length * 4);
    }
    // Only the urgency bit changes: flags 0x3 become 0x103 when set, and 0x3 again when cleared.
    hints[0] = urgent ? hints[0] | UrgencyHint : hints[0] & ~UrgencyHint;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        WmHintsLength, hints.data());
    xcb_flush(c);
    return true;
}

} // namespace X11Windows
