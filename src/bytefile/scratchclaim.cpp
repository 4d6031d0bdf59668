#include "bytefile/scratchclaim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr int kMostScratchFiles = 99;

std::string scratchName(int number)
{
    return number == 1 ? std::string("temp.bin") : "temp-" + std::to_string(number) + ".bin";
}

}

ScratchClaim::~ScratchClaim()
{
    release();
}

std::string ScratchClaim::claimIn(const std::string &folder)
{
    release();
    for (int number = 1; number <= kMostScratchFiles; ++number) {
        const std::string path = folder + scratchName(number);
        const int candidate = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (candidate < 0)
            return path;
        if (::flock(candidate, LOCK_EX | LOCK_NB) == 0) {
            // Started empty, as a new scratch file; emptied rather than
            // deleted, so that the lock stays on the file that is used.
            if (::ftruncate(candidate, 0) != 0) {
                ::close(candidate);
                return path;
            }
            fd = candidate;
            return path;
        }
        const int lockError = errno;
        ::close(candidate);
        if (lockError != EWOULDBLOCK)
            return path;
    }
    return {};
}

void ScratchClaim::release()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
