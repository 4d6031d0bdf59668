#pragma once
// The offsets another program changed since the copy was taken or last
// marked: a row for each run of neighbouring bytes that one comparison found
// changed, with their values at the mark and now, how many comparisons found
// them changed and when last. A run that overlaps rows already listed joins
// them into one. The list keeps the kMostRows rows changed last: past
// that, the row changed longest ago is dropped, and counted.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace korvan::changes {

// A writer changing a random byte every millisecond fills it in 16 s, far
// more than the window's 200 newest rows shown; so many rows of a byte take
// about 4 MiB, where an unbounded list grows by 1 MiB every 4 s of such a writer.
constexpr std::size_t kMostRows = 16384;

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
    explicit ChangeList(std::size_t mostRows = kMostRows);
    // One comparison found the bytes from `first` changed from `before` to `after`.
    void changed(std::int32_t first, const std::vector<std::uint8_t> &before, const std::vector<std::uint8_t> &after,
                 std::int64_t nowMs);
    void clear();
    std::size_t size() const { return rows.size(); }
    // Rows dropped since the last clear, the oldest first, to keep the bound.
    std::uint64_t dropped() const { return droppedRows; }
    // Grows with each run found: what is shown is shown again only when it moved.
    std::uint64_t latest() const { return nextOrder - 1; }
    // At most `count` rows, the one changed last first.
    std::vector<ChangeRow> newestFirst(std::size_t count) const;

private:
    void dropOldest();

    std::size_t mostRows;
    std::map<std::int32_t, ChangeRow> rows; // by first offset; no two overlap
    std::map<std::uint64_t, std::int32_t> firstByOrder; // each row's first offset, by its order
    std::uint64_t nextOrder = 1;
    std::uint64_t droppedRows = 0;
};

}
