/*
 * Holds at most one offset and answers each event with orders for the caller: move now and stop
 * the clock, or start it and try again.
 */
#include "pagereading/movewait.h"

namespace korvan {

MoveWait::Orders MoveWait::asked(std::int32_t offset, bool bMayMove)
{
    waiting = offset;
    return tried(bMayMove);
}

MoveWait::Orders MoveWait::woken(bool bMayMove)
{
    if (!waiting)
        return {};
    return tried(bMayMove);
}

MoveWait::Orders MoveWait::withdrawn()
{
    waiting.reset();
    return {std::nullopt, Clock::Stop};
}

MoveWait::Orders MoveWait::tried(bool bMayMove)
{
    if (!bMayMove)
        return {std::nullopt, Clock::Start};
    // Copied out before reset() empties it; both callers make sure an offset is waiting.
    const std::int32_t offset = *waiting;
    waiting.reset();
    return {offset, Clock::Stop};
}

}
