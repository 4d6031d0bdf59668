/*
 * Brings a window forward and ends a launcher's pending start on its behalf. comeForward does the
 * Qt side and then hands over to finishStartup, which can also be called alone and talks to the X
 * server directly. The order there matters: the startup id is put on the window before the
 * activation request and the end-of-start message are queued, and one flush at the end pushes them
 * out. The small helpers ask the server for atoms and for the root window, and wait for the reply.
 */
#include "support/startupnotice.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xcb.h>

#include "support/startupid.h"

namespace korvan {

namespace {

// xcb allocates the reply with malloc, hence std::free as the deleter. The 0 lets the server
// create an atom it does not know yet, so NONE comes back when the request itself fails.
xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_client_message_event_t clientMessage(xcb_window_t window, xcb_atom_t type, std::uint8_t format)
{
    // Zeroed, so that a piece shorter than the 20 data bytes is followed by zeros and not by
    // leftover memory.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = format;
    event.window = window;
    event.type = type;
    return event;
}

xcb_window_t rootOf(xcb_connection_t *connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

// As the startup notification protocol sends a message: in pieces of 20
// bytes, the first of type _NET_STARTUP_INFO_BEGIN, to the root window.
void sendStartupMessage(xcb_connection_t *connection, xcb_window_t window, xcb_window_t root, const std::string &text)
{
    const xcb_atom_t begin = atomNamed(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atomNamed(connection, "_NET_STARTUP_INFO");
    bool first = true;
    for (const auto &piece : startupMessagePieces(text)) {
        xcb_client_message_event_t event = clientMessage(window, first ? begin : more, 8);
        // data8 holds 20 bytes: a longer piece would be copied past the end of the event.
        std::memcpy(event.data.data8, piece.data(), piece.size());
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
        first = false;
    }
}

}

void comeForward(QWidget &window, const std::string &activationToken, const std::string &startupId)
{
    // Qt's Wayland platform activates with the token in this variable (and
    // then unsets it): a compositor that prevents focus stealing wants it.
    if (!activationToken.empty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    // Clears the minimized bit alone, so a window that was also maximized comes back maximized.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.raise();
    window.activateWindow();
    finishStartup(window, startupId);
}

void finishStartup(const QWidget &window, const std::string &startupId)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // The interface pointer is null when Qt runs on another platform than X11, and an empty id
    // means there is no start to end.
    if (x11 == nullptr || startupId.empty() || !window.isVisible())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Asked of the window itself, since a server with several screens has a root for each.
    const xcb_window_t root = rootOf(connection, id);
    if (root == XCB_WINDOW_NONE)
        return;
    // A window manager that prevents focus stealing matches the window to the
    // launcher's start by this property, and dates the request by its time.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atomNamed(connection, "_NET_STARTUP_ID"),
                        atomNamed(connection, "UTF8_STRING"), 8, static_cast<std::uint32_t>(startupId.size()),
                        startupId.data());
    // An id without a time gets no activation request, but the property and the end message are
    // still sent.
    if (const std::optional<std::uint32_t> time = startupIdTime(startupId)) {
        xcb_client_message_event_t event = clientMessage(id, atomNamed(connection, "_NET_ACTIVE_WINDOW"), 32);
        event.data.data32[0] = 1; // asked by the program itself
        event.data.data32[1] = *time;
        // These two masks route the event to the window manager, which listens for them on the
        // root.
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    sendStartupMessage(connection, id, root, startupRemoveMessage(startupId));
    // xcb queues requests; without this the last ones could wait in the buffer until something
    // else is sent.
    xcb_flush(connection);
}

}
