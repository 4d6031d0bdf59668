#pragma once
// How often the file is compared with the copy: at most 5 % of a core,
// whatever the writer does. The pace aims at 4 %, so that what the measured
// cost leaves out (the event loop's turns between chunks, the file watch's
// wake-ups) stays under the 5 %: after a comparison that cost C, the next one
// starts no sooner than 24 C after it ended (C of each 25 C), and never
// sooner than one step of 10 ms, so that a small file under a busy writer
// does not wake the program at each write.

#include <cstdint>

namespace korvan::changes {

class ScanPacing {
public:
    static constexpr std::int64_t kShareOfCorePercent = 5;
    static constexpr std::int64_t kAimPercent = 4;
    static_assert(kAimPercent < kShareOfCorePercent && 100 % kAimPercent == 0);
    static constexpr std::int64_t kLeastWaitUs = 10'000;

    // A comparison ended at `endUs` after `costUs` of work.
    void scanned(std::int64_t endUs, std::int64_t costUs);
    // When the next comparison may start; asked at `nowUs`, never before it.
    std::int64_t nextStartUs(std::int64_t nowUs) const;

private:
    std::int64_t earliestUs = 0;
};

}
