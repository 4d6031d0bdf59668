#pragma once
// The X input focus, given by the program itself rather than asked of the
// window manager, which may be slow to answer or not answer at all.

#include <cstdint>

class QWidget;

namespace korvan {

// Gives the X input focus to the shown window at once, as of the X server time
// of the user's key or click that called for it: the server ignores the
// request if the focus has moved since then (the user clicked another window).
// Does nothing off X11.
void giveInputFocus(const QWidget &window, std::uint64_t userTime);

}
