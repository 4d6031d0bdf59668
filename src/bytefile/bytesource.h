#pragma once
// Where the page's bytes come from and go to: one byte at a time by 0-based
// offset, nothing cached. The held file implements it; tests use a plain
// byte array.

#include <cstdint>

namespace korvan {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // 0 for an offset at or past the end, or when the read fails.
    virtual std::uint8_t READ_IO_BYTE(std::int32_t offset) = 0;
    // Whether the byte reached the file.
    virtual bool WRITE_IO_BYTE(std::int32_t offset, std::uint8_t value) = 0;
    // The length in bytes now; 0 when it cannot be had.
    virtual std::int64_t get_IO_file_size() const = 0;
    // When another program has put a new file under the name (a save by
    // rename), takes the new file; true when it did.
    virtual bool followReplacedFile() = 0;
};

}
