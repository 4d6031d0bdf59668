#pragma once
// Where the whole file is read from, past the page: a number of bytes at an
// offset, in one call, by whatever reads them (the held file's descriptor,
// bytes in memory), never through the file offset that the page's reads and
// writes move.

#include <cstddef>
#include <cstdint>

namespace korvan {

class PositionedReader {
public:
    virtual ~PositionedReader() = default;

    // Reads up to `count` bytes from `offset` into `into`: how many were
    // read (fewer only at the end of the file), or -1 when the read failed.
    virtual std::int64_t readAt(std::int64_t offset, std::uint8_t *into, std::size_t count) = 0;
    // The length in bytes now; -1 when it cannot be had.
    virtual std::int64_t size() = 0;
};

// The held file through a descriptor of its own (a duplicate of the one
// given), so that the scan may go on while the window closes or follows
// its file; positioned reads leave the shared file offset alone.
class DescriptorReader : public PositionedReader {
public:
    explicit DescriptorReader(int descriptor);
    ~DescriptorReader() override;
    DescriptorReader(const DescriptorReader &) = delete;
    DescriptorReader &operator=(const DescriptorReader &) = delete;

    bool isOpen() const { return fd >= 0; }
    std::int64_t readAt(std::int64_t offset, std::uint8_t *into, std::size_t count) override;
    std::int64_t size() override;

private:
    int fd = -1;
};

}
