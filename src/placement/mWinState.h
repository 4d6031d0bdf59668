#pragma once
// A window's place on the screen from one run to the next, kept in the user's
// settings under the window's objectName.

#include <QString>
#include <optional>

class QWidget;

namespace mWinState {

// Stores the frame's position and size: nothing before the window system has
// shown the window or while it is minimized, maximized or full screen; only the
// size where the platform reports no window positions.
void SaveWindowState(QWidget &window);

// Moves the window to its stored position, pulled back onto the primary screen.
// The stored size is not applied.
void GetWindowState(QWidget &window);

// A choice of the window's own (what it shows), kept beside its place.
void SaveWindowChoice(const QWidget &window, const char *name, const QString &text);
std::optional<QString> GetWindowChoice(const QWidget &window, const char *name);

}
