#pragma once
// A window's place on the screen from one run to the next, kept in the user's
// settings under the window's objectName.

class QWidget;

namespace mWinState {

// Stores the frame's position and size; nothing while minimized or maximized.
void SaveWindowState(QWidget &window);

// Moves the window to its stored position, pulled back onto the primary screen.
// The stored size is not applied.
void GetWindowState(QWidget &window);

}
