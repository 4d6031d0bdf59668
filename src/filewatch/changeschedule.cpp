/*
 * Turns reports and wake-ups into steps using only the times passed in; a change stays pending
 * until readingPage clears it, so a postponed re-read comes due again.
 */
#include "filewatch/changeschedule.h"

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
    lastReReadMs = nowMs;
    return {false, kShortestGapMs, false};
}

ChangeSchedule::Step ChangeSchedule::due(std::int64_t nowMs) const
{
    if (!bChangePending)
        return {};
    // With the last re-read at 100, a change at 104 gives a wake-up in 6 ms; at 110 the gap is
    // over and the page is read.
    if (lastReReadMs && nowMs - *lastReReadMs < kShortestGapMs)
        return {false, *lastReReadMs + kShortestGapMs - nowMs, false};
    return {true, std::nullopt, false};
}

}
