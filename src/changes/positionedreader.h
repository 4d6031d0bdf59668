#pragma once
// The held file read in runs of bytes by position, never through its file
// offset (which the page's reads and writes move): pread on the descriptor
// io2 holds. Tests read bytes in memory through the same interface.

#include <cstddef>
#include <cstdint>

namespace korvan::changes {

class PositionedReader {
public:
    virtual ~PositionedReader() = default;
    // The length in bytes now; 0 when it cannot be had.
    virtual std::int64_t size() const = 0;
    // Reads up to `count` bytes from `offset`; how many were read (fewer at
    // the end of the file, 0 when the read fails).
    virtual std::size_t readAt(std::int64_t offset, std::uint8_t *into, std::size_t count) const = 0;
};

class DescriptorReader : public PositionedReader {
public:
    explicit DescriptorReader(int descriptor) : descriptor(descriptor) {}
    std::int64_t size() const override;
    std::size_t readAt(std::int64_t offset, std::uint8_t *into, std::size_t count) const override;

private:
    int descriptor;
};

}
