/*
 * Works out a grid of 16-cell rows downward from one design cell. Whole rows are added one at a
 * time, each new cell placed from the one pushed just before it, so the cells must be filled in
 * order. When the next row has no room, the headers are centred over the first row and the layout
 * is marked complete.
 */
#include "mainwindow/gridlayout.h"

#include <algorithm>

#include "mainwindow/pagemath.h"

namespace korvan {

namespace {

constexpr std::size_t kShortRowLabel = 6;

Rect placeCell(const GridLayout &grid, const Rect &cell0, int column)
{
    const Rect &before = grid.cells.back();
    Rect cell = cell0;
    if (column == 0) {
        cell.left = cell0.left;
        cell.top = before.top + before.height;
    } else {
        cell.left = before.left + before.width;
        cell.top = before.top;
    }
    return cell;
}

// One row of 16 cells from row base b.
void addRow(GridLayout &grid, const Rect &cell0, std::int16_t rowBase)
{
    // The row base is checked before each row, so neither the cell index
    // (at most 32767) nor a label's offset (at most 2047 x 16) can overflow.
    for (std::int16_t column = 0; column < kRowLength; ++column) {
        // The very first cell has none before it, and placeCell reads the last cell pushed, so the
        // design cell goes in as it stands.
        if (rowBase + column == 0) {
            grid.cells.push_back(cell0);
            continue;
        }
        grid.cells.push_back(placeCell(grid, cell0, column));
        if (column == 0) {
            const auto labelNumber = static_cast<std::int32_t>(grid.rowLabels.size() + 1);
            grid.rowLabels.push_back({grid.cells.back().top, labelNumber * kRowLength});
        }
    }
}

bool roomForAnotherRow(const GridLayout &grid, int statusTop)
{
    // With top 100 and height 20 the next row ends at 140: it fits for a statusTop of 141, not for
    // 140.
    const Rect &last = grid.cells.back();
    return last.top + 2 * last.height < statusTop;
}

void centreHeaders(GridLayout &grid, const std::array<int, 16> &headerWidths)
{
    // A cell at 50, 30 wide, with a header 9 wide gives 15 + 50 - 4 - 3 = 58.
    for (int column = 0; column < kRowLength; ++column) {
        const Rect &cell = grid.cells[static_cast<std::size_t>(column)];
        grid.headerLefts[static_cast<std::size_t>(column)] =
            cell.width / 2 + cell.left - headerWidths[static_cast<std::size_t>(column)] / 2 - kHeaderNudge;
    }
}

}

bool needsSmallRowFace(const std::vector<std::string> &labels)
{
    return std::any_of(labels.begin(), labels.end(),
                       [](const std::string &label) { return label.size() > kShortRowLabel; });
}

GridLayout buildGridLayout(const Rect &cell0, int statusTop, const std::array<int, 16> &headerWidths)
{
    GridLayout grid;
    std::int16_t rowBase = 0;
    for (;;) {
        addRow(grid, cell0, rowBase);
        if (!roomForAnotherRow(grid, statusTop))
            break;
        // The last row base that fits is 32752; after it the grid is returned with complete false
        // and headerLefts still zero.
        const auto next = add16(rowBase, kRowLength);
        if (!next)
            return grid;
        rowBase = *next;
    }
    centreHeaders(grid, headerWidths);
    grid.complete = true;
    return grid;
}

}
