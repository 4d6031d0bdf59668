#include "filewatch/changeschedule.h"

namespace korvan {

ChangeSchedule::Step ChangeSchedule::fileChanged(std::int64_t nowMs)
{
    bChangePending = true;
    return due(nowMs);
}

ChangeSchedule::Step ChangeSchedule::due(std::int64_t nowMs) const
{
    if (!bChangePending)
        return {};
    if (lastReReadMs && nowMs - *lastReReadMs < kShortestGapMs)
        return {false, *lastReReadMs + kShortestGapMs - nowMs};
    return {true, std::nullopt};
}

void ChangeSchedule::pageReRead(std::int64_t nowMs)
{
    bChangePending = false;
    lastReReadMs = nowMs;
}

}
