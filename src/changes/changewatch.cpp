/*
 * Finds changed bytes by comparing a file, chunk by chunk, with a copy of one window of it. take()
 * chooses the window, fills the copy and drops earlier results; startScan() begins a pass, and
 * scanNextChunk() is called until it returns true. Neighbouring differences gather in runBefore
 * and runAfter until closeRun() hands them to the list, while the copy takes each new byte.
 */
#include "changes/changewatch.h"

#include <algorithm>
#include <cstring>

namespace korvan::changes {

CopyWindow windowFor(std::int64_t fileSize, std::int32_t pageStart)
{
    const std::int64_t reachable = std::clamp<std::int64_t>(fileSize, 0, kReachableBytes);
    if (reachable <= kWholeFileLimit)
        return {0, static_cast<std::int32_t>(reachable), true};
    // Centred on the page, on a row's start, inside the reachable bytes.
    std::int64_t start = std::int64_t{std::max(pageStart, 0)} - kNearPageSpan / 2;
    // Rounding down to a multiple of 16 (1000 gives 992) comes after the clamp, so the window
    // still starts at 0 or later and ends within reach.
    start = std::clamp<std::int64_t>(start, 0, reachable - kNearPageSpan) & ~std::int64_t{15};
    return {static_cast<std::int32_t>(start), static_cast<std::int32_t>(kNearPageSpan), false};
}

void ChangeWatch::take(std::int32_t pageStart)
{
    copied = windowFor(std::max<std::int64_t>(file.size(), 0), pageStart);
    kept.assign(static_cast<std::size_t>(copied.length), 0);
    const std::size_t got = readInto(copied.start, kept.data(), kept.size());
    // After a short or failed read the copy is shorter than copied.length; scans go by the copy's
    // size.
    kept.resize(got);
    bScanning = false;
    runBefore.clear();
    runAfter.clear();
    list.clear();
    narrowed.clear();
}

bool ChangeWatch::pageAt(std::int32_t pageStart)
{
    if (copied.bWholeFile)
        return false;
    const std::int64_t end = std::int64_t{copied.start} + copied.length;
    if (pageStart >= copied.start && std::int64_t{pageStart} + 64 <= end)
        return false;
    take(pageStart);
    return true;
}

void ChangeWatch::startScan()
{
    bScanning = true;
    scanAt = 0;
}

bool ChangeWatch::scanNextChunk(std::int64_t nowMs)
{
    if (!bScanning)
        return true;
    const std::size_t count = std::min(kChunkBytes, kept.size() - scanAt);
    chunk.resize(count);
    // Bytes past the end of a file that shrank are not compared.
    const std::size_t got = readInto(std::int64_t{copied.start} + static_cast<std::int64_t>(scanAt), chunk.data(), count);
    compare(scanAt, chunk.data(), got, nowMs);
    // Bytes were skipped, so a later difference would not adjoin the open run. After a full read
    // the run stays open, and a change across two chunks makes one row.
    if (got < count)
        closeRun(nowMs);
    scanAt += count;
    if (scanAt < kept.size())
        return false;
    closeRun(nowMs);
    bScanning = false;
    return true;
}

void ChangeWatch::scanWhole(std::int64_t nowMs)
{
    startScan();
    while (!scanNextChunk(nowMs)) {
    }
}

void ChangeWatch::compare(std::size_t at, const std::uint8_t *read, std::size_t count, std::int64_t nowMs)
{
    constexpr std::size_t block = 256;
    std::size_t n = 0;
    while (n < count) {
        // Runs of equal blocks are passed over at memcmp's speed.
        const std::size_t span = std::min(block, count - n);
        // While a run is open, even an equal block goes through the loop below, which closes the
        // run.
        if (runAfter.empty() && std::memcmp(&kept[at + n], read + n, span) == 0) {
            n += span;
            continue;
        }
        for (const std::size_t end = n + span; n < end; ++n) {
            std::uint8_t &was = kept[at + n];
            if (was == read[n]) {
                closeRun(nowMs);
                continue;
            }
            if (runAfter.empty())
                runAt = at + n;
            runBefore.push_back(was);
            runAfter.push_back(read[n]);
            // The next scan then finds only newer changes; the list still holds the value at the
            // mark.
            was = read[n];
        }
    }
}

void ChangeWatch::closeRun(std::int64_t nowMs)
{
    if (runAfter.empty())
        return;
    list.changed(copied.start + static_cast<std::int32_t>(runAt), runBefore, runAfter, nowMs);
    runBefore.clear();
    runAfter.clear();
}

std::size_t ChangeWatch::readInto(std::int64_t offset, std::uint8_t *into, std::size_t count)
{
    // A read that fails reads nothing: the bytes kept stay as they were.
    const std::int64_t got = file.readAt(offset, into, count);
    return got < 0 ? 0 : static_cast<std::size_t>(got);
}

void ChangeWatch::ownBytesWritten(std::int32_t offset, std::size_t count)
{
    const std::int64_t from = std::int64_t{offset} - copied.start;
    for (std::size_t n = 0; n < count; ++n) {
        const std::int64_t at = from + static_cast<std::int64_t>(n);
        if (at < 0 || at >= static_cast<std::int64_t>(kept.size()))
            continue;
        // Read back from the file, so that the next scan does not list the program's own write as
        // a change.
        readInto(std::int64_t{offset} + static_cast<std::int64_t>(n), &kept[static_cast<std::size_t>(at)], 1);
    }
}

void ChangeWatch::mark(std::int64_t nowMs)
{
    // Brings the copy up to date before narrowed takes it; what this scan finds is cleared with
    // the rest.
    scanWhole(nowMs);
    list.clear();
    narrowed.mark(copied.start, kept);
}

void ChangeWatch::keep(Keep rule, inspector::Row type, std::int64_t nowMs, const inspector::Entry &equalTo)
{
    // The rule is applied to the bytes as they are now; unlike in mark(), changes found here stay
    // listed.
    scanWhole(nowMs);
    narrowed.keep(rule, type, kept, equalTo);
}

}
