/*
 * Spaces out signals: changeShown marks a tell as due and returns its wait, and told clears the
 * mark, without which later changes would get no wait at all.
 */
#include "remote/propertypacing.h"

namespace korvan {

std::optional<std::int64_t> PropertyPacing::changeShown(std::int64_t nowMs)
{
    if (bTellDue)
        return std::nullopt;
    bTellDue = true;
    std::int64_t sinceSentMs = 0;
    if (!lastSentMs || __builtin_sub_overflow(nowMs, *lastSentMs, &sinceSentMs) || sinceSentMs < 0
        || sinceSentMs >= kShortestGapMs)
        return 0;
    // After a signal at 1000, a change at 1020 waits 30 ms.
    return kShortestGapMs - sinceSentMs;
}

void PropertyPacing::told(std::int64_t nowMs, bool bSent)
{
    bTellDue = false;
    if (bSent)
        lastSentMs = nowMs;
}

}
