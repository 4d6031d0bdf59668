#pragma once
// When a move of the page asked from elsewhere (a match the search found) is
// made: a typed byte lands where it was typed, so while the window may not
// move the page (a key handled, a pump, the go-to box open) the move waits.
// It is tried when asked and then every kRetryMs until the window may. A
// newer ask takes the place of the one waiting; a withdrawn one is dropped.

#include <cstdint>
#include <optional>

namespace korvan {

class MoveWait {
public:
    static constexpr std::int64_t kRetryMs = 10;

    // What the retry clock does: stays as it is, starts (anew), or stops.
    enum class Clock { Leave, Start, Stop };

    struct Orders {
        // Move the page there now.
        std::optional<std::int32_t> moveTo;
        Clock retry = Clock::Leave;

        bool operator==(const Orders &other) const { return moveTo == other.moveTo && retry == other.retry; }
    };

    // bMayMove: the window may move the page now.
    Orders asked(std::int32_t offset, bool bMayMove);
    // The retry clock came.
    Orders woken(bool bMayMove);
    Orders withdrawn();

private:
    Orders tried(bool bMayMove);

    std::optional<std::int32_t> waiting;
};

}
