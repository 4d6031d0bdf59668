#pragma once
// The main window's row labels (each row's offset) and column headers (0 to
// F): made as the design draws them, the other rows' labels placed by the
// grid's layout, and all of them in the small face once a label shown is too
// long for the design's.

#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/gridlayout.h"
#include "mainwindow/pagemath.h"

namespace korvan {

class AutoSizeLabel;
class Page;

class RowLabels {
public:
    // The first row's label and the headers, in the design's order.
    explicit RowLabels(QWidget *window);

    std::array<int, kRowLength> headerWidths() const;
    // The other rows' labels where the grid puts them, and the headers over
    // its columns when it is whole.
    void place(const GridLayout &grid);
    std::int16_t count() const { return static_cast<std::int16_t>(lblOFFSET.size()); }
    // The labels the page gives its rows.
    void show(const Page &page);

private:
    void useSmallFace();

    QWidget *window;
    std::vector<AutoSizeLabel *> lblOFFSET;
    std::vector<AutoSizeLabel *> lblOFFSET_UP;
};

}
