#include "changes/positionedreader.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::changes {

std::int64_t DescriptorReader::size() const
{
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0)
        return 0;
    return status.st_size;
}

std::size_t DescriptorReader::readAt(std::int64_t offset, std::uint8_t *into, std::size_t count) const
{
    std::size_t done = 0;
    while (descriptor >= 0 && done < count) {
        const ssize_t got = pread(descriptor, into + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}
