#pragma once
// When the page is read again for the file watch's reports, and when the
// watch listens for them. The first report is shown at once; the page is then
// read at most once in each step of kShortestGapMs however fast reports come,
// and always once after the last of them. After each such re-read the watch
// does not listen until its step ends, and then looks at what the kernel kept
// meanwhile: a writer a millisecond costs one wake-up a re-read, not one a
// write. The steps follow on from the one a re-read fell in, so a wake-up that
// comes late does not push every later step back: a writer every step is
// shown as it writes, not drifting a whole step behind. A re-read that may
// not run yet (a key is being handled, the pause after a key) leaves the
// change to be shown when the caller wakes it again.

#include <cstdint>
#include <optional>

namespace korvan {

class ChangeSchedule {
public:
    static constexpr std::int64_t kShortestGapMs = 10;

    // What the caller does next: read the page again now, or wake the
    // schedule in wakeInMs; and whether to listen for reports meanwhile.
    struct Step {
        bool bReReadNow = false;
        std::optional<std::int64_t> wakeInMs;
        bool bListen = false;

        bool operator==(const Step &other) const
        {
            return bReReadNow == other.bReReadNow && wakeInMs == other.wakeInMs && bListen == other.bListen;
        }
    };

    // A report came while the watch listened, at nowMs (a steady clock's
    // milliseconds).
    Step fileChanged(std::int64_t nowMs);
    // The wake-up came, or re-reads may run again; reportsWaiting: the
    // kernel kept reports while the watch did not listen.
    Step woken(std::int64_t nowMs, bool reportsWaiting);
    // The page is read again now, and shows every change reported so far.
    Step readingPage(std::int64_t nowMs);

private:
    Step due(std::int64_t nowMs) const;

    bool bChangePending = false;
    // When the step of the last re-read ends.
    std::optional<std::int64_t> stepEndsMs;
};

}
