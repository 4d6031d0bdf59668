#pragma once
// A window brought forward for another program, and the end of a launcher's
// start on X11 for a window that comes forward in its place: the window named
// by the startup id, activated as of the id's time, and the desktop told that
// the start is over.

#include <string>

class QWidget;

namespace korvan {

// Unminimized, raised and activated, with the launcher's Wayland activation
// token or X11 startup id when it gave one.
void comeForward(QWidget &window, const std::string &activationToken, const std::string &startupId);
// Does nothing off X11.
void finishStartup(const QWidget &window, const std::string &startupId);

}
