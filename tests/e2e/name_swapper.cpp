// Another program putting a FIFO and a plain file under a name in turn, as
// fast as it can: each step is one atomic rename that exchanges the name with
// one of two others, so the name stands for the held file, a FIFO and a new
// plain file by turns. It stops after COUNT exchanges or SECONDS seconds,
// whichever comes first, and prints how many it made.
//
//   name_swapper NAME COUNT SECONDS
//
// NAME must exist; NAME.fifo and NAME.plain are made beside it.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

constexpr int kUsageExit = 64;
// The clock is asked once in this many exchanges.
constexpr long kClockEvery = 1024;

bool exchange(const std::string &first, const std::string &second)
{
    return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

bool makePlainFile(const std::string &path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    const bool written = descriptor >= 0 && ::write(descriptor, "new plain file", 14) == 14;
    if (descriptor >= 0)
        ::close(descriptor);
    return written;
}

}

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: name_swapper NAME COUNT SECONDS\n");
        return kUsageExit;
    }
    const std::string name = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::strtol(argv[3], nullptr, 10));
    const std::string others[] = {name + ".fifo", name + ".plain"};
    if (::mkfifo(others[0].c_str(), 0644) != 0 || !makePlainFile(others[1])) {
        std::perror("name_swapper");
        return 1;
    }
    long made = 0;
    while (made < count && (made % kClockEvery != 0 || std::chrono::steady_clock::now() < deadline)) {
        if (!exchange(others[made % 2], name)) {
            std::perror("name_swapper");
            return 1;
        }
        ++made;
    }
    std::printf("%ld\n", made);
    return 0;
}
