#include "support/inputfocus.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace korvan {

void giveInputFocus(const QWidget &window, std::uint64_t userTime)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // An unmapped window cannot take the focus.
    if (x11 == nullptr || !window.isVisible() || window.isMinimized())
        return;
    xcb_connection_t *connection = x11->connection();
    // X server time is 32 bits wide; Qt keeps it in a wider field.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window.winId()),
                        static_cast<xcb_timestamp_t>(userTime));
    xcb_flush(connection);
}

}
