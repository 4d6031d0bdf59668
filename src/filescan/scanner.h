#pragma once
// A search of the held file: read in bounded chunks with positioned reads
// (never the whole file in memory), a match found also where it crosses
// from one chunk into the next; forward or backward from an offset,
// wrapping at the end; over the offsets the page can show (0 to 7FFFFFFF)
// only; stopped between two chunks when asked, with its progress told.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "filescan/pattern.h"
#include "bytefile/positionedreader.h"

namespace korvan::filescan {

// The last offset the page can show; a match lies wholly at or below it.
constexpr std::int64_t kLastScannedOffset = 0x7FFFFFFF;
constexpr std::size_t kChunkBytes = 1 << 20;

enum class Direction { Forward, Backward };

struct ScanRequest {
    Pattern pattern;
    // Forward: the first match that starts at or after it; backward: the
    // last one that starts at or before it (-1 goes straight to the wrap).
    std::int64_t from = 0;
    Direction direction = Direction::Forward;
    std::size_t chunkBytes = kChunkBytes;
};

enum class Outcome { Found, NotFound, Cancelled, ReadFailed };

struct ScanResult {
    Outcome outcome = Outcome::NotFound;
    std::int64_t offset = -1; // where the match starts, when found
    bool wrapped = false;     // found only past the end (or the start), from the other side
    bool fileLonger = false;  // the file goes on past the last offset scanned
};

// Called with the whole percent done each time it grows.
using ProgressReport = std::function<void(int percent)>;

ScanResult scan(PositionedReader &reader, const ScanRequest &request, const std::atomic<bool> &stop,
                const ProgressReport &progress = {});

}
