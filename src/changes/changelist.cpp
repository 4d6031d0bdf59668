/*
 * Merges runs of changed bytes into rows that never overlap, and drops the rows changed longest
 * ago past a limit. The map rows finds what a run overlaps; firstByOrder finds the newest and the
 * oldest. Both must gain and lose the same rows, or dropOldest() and newestFirst() would look up
 * rows that are gone.
 */
#include "changes/changelist.h"

#include <algorithm>

namespace korvan::changes {

namespace {

std::int64_t endOf(const ChangeRow &row)
{
    return std::int64_t{row.first} + static_cast<std::int64_t>(row.length());
}

}

ChangeList::ChangeList(std::size_t mostRows) : mostRows(std::max<std::size_t>(mostRows, 1)) {}

void ChangeList::changed(std::int32_t first, const std::vector<std::uint8_t> &before,
                         const std::vector<std::uint8_t> &after, std::int64_t nowMs)
{
    const std::int64_t end = std::int64_t{first} + static_cast<std::int64_t>(after.size());
    // The rows it overlaps: the one starting before it may reach into it.
    auto from = rows.lower_bound(first);
    // Rows do not overlap, so only the nearest earlier one can reach in. One that merely ends
    // where the run starts stays separate.
    if (from != rows.begin() && endOf(std::prev(from)->second) > first)
        --from;
    auto to = from;
    while (to != rows.end() && to->first < end)
        ++to;

    std::int64_t joinedFirst = first;
    std::int64_t joinedEnd = end;
    std::uint32_t times = 0;
    for (auto row = from; row != to; ++row) {
        joinedFirst = std::min<std::int64_t>(joinedFirst, row->first);
        joinedEnd = std::max(joinedEnd, endOf(row->second));
        times = std::max(times, row->second.timesChanged);
    }
    // A row of 4 bytes at 10 and a run of 4 at 12 join into 6 bytes at 10, with runAt 2.
    ChangeRow joined;
    joined.first = static_cast<std::int32_t>(joinedFirst);
    const auto length = static_cast<std::size_t>(joinedEnd - joinedFirst);
    joined.marked.resize(length);
    joined.now.resize(length);
    // The run's own bytes first, then the rows' values at the mark and their
    // bytes beside the run.
    const auto runAt = static_cast<std::size_t>(first - joinedFirst);
    std::copy(before.begin(), before.end(), joined.marked.begin() + static_cast<std::ptrdiff_t>(runAt));
    std::copy(after.begin(), after.end(), joined.now.begin() + static_cast<std::ptrdiff_t>(runAt));
    for (auto row = from; row != to; ++row) {
        const auto at = static_cast<std::size_t>(row->first - joinedFirst);
        for (std::size_t n = 0; n < row->second.length(); ++n) {
            // Replaces the byte copied from before, which is what the last comparison saw, not the
            // value at the mark.
            joined.marked[at + n] = row->second.marked[n];
            const bool inRun = at + n >= runAt && at + n < runAt + after.size();
            if (!inRun)
                joined.now[at + n] = row->second.now[n];
        }
    }
    // Rows changed 3 and 5 times join as 6: the highest count plus this run.
    joined.timesChanged = times + 1;
    joined.lastMs = nowMs;
    joined.order = nextOrder++;
    for (auto row = from; row != to; ++row)
        firstByOrder.erase(row->second.order);
    rows.erase(from, to);
    firstByOrder.emplace(joined.order, joined.first);
    rows.emplace(joined.first, std::move(joined));
    // The row just added has the highest order and mostRows is at least 1, so it is never the one
    // dropped.
    while (rows.size() > mostRows)
        dropOldest();
}

void ChangeList::dropOldest()
{
    const auto oldest = firstByOrder.begin();
    rows.erase(oldest->second);
    firstByOrder.erase(oldest);
    ++droppedRows;
}

void ChangeList::clear()
{
    // nextOrder is not reset, so latest() never goes back.
    rows.clear();
    firstByOrder.clear();
    droppedRows = 0;
}

std::vector<ChangeRow> ChangeList::newestFirst(std::size_t count) const
{
    std::vector<ChangeRow> newest;
    newest.reserve(std::min(count, rows.size()));
    for (auto row = firstByOrder.rbegin(); row != firstByOrder.rend() && newest.size() < count; ++row)
        newest.push_back(rows.at(row->second));
    return newest;
}

}
