#pragma once
// Where a tool window of the main window (the inspector, the changes window)
// is shown. Where the compositor places windows itself (native Wayland), a
// window of its own is given the keys when shown and may lie over the page,
// whatever it asks: there a tool is shown inside the main window, below the
// page, and the main window grows to hold it.

#include <QSize>
#include <Qt>

class QWidget;

namespace korvan {

// The flags to make a tool of `owner` with: a tool window of its own, or a
// part of the main window.
Qt::WindowFlags toolPlaceFor(const QWidget *owner);

// A tool inside its owner: shown below what the owner shows now, the owner
// grown to hold it; the owner's size before, to give back at putAwayBelow.
QSize showBelow(QWidget &tool);
void putAwayBelow(QWidget &tool, const QSize &ownerAlone);

}
