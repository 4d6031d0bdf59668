#pragma once
// When the page is read again and when red fades: every clock that decides
// it, as rules on the times the caller hands in (milliseconds of a steady
// clock, which never go back).
// - The tick (--interval) reads the page at its pace. A key that changed the
//   focused cell stops it for the pause after a key: a re-read would
//   overwrite what the user typed, so it waits until the user has let the
//   cell be for a while. Other keys leave the pause as it is, so the page is
//   still read while the user moves about. When the pause is over the tick
//   starts anew.
// - The file watch's reports are shown on ChangeSchedule's steps, never while
//   a key is handled or the pause runs: what was reported meanwhile shows as
//   soon as both are over, not a tick later.
// - With --fade, RedFade says when each red cell goes back to its colour.

#include <cstdint>
#include <optional>
#include <vector>

#include "pagereading/changeschedule.h"
#include "pagereading/redfade.h"

namespace korvan {

class ReadingRules {
public:
    static constexpr std::int64_t kPauseAfterKeyMs = 2000;

    // What a clock does: stays as it is, starts (anew), or stops.
    enum class Clock { Leave, Start, Stop };

    // What the caller does next, with the tick, the pause and the watch.
    struct Orders {
        Clock tick = Clock::Leave;
        Clock pause = Clock::Leave;
        // Whether the watch listens for reports; empty: as it does.
        std::optional<bool> listen;
        // Wake the watch's schedule (woken) in so many milliseconds, instead
        // of when it was to wake before.
        std::optional<std::int64_t> wakeInMs;
        // Read the page again now, for what the watch reported.
        bool bReadNow = false;

        bool operator==(const Orders &other) const
        {
            return tick == other.tick && pause == other.pause && listen == other.listen && wakeInMs == other.wakeInMs
                && bReadNow == other.bReadNow;
        }
    };

    // What the caller does next with the fade.
    struct FadeOrders {
        // The cells whose red fades now, ascending.
        std::vector<std::int16_t> cells;
        // Wake the fade (fadeWoken) in so many milliseconds; empty: nothing waits.
        std::optional<std::int64_t> wakeInMs;

        bool operator==(const FadeOrders &other) const
        {
            return cells == other.cells && wakeInMs == other.wakeInMs;
        }
    };

    // fadeAfterMs: with --fade, how long a cell stays red after its last change.
    explicit ReadingRules(std::optional<std::int64_t> fadeAfterMs);

    // A file was opened (or none could be): the tick starts.
    Orders fileOpened();
    // The watch now watches the held file (a new one, or one that could not
    // be watched before): what it holds may have changed since it was read.
    Orders fileWatched(std::int64_t nowMs);
    // The watch reported the file written while it listened.
    Orders reported(std::int64_t nowMs);
    // The wake-up asked for came; reportsWaiting: the kernel kept reports
    // while the watch did not listen.
    Orders woken(std::int64_t nowMs, bool reportsWaiting);

    // A key is being handled: the watch's reports wait.
    void keyStarted();
    // The key that changed the focused cell: the pause starts (anew).
    Orders cellChanged();
    // The key is handled; while the pause runs, nothing more happens until it is over.
    Orders keyDone();
    // The pause after a key is over.
    Orders pauseOver();

    // A re-read showed these cells red (turned red, or changed while red).
    FadeOrders redCellsShown(const std::vector<std::int16_t> &cells, std::int64_t nowMs);
    // The fade's wake-up came.
    FadeOrders fadeWoken(std::int64_t nowMs);

private:
    Orders follow(const ChangeSchedule::Step &step, std::int64_t nowMs);
    FadeOrders fadeNext(std::vector<std::int16_t> cells, std::int64_t nowMs) const;
    bool mayReadNow() const;

    ChangeSchedule schedule;
    std::optional<RedFade> fade;
    bool bKeyBusy = false;
    bool bPaused = false;
};

}
