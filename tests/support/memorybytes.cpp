/*
 * Keeps a sparse byte array: nonZero maps offsets to the bytes that are not zero, and length alone
 * says where the content ends, so a gap needs no entries. The page's writes pass through
 * WRITE_IO_BYTES, which checks the whole range before store changes anything and then logs each
 * byte. Another program's writes go straight to store and leave no log. A replacement waits in
 * pendingReplacement until followReplacedFile swaps it in.
 */
#include "support/memorybytes.h"

#include <algorithm>
#include <limits>

namespace testkit {

namespace {

// A file holds the byte at offset n as record n + 1, so the last 32-bit
// offset has no record, as with the held file.
bool hasRecord(std::int32_t offset)
{
    return offset >= 0 && offset < std::numeric_limits<std::int32_t>::max();
}

}

MemoryBytes::MemoryBytes(const std::vector<std::uint8_t> &initial)
{
    holdOnly(initial);
}

void MemoryBytes::holdOnly(const std::vector<std::uint8_t> &bytes)
{
    nonZero.clear();
    length = static_cast<std::int64_t>(bytes.size());
    for (std::size_t offset = 0; offset < bytes.size(); ++offset)
        if (bytes[offset] != 0)
            nonZero[static_cast<std::int32_t>(offset)] = bytes[offset];
}

std::uint8_t MemoryBytes::READ_IO_BYTE(std::int32_t offset)
{
    const auto found = nonZero.find(offset);
    return hasRecord(offset) && offset < length && found != nonZero.end() ? found->second : 0;
}

bool MemoryBytes::WRITE_IO_BYTE(std::int32_t offset, std::uint8_t value)
{
    return WRITE_IO_BYTES(offset, &value, 1);
}

bool MemoryBytes::WRITE_IO_BYTES(std::int32_t offset, const std::uint8_t *bytes, std::size_t count)
{
    // The last byte needs a record too.
    const std::int64_t last = std::int64_t{offset} + static_cast<std::int64_t>(count) - 1;
    // All or nothing: one byte at 7FFFFFFE is the last that fits, and two bytes from there are
    // refused whole. The sum is made in 64 bits, so it cannot wrap.
    if (bRefuse || count < 1 || count > 8 || !hasRecord(offset) || last >= std::numeric_limits<std::int32_t>::max())
        return false;
    for (std::size_t n = 0; n < count; ++n) {
        const auto at = static_cast<std::int32_t>(offset + static_cast<std::int32_t>(n));
        store(at, bytes[n]);
        accepted.emplace_back(at, bytes[n]);
    }
    ++iWriteCalls;
    return true;
}

void MemoryBytes::store(std::int32_t offset, std::uint8_t value)
{
    // A zero is stored by erasing, which keeps the map free of zeros; past the end it still
    // lengthens the file.
    if (value == 0)
        nonZero.erase(offset);
    else
        nonZero[offset] = value;
    if (offset >= length)
        length = static_cast<std::int64_t>(offset) + 1;
}

std::int64_t MemoryBytes::get_IO_file_size() const
{
    return length;
}

bool MemoryBytes::followReplacedFile()
{
    if (!pendingReplacement)
        return false;
    holdOnly(*pendingReplacement);
    pendingReplacement.reset();
    return true;
}

void MemoryBytes::otherProgramWrites(std::int32_t offset, std::uint8_t value)
{
    store(offset, value);
}

void MemoryBytes::otherProgramTruncates(std::int64_t size)
{
    length = size;
    const auto firstCut = static_cast<std::int32_t>(std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
    // Without this, a later write that lengthens the file would bring the cut bytes back where
    // zeros belong.
    nonZero.erase(nonZero.lower_bound(firstCut), nonZero.end());
}

std::vector<std::uint8_t> MemoryBytes::contents() const
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
    for (const auto &[offset, value] : nonZero)
        bytes[static_cast<std::size_t>(offset)] = value;
    return bytes;
}

}
