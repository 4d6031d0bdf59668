/*
 * Remembers when each red cell last changed and gives out the cells whose time is up. A new change
 * overwrites the old time and so starts the wait again, and the map's key order makes takeDue's
 * result ascending.
 */
#include "pagereading/redfade.h"

#include <algorithm>

namespace korvan {

RedFade::RedFade(std::int64_t fadeAfterMs) : fadeAfterMs(fadeAfterMs) {}

void RedFade::noteChanged(const std::vector<std::int16_t> &cells, std::int64_t nowMs)
{
    for (const std::int16_t cell : cells)
        lastChangeMs[cell] = nowMs;
}

std::vector<std::int16_t> RedFade::takeDue(std::int64_t nowMs)
{
    std::vector<std::int16_t> due;
    for (auto waiting = lastChangeMs.begin(); waiting != lastChangeMs.end();) {
        // Compared as an age, so no sum can pass the range.
        if (nowMs - waiting->second >= fadeAfterMs) {
            due.push_back(waiting->first);
            // erase returns the following entry, so only the other branch steps on.
            waiting = lastChangeMs.erase(waiting);
        } else {
            ++waiting;
        }
    }
    return due;
}

std::optional<std::int64_t> RedFade::nextDueMs() const
{
    if (lastChangeMs.empty())
        return std::nullopt;
    const auto oldest = std::min_element(lastChangeMs.begin(), lastChangeMs.end(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    // With changes at 1000 and 4000 and a fade of 5000, this gives 6000.
    return oldest->second + fadeAfterMs;
}

}
