#pragma once
// Where the page's bytes come from and go to: one byte at a time by 0-based
// offset (a value of up to 8 bytes in one write), nothing cached. The held
// file implements it; tests use a plain byte array.

#include <cstddef>
#include <cstdint>

namespace korvan {

// The most bytes one write takes: a value, or a paste.
constexpr std::size_t kMostBytesInOneWrite = 65536;

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // 0 for an offset at or past the end, or when the read fails.
    virtual std::uint8_t READ_IO_BYTE(std::int32_t offset) = 0;
    // Whether the byte reached the file.
    virtual bool WRITE_IO_BYTE(std::int32_t offset, std::uint8_t value) = 0;
    // Writes 1 to kMostBytesInOneWrite bytes from the offset as one access to
    // the file, so that another program never sees half a value or a paste; refused as a byte is (no file,
    // held read-only, an offset below 0, a byte without a record). Whether
    // all of them reached the file.
    virtual bool WRITE_IO_BYTES(std::int32_t offset, const std::uint8_t *bytes, std::size_t count) = 0;
    // The length in bytes now; 0 when it cannot be had.
    virtual std::int64_t get_IO_file_size() const = 0;
    // When another program has put a new file under the name (a save by
    // rename), takes the new file; true when it did.
    virtual bool followReplacedFile() = 0;
};

}
