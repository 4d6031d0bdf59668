#pragma once
// When a cell that another program's write turned red goes back to its plain
// colour: a fixed time after its last change, so that red always means
// "changed within that time". Times are milliseconds of a steady clock, given
// by the caller, which never go back.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace korvan {

class RedFade {
public:
    explicit RedFade(std::int64_t fadeAfterMs);

    // These cells turned red, or changed again while red, at nowMs: each
    // fades fadeAfterMs after this, its last change.
    void noteChanged(const std::vector<std::int16_t> &cells, std::int64_t nowMs);
    // The cells whose last change is fadeAfterMs or more before nowMs,
    // ascending; they are forgotten.
    std::vector<std::int16_t> takeDue(std::int64_t nowMs);
    // When the next cell is due; empty while none waits.
    std::optional<std::int64_t> nextDueMs() const;

private:
    std::int64_t fadeAfterMs;
    // Each waiting cell's last change.
    std::map<std::int16_t, std::int64_t> lastChangeMs;
};

}
