#pragma once
// The offsets another program changed since the copy was taken or last
// marked: a row for each run of neighbouring bytes that one comparison found
// changed, with their values at the mark and now, how many comparisons found
// them changed and when last. A run that overlaps rows already listed joins
// them into one.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace korvan::changes {

struct ChangeRow {
    std::int32_t first = 0;
    std::vector<std::uint8_t> marked; // the bytes at the mark, one a changed offset
    std::vector<std::uint8_t> now;
    std::uint32_t timesChanged = 0;
    std::int64_t lastMs = 0;
    std::uint64_t order = 0; // larger: found later
    std::size_t length() const { return now.size(); }
};

class ChangeList {
public:
    // One comparison found the bytes from `first` changed from `before` to `after`.
    void changed(std::int32_t first, const std::vector<std::uint8_t> &before, const std::vector<std::uint8_t> &after,
                 std::int64_t nowMs);
    void clear();
    std::size_t size() const { return rows.size(); }
    // Grows with each run found: what is shown is shown again only when it moved.
    std::uint64_t latest() const { return nextOrder - 1; }
    // At most `count` rows, the one changed last first.
    std::vector<ChangeRow> newestFirst(std::size_t count) const;

private:
    std::map<std::int32_t, ChangeRow> rows; // by first offset; no two overlap
    std::uint64_t nextOrder = 1;
};

}
