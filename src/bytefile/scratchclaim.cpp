#include "bytefile/scratchclaim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

constexpr int kMostScratchFiles = 99;

// Without following a link at the name, and without waiting in the open for
// anything (a device, a lease another program holds).
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string scratchName(int number)
{
    return number == 1 ? std::string("temp.bin") : "temp-" + std::to_string(number) + ".bin";
}

bool mayBeClaimed(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid()
           && status.st_nlink == 1;
}

// The descriptor, checked and locked for this program alone; -1, and closed,
// when it may not be claimed or another program claims it.
int lockedOrClosed(int descriptor)
{
    if (descriptor < 0)
        return -1;
    if (mayBeClaimed(descriptor) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        return descriptor;
    ::close(descriptor);
    return -1;
}

// A missing name is made new; an existing one is opened as it stands.
int openScratchName(const std::string &path)
{
    const int created = ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0644);
    if (created >= 0 || errno != EEXIST)
        return created;
    return ::open(path.c_str(), kOpenFlags);
}

}

ScratchClaim::ScratchClaim(ScratchClaim &&other) noexcept
    : name(std::move(other.name)), fd(std::exchange(other.fd, -1))
{
}

ScratchClaim::~ScratchClaim()
{
    if (fd >= 0)
        ::close(fd);
}

ScratchClaim ScratchClaim::claimIn(const std::string &folder)
{
    for (int number = 1; number <= kMostScratchFiles; ++number) {
        const std::string path = folder + scratchName(number);
        ScratchClaim claim(path, lockedOrClosed(openScratchName(path)));
        // Started empty, as a new scratch file; emptied rather than deleted,
        // so that the lock stays on the file that is used.
        if (claim.holdsFile() && ::ftruncate(claim.fd, 0) == 0)
            return claim;
    }
    return ScratchClaim(folder + scratchName(1), -1);
}

ScratchClaim ScratchClaim::claimFileAt(const std::string &path)
{
    return ScratchClaim(path, lockedOrClosed(::open(path.c_str(), kOpenFlags)));
}

int ScratchClaim::takeDescriptor()
{
    return std::exchange(fd, -1);
}
