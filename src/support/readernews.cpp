/*
 * Builds the sentences a screen reader speaks and paces those about another program's changes. The
 * text functions keep no state: they join what they are given and drop an empty state or note
 * along with its comma. In the pacing, changed() merges offsets into the held ones and says
 * whether they are due, dueAt() gives the time to wait for, and take() empties the hold and starts
 * the next gap. All times must come from one clock.
 */
#include "support/readernews.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "support/hexnumbers.h"

namespace korvan {

namespace {

constexpr std::size_t kOffsetsNamed = 3;
const char kChangedElsewhere[] = "changed by another program";

std::string bytesCount(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

// "0005, 0006, 0028 and 2 more".
std::string offsetsNamed(const std::vector<std::int32_t> &offsets)
{
    std::string text;
    for (std::size_t index = 0; index < offsets.size() && index < kOffsetsNamed; ++index)
        text += (index == 0 ? "" : ", ") + offsetToHex(offsets[index]);
    if (offsets.size() > kOffsetsNamed)
        text += " and " + std::to_string(offsets.size() - kOffsetsNamed) + " more";
    return text;
}

}

std::string arrivalNews(const std::string &name, const std::string &value, const std::string &state)
{
    std::string text = name + ", " + value;
    if (!state.empty())
        text += ", " + state;
    return text;
}

std::string writtenNews(const std::string &value)
{
    return value + " written";
}

std::string changedElsewhereNews(const std::vector<std::int32_t> &offsets, std::optional<std::int32_t> focused,
                                 const std::string &focusedValue)
{
    std::vector<std::int32_t> others;
    std::copy_if(offsets.begin(), offsets.end(), std::back_inserter(others),
                 [&](std::int32_t offset) { return offset != focused; });
    // Nothing was filtered out: the focused cell is not among the changes, or there is none, as an
    // empty optional equals no offset. The caller must pass at least one offset, or this says "0
    // bytes".
    if (others.size() == offsets.size())
        return bytesCount(others.size()) + " " + kChangedElsewhere + ": " + offsetsNamed(others);
    std::string text = focusedValue + ", " + kChangedElsewhere;
    if (!others.empty())
        text += "; " + bytesCount(others.size()) + " more: " + offsetsNamed(others);
    return text;
}

std::string inspectorNews(std::optional<std::int32_t> offset, bool bShown)
{
    if (!bShown)
        return "Inspector put away";
    return offset ? "Inspector at " + offsetToHex(*offset) + " shown" : std::string("Inspector shown");
}

std::string rowValueNews(const std::string &value, const std::string &note)
{
    return note.empty() ? value : value + ", " + note;
}

std::string inspectorRowNews(const std::string &name, const std::string &value, const std::string &note)
{
    return "Inspector, " + name + ", " + rowValueNews(value, note);
}

bool ChangeNewsPacing::changed(const std::vector<std::int32_t> &offsets, std::int64_t nowMs)
{
    std::vector<std::int32_t> merged;
    // Both lists must be ascending. An offset changed twice is held once: 5, 6 with 6, 40 gives 5,
    // 6, 40.
    std::set_union(held.begin(), held.end(), offsets.begin(), offsets.end(), std::back_inserter(merged));
    held = std::move(merged);
    const std::optional<std::int64_t> due = dueAt();
    return due && nowMs >= *due;
}

std::optional<std::int64_t> ChangeNewsPacing::dueAt() const
{
    if (held.empty())
        return std::nullopt;
    // Nothing told yet: the earliest time there is makes changed() true at once.
    if (!lastTold)
        return std::numeric_limits<std::int64_t>::min();
    std::int64_t due = 0;
    if (__builtin_add_overflow(*lastTold, kGapMs, &due))
        return std::numeric_limits<std::int64_t>::max();
    return due;
}

std::vector<std::int32_t> ChangeNewsPacing::take(std::int64_t nowMs)
{
    // The gap restarts here even when nothing was held. Told at 1000, a change at 2500 waits until
    // 3000.
    lastTold = nowMs;
    return std::exchange(held, {});
}

}
