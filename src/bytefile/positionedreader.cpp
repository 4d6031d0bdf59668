/*
 * Reads at given offsets through a duplicate descriptor that the constructor makes and the
 * destructor closes; when none could be made, fd stays -1 and size() reports -1.
 */
#include "bytefile/positionedreader.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan {

DescriptorReader::DescriptorReader(int descriptor)
{
    if (descriptor >= 0)
        fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

DescriptorReader::~DescriptorReader()
{
    if (fd >= 0)
        ::close(fd);
}

std::int64_t DescriptorReader::readAt(std::int64_t offset, std::uint8_t *into, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // One pread may return fewer bytes than asked, so the rest is asked for again: 3 of 10
        // read leaves 7, at offset + 3.
        const ssize_t got = ::pread(fd, into + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        // An error fails the whole call, even when earlier rounds already filled part of the
        // buffer.
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t DescriptorReader::size()
{
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return -1;
    if (S_ISBLK(status.st_mode)) {
        std::uint64_t bytes = 0;
        return ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 ? static_cast<std::int64_t>(bytes) : -1;
    }
    return static_cast<std::int64_t>(status.st_size);
}

}
