#include "pagereading/changeschedule.h"

namespace korvan {

ChangeSchedule::Step ChangeSchedule::fileChanged(std::int64_t nowMs)
{
    bChangePending = true;
    return due(nowMs);
}

ChangeSchedule::Step ChangeSchedule::woken(std::int64_t nowMs, bool reportsWaiting)
{
    bChangePending = bChangePending || reportsWaiting;
    Step step = due(nowMs);
    // Nothing to show: listen again.
    step.bListen = !step.bReReadNow && !step.wakeInMs;
    return step;
}

ChangeSchedule::Step ChangeSchedule::readingPage(std::int64_t nowMs)
{
    bChangePending = false;
    // Read within a step of the last one's end: the next step follows on
    // from it. Later, the steps start anew from this re-read.
    if (stepEndsMs && nowMs - *stepEndsMs < kShortestGapMs)
        *stepEndsMs += kShortestGapMs;
    else
        stepEndsMs = nowMs + kShortestGapMs;
    return {false, *stepEndsMs - nowMs, false};
}

ChangeSchedule::Step ChangeSchedule::due(std::int64_t nowMs) const
{
    if (!bChangePending)
        return {};
    if (stepEndsMs && nowMs < *stepEndsMs)
        return {false, *stepEndsMs - nowMs, false};
    return {true, std::nullopt, false};
}

}
