#include "changes/scanpacing.h"

#include <algorithm>
#include <limits>

namespace korvan::changes {

void ScanPacing::scanned(std::int64_t endUs, std::int64_t costUs)
{
    constexpr std::int64_t idleFactor = 100 / kAimPercent - 1;
    std::int64_t wait = 0;
    if (__builtin_mul_overflow(std::max<std::int64_t>(costUs, 0), idleFactor, &wait))
        wait = std::numeric_limits<std::int64_t>::max();
    wait = std::max(wait, kLeastWaitUs);
    if (__builtin_add_overflow(endUs, wait, &earliestUs))
        earliestUs = std::numeric_limits<std::int64_t>::max();
}

std::int64_t ScanPacing::nextStartUs(std::int64_t nowUs) const
{
    return std::max(nowUs, earliestUs);
}

}
