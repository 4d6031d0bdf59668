// The search's throughput from the page cache beside its floor, in one run
// over one file: a plain loop of 1 MiB preads, and the same reads with
// glibc's memmem looking for the same four bytes; then Korvan's scan (the
// filescan part, as the find box runs it) for them. Then the same two for
// eight letters, each of which the file (base64 text) holds once in 64
// bytes, all eight together almost never (a chance of 2^-48 a place): the
// scan's memchr guesses wrong too often there and it leaves the chunk to
// memmem. Each figure is the median of interleaved
// rounds. Prints one line per figure, GB/s.
//   korvan_bench_search FILE [ROUNDS]   FILE: 2 GiB, read once first so it is cached
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

#include "bytefile/positionedreader.h"
#include "filescan/scanner.h"

using namespace korvan::filescan;
using korvan::DescriptorReader;

namespace {

constexpr std::size_t kRead = 1 << 20;
struct Needle {
    const unsigned char *bytes;
    std::size_t length;
};
constexpr unsigned char kBytes[] = {0xDE, 0xAD, 0xBE, 0xEF};
constexpr unsigned char kLetters[] = {'K', 'o', 'r', 'v', 'a', 'n', 'X', 'Y'};
constexpr Needle kFourBytes{kBytes, sizeof(kBytes)};
constexpr Needle kEightLetters{kLetters, sizeof(kLetters)};

double secondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Whether it saw a match, so that the compiler keeps the loop.
bool preadLoop(int fd, std::int64_t size, const Needle *needle)
{
    std::vector<unsigned char> buffer(kRead + sizeof(kLetters) - 1);
    bool seen = false;
    for (std::int64_t at = 0; at < size; at += kRead) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got <= 0)
            break;
        if (needle != nullptr)
            seen = seen || ::memmem(buffer.data(), static_cast<std::size_t>(got), needle->bytes, needle->length) != nullptr;
        else
            seen = seen || buffer[0] == 0xDE;
    }
    return seen;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvan_bench_search FILE [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    DescriptorReader reader(fd);
    const std::int64_t size = std::min<std::int64_t>(reader.size(), kLastScannedOffset + 1);
    const auto patternOf = [](const Needle &needle) {
        return Pattern{{needle.bytes, needle.bytes + needle.length}, std::vector<std::uint8_t>(needle.length, 0xFF)};
    };
    const Pattern bytes = patternOf(kFourBytes);
    const Pattern letters = patternOf(kEightLetters);
    const std::atomic<bool> stop{false};
    const auto scanFor = [&](const Pattern &pattern) {
        return scan(reader, {pattern, 0, Direction::Forward}, stop).outcome == Outcome::Found;
    };

    preadLoop(fd, size, nullptr); // into the page cache
    std::vector<double> preads, memmems, scans, letterMemmems, letterScans;
    bool seen = false;
    for (int round = 0; round < rounds; ++round) {
        preads.push_back(secondsOf([&] { seen = preadLoop(fd, size, nullptr) || seen; }));
        memmems.push_back(secondsOf([&] { seen = preadLoop(fd, size, &kFourBytes) || seen; }));
        scans.push_back(secondsOf([&] { seen = scanFor(bytes) || seen; }));
        letterMemmems.push_back(secondsOf([&] { seen = preadLoop(fd, size, &kEightLetters) || seen; }));
        letterScans.push_back(secondsOf([&] { seen = scanFor(letters) || seen; }));
    }
    const double gigabytes = static_cast<double>(size) / 1e9;
    std::printf("bytes %lld, rounds %d, needle found: %s\n", static_cast<long long>(size), rounds, seen ? "yes" : "no");
    std::printf("pread loop, 1 MiB reads      %6.2f GB/s\n", gigabytes / median(preads));
    std::printf("pread + memmem, 4 bytes      %6.2f GB/s\n", gigabytes / median(memmems));
    std::printf("Korvan's scan, 4 bytes       %6.2f GB/s\n", gigabytes / median(scans));
    std::printf("pread + memmem, KorvanXY     %6.2f GB/s\n", gigabytes / median(letterMemmems));
    std::printf("Korvan's scan, KorvanXY      %6.2f GB/s\n", gigabytes / median(letterScans));
    ::close(fd);
    return 0;
}
