#pragma once
// What a screen reader is shown of a window, through the accessibility
// interfaces Qt gives the desktop's accessibility bus.

#include <QString>

class QWidget;

namespace korvan {

// From now on the window lists to screen readers only the controls it shows
// and has not kept from them, and is a window to them, not a bare panel.
// Call before the window is first shown.
void listShownControlsToReaders(QWidget *window);
// The control stays out of what readers are shown of its window: what it
// says, the controls readers see say too, or it is never seen.
void keepFromReaders(QWidget *control);
// Sets the control's name for readers; readers hear of it only when it changes.
void nameToReaders(QWidget *control, const QString &name);
// Sets the control's description for readers; with `newsEvenIfSame`, readers
// are told it changed also when its text stays the same.
void describeToReaders(QWidget *control, const QString &description, bool newsEvenIfSame = false);

}
