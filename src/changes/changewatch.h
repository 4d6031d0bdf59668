#pragma once
// The kept copy of the held file and its comparison with the file, in chunks
// of positioned reads, so that a comparison never holds the window's thread
// for more than one chunk. What the comparisons find is another program's:
// the bytes Korvan writes are taken into the copy as it writes them.
//
// A file up to kWholeFileLimit is copied whole. The copy, the narrowing's
// bytes of its last step and its candidates take 2.1 bytes a byte of file:
// 272 MiB at most, which a desktop has to spare, and a whole comparison of
// 128 MiB from the page cache takes some 20 ms, which keeps a change listed
// within a few tenths of a second at 5 % of a core. A larger file is copied
// only in a window of kNearPageSpan around the page, taken anew when the
// page leaves it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "changes/changelist.h"
#include "changes/narrowing.h"
#include "bytefile/positionedreader.h"

namespace korvan::changes {

constexpr std::int64_t kWholeFileLimit = std::int64_t{128} << 20;
constexpr std::int64_t kNearPageSpan = std::int64_t{16} << 20;
// Offsets the page can show: the byte at 7FFFFFFF has no record.
constexpr std::int64_t kReachableBytes = 0x7FFFFFFF;

struct CopyWindow {
    std::int32_t start = 0;
    std::int32_t length = 0;
    bool bWholeFile = true;
};

// What is copied of a file of `fileSize` bytes with the page at `pageStart`.
CopyWindow windowFor(std::int64_t fileSize, std::int32_t pageStart);

class ChangeWatch {
public:
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

    explicit ChangeWatch(PositionedReader &file) : file(file) {}

    // Takes a new copy: the list and the narrowing start again.
    void take(std::int32_t pageStart);
    const CopyWindow &window() const { return copied; }
    // The page shows `pageStart` now; a window past the limit follows it.
    // True when a new copy was taken.
    bool pageAt(std::int32_t pageStart);

    void startScan();
    bool isScanning() const { return bScanning; }
    // Compares the next chunk; true once the comparison has ended.
    bool scanNextChunk(std::int64_t nowMs);
    void scanWhole(std::int64_t nowMs);

    // Korvan wrote these bytes: the copy takes them from the file.
    void ownBytesWritten(std::int32_t offset, std::size_t count);

    // The file as it is now becomes the mark: the list starts again, every
    // offset is a candidate.
    void mark(std::int64_t nowMs);
    void keep(Keep rule, inspector::Row type, std::int64_t nowMs, const inspector::Entry &equalTo = {});

    const ChangeList &changes() const { return list; }
    const Narrowing &narrowing() const { return narrowed; }

private:
    void compare(std::size_t at, const std::uint8_t *read, std::size_t count, std::int64_t nowMs);
    void closeRun(std::int64_t nowMs);
    // Bytes read at `offset`: how many, 0 when the read fails.
    std::size_t readInto(std::int64_t offset, std::uint8_t *into, std::size_t count);

    PositionedReader &file;
    CopyWindow copied;
    std::vector<std::uint8_t> kept;
    std::vector<std::uint8_t> chunk;
    bool bScanning = false;
    std::size_t scanAt = 0;
    // A run of changed bytes still open at the end of a chunk.
    std::size_t runAt = 0;
    std::vector<std::uint8_t> runBefore;
    std::vector<std::uint8_t> runAfter;
    ChangeList list;
    Narrowing narrowed;
};

}
