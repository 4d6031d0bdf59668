/*
 * Creates files with a predictable byte pattern and reaches them in two ways: positioned system
 * calls on a descriptor, or loads and stores in a shared mapping. Both writers end in
 * writeSparseFile, and fixtureByte supplies the pattern, so a reader can recompute the byte
 * expected at an offset. Failures surface as exceptions, and each class holds its descriptor or
 * mapping until destruction.
 */
#include "benchfiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

[[noreturn]] void fail(const std::string &what, const std::string &path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

std::vector<std::uint8_t> fixtureBytes(std::int64_t count)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        bytes[static_cast<std::size_t>(i)] = fixtureByte(i);
    return bytes;
}

}

std::uint8_t fixtureByte(std::int64_t offset)
{
    // Because 7 is odd, 256 consecutive offsets give 256 different values before the pattern
    // repeats: offset 0 gives 0x37, offset 1 gives 0x3E, and offset 29 wraps from 258 to 0x02.
    return static_cast<std::uint8_t>((0x37 + offset * 7) & 0xFF);
}

void writeFixtureFile(const std::string &path, std::int64_t size)
{
    writeSparseFile(path, size, size);
}

void writeSparseFile(const std::string &path, std::int64_t writtenBytes, std::int64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        fail("cannot create", path);
    const std::vector<std::uint8_t> bytes = fixtureBytes(writtenBytes);
    // A short write counts as failure. ftruncate then sets the final length: with 1024 bytes
    // written and a size of 4096, the last 3072 read as zero.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())
                         && ::ftruncate(fd, size) == 0;
    ::close(fd);
    if (!written)
        fail("cannot write", path);
}

Descriptor::Descriptor(const std::string &path)
    : fd(::open(path.c_str(), O_RDWR))
{
    // Throwing here skips the destructor, so close never gets a negative descriptor.
    if (fd < 0)
        fail("cannot open", path);
}

Descriptor::~Descriptor()
{
    ::close(fd);
}

std::uint8_t Descriptor::readByte(std::int64_t offset) const
{
    std::uint8_t byte = 0;
    // At end of file pread returns 0, which throws too.
    if (::pread(fd, &byte, 1, offset) != 1)
        throw std::runtime_error("pread failed");
    return byte;
}

void Descriptor::writeByte(std::int64_t offset, std::uint8_t value) const
{
    writeBytes(offset, &value, 1);
}

void Descriptor::writeBytes(std::int64_t offset, const std::uint8_t *bytes, std::size_t count) const
{
    if (::pwrite(fd, bytes, count, offset) != static_cast<ssize_t>(count))
        throw std::runtime_error("pwrite failed");
}

SharedMap::SharedMap(const std::string &path, std::size_t length)
    : bytes(nullptr), length(length)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd < 0)
        fail("cannot open", path);
    // The mapping outlives the descriptor, which can therefore be closed at once.
    void *mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        fail("cannot map", path);
    bytes = static_cast<volatile std::uint8_t *>(mapped);
}

SharedMap::~SharedMap()
{
    ::munmap(const_cast<std::uint8_t *>(bytes), length);
}

std::uint8_t SharedMap::loadByte(std::size_t offset) const
{
    // An offset equal to length is already outside, as the last valid one is length - 1.
    if (offset >= length)
        throw std::out_of_range("load past the map");
    return bytes[offset];
}

void SharedMap::storeByte(std::size_t offset, std::uint8_t value) const
{
    if (offset >= length)
        throw std::out_of_range("store past the map");
    bytes[offset] = value;
}

}
