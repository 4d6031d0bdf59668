#include "filescan/scanner.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace korvan::filescan {

namespace {

constexpr std::uint8_t kExact = 0xFF;

// The pattern's longest run of exact bytes; the rest of the pattern is
// checked at each place the run is found. The run is looked for by its
// rarest byte with memchr, which skips through bytes that are not it much
// faster than memmem goes; where that byte is ASCII, and so common in text,
// by two of its bytes at once, 16 places a step: a text of common letters,
// each in one byte of 64, has both in one place of 4096. Where they turn up
// too often to gain by it (zeros in a file of zeros), memmem takes over the
// rest of the chunk.
struct Anchor {
    std::size_t at = 0;
    std::size_t length = 0;
    std::size_t key = 0;    // the rarest byte, within the run
    std::size_t second = 0; // the next rarest, as far from it as can be; as key where memchr looks alone
};

// How common a byte is in files, roughly: zeros most, then FF, blanks,
// letters and digits, other ASCII; a byte with the high bit least (0).
int commonness(std::uint8_t byte)
{
    if (byte == 0x00)
        return 5;
    if (byte == 0xFF)
        return 4;
    if (byte == ' ')
        return 3;
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))
        return 2;
    return byte < 0x80 ? 1 : 0;
}

// Wrong guesses of memchr allowed before memmem takes over: a few, then one
// in 256 bytes looked through.
constexpr std::size_t kFalseHitsAllowed = 16;
constexpr std::size_t kBytesPerFalseHit = 256;

Anchor longestExactRun(const Pattern &pattern)
{
    Anchor best;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size() && pattern.mask[i] == kExact)
            continue;
        if (i - runStart > best.length)
            best = {runStart, i - runStart, 0};
        runStart = i + 1;
    }
    const auto commonnessAt = [&](std::size_t i) { return commonness(pattern.value[best.at + i]); };
    for (std::size_t i = 1; i < best.length; ++i)
        if (commonnessAt(i) < commonnessAt(best.key))
            best.key = i;
    const auto distance = [&](std::size_t i) { return i > best.key ? i - best.key : best.key - i; };
    best.second = best.key;
    if (commonnessAt(best.key) == 0)
        return best;
    for (std::size_t i = 0; i < best.length; ++i)
        if (i != best.key
            && (best.second == best.key || commonnessAt(i) < commonnessAt(best.second)
                || (commonnessAt(i) == commonnessAt(best.second) && distance(i) > distance(best.second))))
            best.second = i;
    return best;
}

// The first start from `start` to `last` with byte `first` at start + firstAt
// and `second` at start + secondAt; the bytes read reach last + the larger place.
std::optional<std::size_t> nextPair(const std::uint8_t *bytes, std::size_t start, std::size_t last, std::size_t firstAt,
                                    std::uint8_t first, std::size_t secondAt, std::uint8_t second)
{
    constexpr std::size_t kLanes = 16;
    using Lanes = std::uint8_t __attribute__((vector_size(kLanes)));
    const Lanes firstWanted = Lanes{} + first;
    const Lanes secondWanted = Lanes{} + second;
    for (; start <= last && last - start >= kLanes - 1; start += kLanes) {
        Lanes atFirst;
        Lanes atSecond;
        std::memcpy(&atFirst, bytes + start + firstAt, kLanes);
        std::memcpy(&atSecond, bytes + start + secondAt, kLanes);
        const auto both = (atFirst == firstWanted) & (atSecond == secondWanted);
        std::uint64_t words[kLanes / 8];
        std::memcpy(words, &both, kLanes);
        if ((words[0] | words[1]) == 0)
            continue;
        for (std::size_t i = 0; i < kLanes; ++i)
            if (bytes[start + firstAt + i] == first && bytes[start + secondAt + i] == second)
                return start + i;
    }
    for (; start <= last; ++start)
        if (bytes[start + firstAt] == first && bytes[start + secondAt] == second)
            return start;
    return std::nullopt;
}

bool matchesAt(const Pattern &pattern, const std::uint8_t *bytes)
{
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if ((bytes[i] & pattern.mask[i]) != pattern.value[i])
            return false;
    return true;
}

