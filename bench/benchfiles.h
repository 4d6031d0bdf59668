#pragma once
// Files for the benchmarks and the bare system calls that are their floor:
// what Korvan costs is measured against one positioned access a byte.

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// Byte i of every fixture file.
std::uint8_t fixtureByte(std::int64_t offset);

// Writes a file of the given size, fixture bytes throughout.
void writeFixtureFile(const std::string &path, std::int64_t size);

// Writes a file whose first bytes are the fixture bytes and which then holes
// out to the given size, so a huge file takes no disk.
void writeSparseFile(const std::string &path, std::int64_t writtenBytes, std::int64_t size);

// A descriptor of its own on a file, as another program holds it.
class Descriptor {
public:
    explicit Descriptor(const std::string &path);
    ~Descriptor();
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    // One single-byte positioned read or write, as the floor of Korvan's own.
    std::uint8_t readByte(std::int64_t offset) const;
    void writeByte(std::int64_t offset, std::uint8_t value) const;

    // Fills count bytes from offset with one call.
    void writeBytes(std::int64_t offset, const std::uint8_t *bytes, std::size_t count) const;

private:
    int fd;
};

// The file mapped shared, as an emulator maps a disk image: a store changes
// the bytes that every reader of the file sees, and the kernel tells no file
// watch of it (no msync, no futimes). Only a re-read on the timer shows it.
class SharedMap {
public:
    SharedMap(const std::string &path, std::size_t length);
    ~SharedMap();
    SharedMap(const SharedMap &) = delete;
    SharedMap &operator=(const SharedMap &) = delete;

    std::uint8_t loadByte(std::size_t offset) const;
    void storeByte(std::size_t offset, std::uint8_t value) const;

private:
    volatile std::uint8_t *bytes;
    std::size_t length;
};

}
