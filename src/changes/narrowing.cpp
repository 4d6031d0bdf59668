#include "changes/narrowing.h"

#include <algorithm>
#include <cstring>

namespace korvan::changes {

using inspector::Row;

std::vector<Row> narrowingTypes()
{
    std::vector<Row> types;
    for (const Row row : inspector::allRows())
        if (inspector::integerValue(row, inspector::Bytes{}))
            types.push_back(row);
    return types;
}

std::string candidatesText(std::uint64_t count)
{
    return std::to_string(count) + (count == 1 ? " candidate" : " candidates");
}

namespace {

inspector::Bytes valueBytes(const std::uint8_t *from, std::size_t width)
{
    inspector::Bytes bytes{};
    std::copy(from, from + width, bytes.begin());
    return bytes;
}

}

void Narrowing::mark(std::int32_t windowStart, const std::vector<std::uint8_t> &bytes)
{
    bMarked = true;
    start = windowStart;
    stepBytes = bytes;
    bits.assign((bytes.size() + 63) / 64, ~std::uint64_t{0});
    if (bytes.size() % 64 != 0)
        bits.back() = (std::uint64_t{1} << (bytes.size() % 64)) - 1;
    candidates = bytes.size();
    stepsTaken = 0;
}

bool Narrowing::passes(Keep rule, Row type, const std::uint8_t *now, const std::uint8_t *before,
                       const inspector::Entry &equalTo) const
{
    const std::size_t width = inspector::widthOf(type);
    switch (rule) {
    case Keep::Changed:
        return std::memcmp(now, before, width) != 0;
    case Keep::Unchanged:
        return std::memcmp(now, before, width) == 0;
    case Keep::EqualTo:
        return equalTo.count == width && std::equal(now, now + width, equalTo.bytes.begin());
    case Keep::Increased:
    case Keep::Decreased:
        break;
    }
    const auto valueNow = inspector::integerValue(type, valueBytes(now, width));
    const auto valueBefore = inspector::integerValue(type, valueBytes(before, width));
    if (!valueNow || !valueBefore)
        return false;
    return rule == Keep::Increased ? *valueNow > *valueBefore : *valueNow < *valueBefore;
}

void Narrowing::keep(Keep rule, Row type, const std::vector<std::uint8_t> &bytes, const inspector::Entry &equalTo)
{
    if (!bMarked)
        return;
    const std::size_t width = inspector::widthOf(type);
    const std::size_t length = std::min(bytes.size(), stepBytes.size());
    // Offsets whose value would reach past the copy, or past the file now, drop out.
    const std::size_t valueStarts = length >= width ? length - width + 1 : 0;
    candidates = 0;
    for (std::size_t word = 0; word < bits.size(); ++word) {
        std::uint64_t &kept = bits[word];
        if (kept == 0)
            continue;
        const std::size_t base = word * 64;
        const std::size_t span = std::min<std::size_t>(64 + width - 1, length > base ? length - base : 0);
        // Most of a file stays as it was: a block that did not change passes
        // or fails as a whole, except for a value asked for.
        const bool bBlockSame = span > 0 && std::memcmp(&bytes[base], &stepBytes[base], span) == 0;
        if (bBlockSame && rule != Keep::EqualTo && base + 64 <= valueStarts) {
            if (rule != Keep::Unchanged)
                kept = 0;
            candidates += static_cast<std::uint64_t>(__builtin_popcountll(kept));
            continue;
        }
        for (std::size_t bit = 0; bit < 64; ++bit) {
            const std::uint64_t mask = std::uint64_t{1} << bit;
            if ((kept & mask) == 0)
                continue;
            const std::size_t at = base + bit;
            if (at >= valueStarts || !passes(rule, type, &bytes[at], &stepBytes[at], equalTo))
                kept &= ~mask;
        }
        candidates += static_cast<std::uint64_t>(__builtin_popcountll(kept));
    }
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length), stepBytes.begin());
    ++stepsTaken;
}

std::vector<std::int32_t> Narrowing::first(std::size_t most) const
{
    std::vector<std::int32_t> found;
    for (std::size_t word = 0; word < bits.size() && found.size() < most; ++word) {
        for (std::uint64_t rest = bits[word]; rest != 0 && found.size() < most; rest &= rest - 1) {
            const auto at = word * 64 + static_cast<std::size_t>(__builtin_ctzll(rest));
            found.push_back(start + static_cast<std::int32_t>(at));
        }
    }
    return found;
}

void Narrowing::clear()
{
    bMarked = false;
    stepBytes.clear();
    stepBytes.shrink_to_fit();
    bits.clear();
    bits.shrink_to_fit();
    candidates = 0;
    stepsTaken = 0;
}

}
