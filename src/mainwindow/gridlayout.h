#pragma once
// Where the grid's cells, row labels and column headers go, worked out from
// the design-time first cell, as the window builds its grid at load.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvan {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct RowLabelPlace {
    int top = 0;
    std::int32_t offset = 0; // the offset its caption shows until the first render
};

struct GridLayout {
    std::vector<Rect> cells;                // index 16r + c; cells[0] is the design cell
    std::vector<RowLabelPlace> rowLabels;   // rows 1 to R-1; row 0 keeps the design label
    std::array<int, 16> headerLefts{};      // new Left of each column header
    bool complete = false;                  // false when a 16-bit counter overflowed
};

constexpr int kHeaderNudge = 3;

// The design face holds six digits in the label column; a longer label
// shown in any row (seven or eight digits; a row past the 32-bit edge shows
// none) needs the small face, or it runs into the row's first cell.
bool needsSmallRowFace(const std::vector<std::string> &labels);

// Rows are added while the next row's bottom edge would lie above statusTop.
GridLayout buildGridLayout(const Rect &cell0, int statusTop, const std::array<int, 16> &headerWidths);

}
