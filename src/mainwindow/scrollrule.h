#pragma once
// The scroll bar as an endless up/down control: each change moves the page one
// row in its direction; an end of the range puts the bar back to a rest position.

#include <optional>

#include "mainwindow/keyrules.h"

namespace korvan {

constexpr int kScrollMax = 32767;
constexpr int kScrollTopRest = 2;
constexpr int kScrollBottomRest = kScrollMax - 2;

struct ScrollDecision {
    RowMove rowMove = RowMove::None;
    std::optional<int> restValue; // the value to put the bar back to, at an end
    int seen = 0;                 // the value to remember as seen last
};

// `seenLast` is the value that the previous change left.
ScrollDecision decideScroll(int value, int seenLast);

}
