#pragma once
// The end of a launcher's start on X11, for a window that comes forward in
// its place: the window named by the startup id, activated as of the id's
// time, and the desktop told that the start is over. Does nothing off X11.

#include <string>

class QWidget;

namespace korvan {

void finishStartup(const QWidget &window, const std::string &startupId);

}
