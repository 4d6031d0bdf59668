#pragma once
// When the bus is told that properties changed: the first change after a
// quiet spell at once, then at most once in kShortestGapMs however fast the
// window shows changes, with every property that changed meanwhile, and
// always once after the last change. A selection moved by a key a
// millisecond so costs one signal in 50 ms, not one a key.

#include <cstdint>
#include <optional>

namespace korvan {

class PropertyPacing {
public:
    static constexpr std::int64_t kShortestGapMs = 50;

    // The window showed a change at nowMs (a steady clock's milliseconds):
    // how long to wait before telling the bus (0: now); nothing when a tell
    // is due already, which then tells of this change too.
    std::optional<std::int64_t> changeShown(std::int64_t nowMs);
    // The tell that was due came at nowMs; bSent: a signal went out (none
    // when what changed was changed back meanwhile).
    void told(std::int64_t nowMs, bool bSent);

private:
    bool bTellDue = false;
    std::optional<std::int64_t> lastSentMs;
};

}
