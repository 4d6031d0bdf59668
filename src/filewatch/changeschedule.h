#pragma once
// When the page is read again for changes that the file watch reported: at
// once, but at most once in kShortestGapMs however fast the changes come, and
// always once after the last of them. A re-read that may not run yet (a key
// is being handled, the pause after a key) leaves the change to be shown when
// the caller asks again.

#include <cstdint>
#include <optional>

namespace korvan {

class ChangeSchedule {
public:
    static constexpr std::int64_t kShortestGapMs = 10;

    // What the caller does next: read the page again now, or ask again in
    // wakeInMs, or neither.
    struct Step {
        bool bReReadNow = false;
        std::optional<std::int64_t> wakeInMs;

        bool operator==(const Step &other) const
        {
            return bReReadNow == other.bReReadNow && wakeInMs == other.wakeInMs;
        }
    };

    // The watch reported a change at nowMs (a steady clock's milliseconds).
    Step fileChanged(std::int64_t nowMs);
    // The wake-up came, or re-reads may run again: whether a reported change
    // is still to be shown, and when.
    Step due(std::int64_t nowMs) const;
    // The page was read again at nowMs for the changes reported before it.
    void pageReRead(std::int64_t nowMs);

private:
    bool bChangePending = false;
    std::optional<std::int64_t> lastReReadMs;
};

}