class Scan {
public:
    Scan(PositionedReader &reader, const ScanRequest &request, const std::atomic<bool> &stop,
         const ProgressReport &progress)
        : reader(reader), pattern(request.pattern), chunk(std::max<std::size_t>(request.chunkBytes, 1)),
          stop(stop), progress(progress), anchor(longestExactRun(pattern))
    {
        buffer.resize(chunk + pattern.size() - 1);
    }

    ScanResult run(std::int64_t from, Direction direction);

private:
    // Each pass looks at the match starts from `first` to `last`.
    std::optional<std::int64_t> forward(std::int64_t first, std::int64_t last);
    std::optional<std::int64_t> backward(std::int64_t first, std::int64_t last);
    // Reads the starts [start, start + count) with the bytes their matches
    // need; how many starts it got (fewer at a file's new end).
    std::int64_t readStarts(std::int64_t start, std::int64_t count);
    std::optional<std::size_t> firstIn(std::size_t first, std::size_t last) const;
    std::optional<std::size_t> firstByKey(std::size_t &start, std::size_t last) const;
    std::optional<std::size_t> firstByRun(std::size_t start, std::size_t last) const;
    std::optional<std::size_t> lastIn(std::size_t first, std::size_t last) const;
    bool chunkDone(std::int64_t starts);

    PositionedReader &reader;
    const Pattern &pattern;
    const std::size_t chunk;
    const std::atomic<bool> &stop;
    const ProgressReport &progress;
    const Anchor anchor;
    std::vector<std::uint8_t> buffer;
    std::int64_t startsTotal = 0;
    std::int64_t startsDone = 0;
    int percentTold = 0;
    bool bCancelled = false;
    bool bReadFailed = false;
};

ScanResult Scan::run(std::int64_t from, Direction direction)
{
    ScanResult result;
    const std::int64_t size = reader.size();
    if (size < 0 || pattern.size() == 0) {
        result.outcome = Outcome::ReadFailed;
        return result;
    }
    result.fileLonger = size > kLastScannedOffset + 1;
    const std::int64_t end = std::min(size, kLastScannedOffset + 1);
    const std::int64_t lastStart = end - static_cast<std::int64_t>(pattern.size());
    startsTotal = std::max<std::int64_t>(lastStart + 1, 0);
    std::optional<std::int64_t> found;
    if (direction == Direction::Forward) {
        found = forward(std::max<std::int64_t>(from, 0), lastStart);
        if (!found && !bCancelled && !bReadFailed) {
            found = forward(0, std::min(from - 1, lastStart));
            result.wrapped = found.has_value();
        }
    } else {
        found = backward(0, std::min(from, lastStart));
        if (!found && !bCancelled && !bReadFailed) {
            found = backward(std::max<std::int64_t>(from + 1, 0), lastStart);
            result.wrapped = found.has_value();
        }
    }
    if (found) {
        result.outcome = Outcome::Found;
        result.offset = *found;
    } else {
        result.outcome = bCancelled ? Outcome::Cancelled : bReadFailed ? Outcome::ReadFailed : Outcome::NotFound;
    }
    return result;
}

std::optional<std::int64_t> Scan::forward(std::int64_t first, std::int64_t last)
{
    for (std::int64_t start = first; start <= last;) {
        const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(chunk), last - start + 1);
        const std::int64_t got = readStarts(start, count);
        if (got > 0)
            if (const auto at = firstIn(0, static_cast<std::size_t>(got - 1)))
                return start + static_cast<std::int64_t>(*at);
        if (got < count || !chunkDone(count))
            return std::nullopt;
        start += count;
    }
    return std::nullopt;
}

std::optional<std::int64_t> Scan::backward(std::int64_t first, std::int64_t last)
{
    for (std::int64_t end = last; end >= first;) {
        const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(chunk), end - first + 1);
        const std::int64_t start = end - count + 1;
        const std::int64_t got = readStarts(start, count);
        if (got > 0)
            if (const auto at = lastIn(0, static_cast<std::size_t>(got - 1)))
                return start + static_cast<std::int64_t>(*at);
        if (bReadFailed || !chunkDone(count))
            return std::nullopt;
        end = start - 1;
    }
    return std::nullopt;
}

