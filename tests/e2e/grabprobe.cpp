// Tries to take the keyboard of the display in $DISPLAY, as another program
// would, lets it go again at once and prints how the X server answered:
// "Success", "AlreadyGrabbed", "InvalidTime", "NotViewable" or "Frozen".
// Exits with 0 when it got an answer.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char *statusName(std::uint8_t status)
{
    switch (status) {
    case XCB_GRAB_STATUS_SUCCESS:
        return "Success";
    case XCB_GRAB_STATUS_ALREADY_GRABBED:
        return "AlreadyGrabbed";
    case XCB_GRAB_STATUS_INVALID_TIME:
        return "InvalidTime";
    case XCB_GRAB_STATUS_NOT_VIEWABLE:
        return "NotViewable";
    case XCB_GRAB_STATUS_FROZEN:
        return "Frozen";
    default:
        return "unknown";
    }
}

xcb_window_t rootWindow(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return screens.data->root;
}

}

int main()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fputs("grabprobe: cannot connect to the display\n", stderr);
        return 2;
    }
    const xcb_grab_keyboard_cookie_t cookie =
        xcb_grab_keyboard(connection, 0, rootWindow(connection, screenNumber), XCB_CURRENT_TIME,
                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t *error = nullptr;
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(connection, cookie, &error);
    if (reply == nullptr) {
        std::fprintf(stderr, "grabprobe: X error %d\n", error != nullptr ? error->error_code : -1);
        std::free(error);
        xcb_disconnect(connection);
        return 2;
    }
    std::puts(statusName(reply->status));
    if (reply->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    std::free(reply);
    xcb_disconnect(connection);
    return 0;
}
