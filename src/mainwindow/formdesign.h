#pragma once
// The main window's design: where each control sits, its faces and colours,
// and each control made as the design draws it. frmMain makes the window's
// controls through these and connects them; the grid's other cells and row
// labels are placed by gridlayout from the first ones.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstddef>

#include "mainwindow/gridlayout.h"
#include "mainwindow/page.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QWidget;
class StatusLine;
namespace korvan {
class AutoSizeLabel;
}

namespace korvan::form {

// The design-time layout in logical pixels (twips / 15).
constexpr QSize client(427, 121);
constexpr QRect txtByte0(52, 20, 22, 18);
constexpr QPoint lblOFFSET0(8, 20);

// The toolkit's colour of what a cell shows.
QColor colourOf(CellColour colour);
Rect toRect(const QRect &r);

// The window itself: its frame, title, icon, size and white background.
void designWindow(QWidget &window);
// A cell (its place is the first cell's until the grid places it), hidden.
void designCell(QLineEdit &cell, std::size_t index);
// Hidden, at the first row label's place.
AutoSizeLabel *newRowLabel(QWidget *parent, std::size_t index);
AutoSizeLabel *newColumnHeader(QWidget *parent, int column);
StatusLine *newStatusLine(QWidget *parent);
// The row buttons, hidden as in the design.
QPushButton *newPrevButton(QWidget *parent);
QPushButton *newNextButton(QWidget *parent);

// The hint panel with the mascot, over the status line until a file is open.
struct InfoPanel {
    QWidget *picInfo = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblInfo = nullptr;
};
InfoPanel newInfoPanel(QWidget *parent);

// Always back at its rest value; its ends are the row moves.
QScrollBar *newScrollBar(QWidget *parent);
// Lies wholly below the client area: never seen, yet it takes the focus.
QPushButton *newFocusHolder(QWidget *parent);

}
