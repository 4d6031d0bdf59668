#pragma once
// The mouse wheel over the page: one row a notch of 120 units of angle. A
// high-resolution wheel or a touchpad sends parts of a notch; they add up,
// and no turn ever moves more than one row at a time.

#include <cstdint>

#include "mainwindow/keyrules.h"

namespace korvan {

constexpr int kWheelNotch = 120;

class WheelRows
{
public:
    // The row move of one wheel event with this vertical angle (positive:
    // turned away from the user, up the file).
    RowMove turned(int angle);

private:
    std::int32_t pending = 0; // the part of a notch turned so far, in the last direction
};

// A step of the wheel or of the bar at this page start: a step back at page 0
// has no row to move and is no move at all.
RowMove rowStepAt(RowMove move, std::int32_t topOffset);

}