std::int64_t Scan::readStarts(std::int64_t start, std::int64_t count)
{
    const std::size_t wanted = static_cast<std::size_t>(count) + pattern.size() - 1;
    const std::int64_t got = reader.readAt(start, buffer.data(), wanted);
    if (got < 0) {
        bReadFailed = true;
        return 0;
    }
    return std::min(count, got - static_cast<std::int64_t>(pattern.size()) + 1);
}

std::optional<std::size_t> Scan::firstIn(std::size_t first, std::size_t last) const
{
    const std::uint8_t *bytes = buffer.data();
    if (anchor.length == 0) {
        for (std::size_t start = first; start <= last; ++start)
            if (matchesAt(pattern, bytes + start))
                return start;
        return std::nullopt;
    }
    std::size_t start = first;
    if (const auto found = firstByKey(start, last))
        return found;
    return start <= last ? firstByRun(start, last) : std::nullopt;
}

// Leaves `start` where it stopped looking when it gives up.
std::optional<std::size_t> Scan::firstByKey(std::size_t &start, std::size_t last) const
{
    const std::uint8_t *bytes = buffer.data();
    const std::size_t keyAt = anchor.at + anchor.key;
    const std::uint8_t key = pattern.value[keyAt];
    const std::size_t secondAt = anchor.at + anchor.second;
    const std::uint8_t second = pattern.value[secondAt];
    const std::size_t from = start;
    std::size_t falseHits = 0;
    while (start <= last) {
        std::optional<std::size_t> hit;
        if (keyAt != secondAt) {
            hit = nextPair(bytes, start, last, keyAt, key, secondAt, second);
        } else if (const void *byte = std::memchr(bytes + start + keyAt, key, last - start + 1)) {
            hit = static_cast<std::size_t>(static_cast<const std::uint8_t *>(byte) - bytes) - keyAt;
        }
        if (!hit) {
            start = last + 1;
            return std::nullopt;
        }
        const std::size_t at = *hit;
        if (matchesAt(pattern, bytes + at))
            return at;
        start = at + 1;
        if (++falseHits > kFalseHitsAllowed + (start - from) / kBytesPerFalseHit)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::size_t> Scan::firstByRun(std::size_t start, std::size_t last) const
{
    const std::uint8_t *bytes = buffer.data();
    const std::uint8_t *run = pattern.value.data() + anchor.at;
    const bool wholePattern = anchor.length == pattern.size();
    while (start <= last) {
        const std::size_t span = last - start + anchor.length;
        const void *hit = ::memmem(bytes + start + anchor.at, span, run, anchor.length);
        if (hit == nullptr)
            return std::nullopt;
        const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t *>(hit) - bytes) - anchor.at;
        if (wholePattern || matchesAt(pattern, bytes + at))
            return at;
        start = at + 1;
    }
    return std::nullopt;
}

std::optional<std::size_t> Scan::lastIn(std::size_t first, std::size_t last) const
{
    std::optional<std::size_t> found;
    for (std::size_t start = first; start <= last;) {
        const std::optional<std::size_t> next = firstIn(start, last);
        if (!next)
            break;
        found = next;
        start = *next + 1;
    }
    return found;
}

bool Scan::chunkDone(std::int64_t starts)
{
    startsDone += starts;
    if (progress && startsTotal > 0) {
        const int percent = static_cast<int>(std::min<std::int64_t>(startsDone * 100 / startsTotal, 100));
        if (percent > percentTold) {
            percentTold = percent;
            progress(percent);
        }
    }
    bCancelled = stop.load(std::memory_order_relaxed);
    return !bCancelled;
}

}

ScanResult scan(PositionedReader &reader, const ScanRequest &request, const std::atomic<bool> &stop,
                const ProgressReport &progress)
{
    return Scan(reader, request, stop, progress).run(request.from, request.direction);
}

}
