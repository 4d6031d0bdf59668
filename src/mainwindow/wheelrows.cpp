#include "mainwindow/wheelrows.h"

namespace korvan {

RowMove WheelRows::turned(int angle)
{
    // A turn back the other way starts from nothing: what was turned before
    // was meant for the other direction.
    if ((angle > 0 && pending < 0) || (angle < 0 && pending > 0))
        pending = 0;
    // One event gives at most one row, so a notch's worth is all that is kept.
    const std::int32_t bounded = angle > kWheelNotch ? kWheelNotch : (angle < -kWheelNotch ? -kWheelNotch : angle);
    pending += bounded;
    if (pending >= kWheelNotch) {
        pending -= kWheelNotch;
        return RowMove::Back;
    }
    if (pending <= -kWheelNotch) {
        pending += kWheelNotch;
        return RowMove::On;
    }
    return RowMove::None;
}

RowMove rowStepAt(RowMove move, std::int32_t topOffset)
{
    if (move == RowMove::Back && topOffset == 0)
        return RowMove::None;
    return move;
}

}
