// Another program hammering the file that korvan shows: single-byte pwrite()s
// at random offsets and ftruncate()s to random lengths, OPERATIONS of them in
// all, paced to a fixed rate, every one of them logged so that a test can
// replay them.
//
//   soak_writer FILE LOG OPERATIONS LOWEST_OFFSET END_OFFSET SMALLEST_SIZE LARGEST_SIZE
//
// Writes go to offsets LOWEST_OFFSET .. END_OFFSET - 1, lengths are
// SMALLEST_SIZE .. LARGEST_SIZE. The bytes from LOWEST_OFFSET on are the
// writer's alone: every few operations it reads the file back, and a length
// or a byte there that it did not write is logged as foreign.
//
// The log, written when the run ends, has one line per event in the order they
// happened, "w OFFSET VALUE" (a write), "t LENGTH" (a truncation),
// "f OFFSET FOUND EXPECTED" (a foreign byte), "l FOUND EXPECTED" (a foreign
// length), and a last line "end OPERATIONS MILLISECONDS" counting the writes
// and truncations.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr long kOperationsPerSecond = 1000;
// One operation in this many changes the file's length.
constexpr int kTruncateOneIn = 64;
// The file is read back after this many operations.
constexpr long kCheckEvery = 10;
constexpr int kUsageExit = 64;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<unsigned char>;

struct Settings {
    const char *file = nullptr;
    const char *log = nullptr;
    long operations = 0;
    long lowestOffset = 0;
    long endOffset = 0;
    long smallestSize = 0;
    long largestSize = 0;
};

struct Event {
    char kind; // 'w', 't', 'f' or 'l', as in the log
    long where;
    long found;
    long expected;
};

bool parseNumber(const char *text, long *number)
{
    char *end = nullptr;
    errno = 0;
    *number = std::strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && *number >= 0;
}

bool parseSettings(int argc, char **argv, Settings *settings)
{
    if (argc != 8)
        return false;
    settings->file = argv[1];
    settings->log = argv[2];
    return parseNumber(argv[3], &settings->operations) && parseNumber(argv[4], &settings->lowestOffset)
           && parseNumber(argv[5], &settings->endOffset) && parseNumber(argv[6], &settings->smallestSize)
           && parseNumber(argv[7], &settings->largestSize) && settings->operations > 0
           && settings->lowestOffset < settings->endOffset && settings->smallestSize <= settings->largestSize;
}

bool readWholeFile(int fd, Bytes *bytes)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    bytes->assign(static_cast<std::size_t>(status.st_size), 0);
    return bytes->empty() || ::pread(fd, bytes->data(), bytes->size(), 0) == static_cast<ssize_t>(bytes->size());
}

class Hammer {
public:
    Hammer(int fd, const Settings &settings, Bytes start)
        : fd(fd),
          lowestOffset(settings.lowestOffset),
          model(std::move(start)),
          offsets(settings.lowestOffset, settings.endOffset - 1),
          sizes(settings.smallestSize, settings.largestSize),
          values(0, 255),
          truncateChoice(0, kTruncateOneIn - 1),
          random(std::random_device{}())
    {
    }

    bool doOne()
    {
        if (truncateChoice(random) == 0) {
            const long size = sizes(random);
            if (::ftruncate(fd, size) != 0)
                return false;
            model.resize(static_cast<std::size_t>(size), 0);
            events.push_back({'t', size, 0, 0});
        } else {
            const long offset = offsets(random);
            const unsigned char byte = static_cast<unsigned char>(values(random));
            if (::pwrite(fd, &byte, 1, offset) != 1)
                return false;
            if (static_cast<std::size_t>(offset) >= model.size())
                model.resize(static_cast<std::size_t>(offset) + 1, 0);
            model[static_cast<std::size_t>(offset)] = byte;
            events.push_back({'w', offset, byte, 0});
        }
        ++operations;
        return operations % kCheckEvery != 0 || checkFile();
    }

    long operationCount() const { return operations; }

    std::vector<Event> events;

private:
    // Logs what another program changed in the writer's part, then goes on from there.
    bool checkFile()
    {
        Bytes file;
        if (!readWholeFile(fd, &file))
            return false;
        if (file.size() != model.size())
            events.push_back({'l', 0, static_cast<long>(file.size()), static_cast<long>(model.size())});
        const std::size_t common = std::min(file.size(), model.size());
        for (std::size_t offset = static_cast<std::size_t>(lowestOffset); offset < common; ++offset)
            if (file[offset] != model[offset])
                events.push_back({'f', static_cast<long>(offset), file[offset], model[offset]});
        model = std::move(file);
        return true;
    }

    int fd;
    long lowestOffset;
    Bytes model;
    long operations = 0;
    std::uniform_int_distribution<long> offsets;
    std::uniform_int_distribution<long> sizes;
    std::uniform_int_distribution<int> values;
    std::uniform_int_distribution<int> truncateChoice;
    std::mt19937 random;
};

// Runs `total` operations at kOperationsPerSecond; after a stall it catches up
// at once, so a loaded machine changes how long it takes, never how many.
bool hammer(Hammer &hammer, long total, long *elapsedMs)
{
    const Clock::time_point start = Clock::now();
    bool ok = true;
    while (ok && hammer.operationCount() < total) {
        const long elapsedUs =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        const long due = std::min(total, elapsedUs * kOperationsPerSecond / 1000000 + 1);
        while (ok && hammer.operationCount() < due)
            ok = hammer.doOne();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    *elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return ok;
}

bool writeLog(const char *path, const Hammer &hammer, long elapsedMs)
{
    std::FILE *log = std::fopen(path, "w");
    if (log == nullptr)
        return false;
    for (const Event &event : hammer.events) {
        if (event.kind == 'w')
            std::fprintf(log, "w %ld %ld\n", event.where, event.found);
        else if (event.kind == 't')
            std::fprintf(log, "t %ld\n", event.where);
        else if (event.kind == 'f')
            std::fprintf(log, "f %ld %ld %ld\n", event.where, event.found, event.expected);
        else
            std::fprintf(log, "l %ld %ld\n", event.found, event.expected);
    }
    std::fprintf(log, "end %ld %ld\n", hammer.operationCount(), elapsedMs);
    const bool written = std::ferror(log) == 0;
    return std::fclose(log) == 0 && written;
}

}

int main(int argc, char **argv)
{
    Settings settings;
    if (!parseSettings(argc, argv, &settings)) {
        std::fprintf(stderr,
                     "usage: soak_writer FILE LOG OPERATIONS LOWEST_OFFSET END_OFFSET SMALLEST_SIZE LARGEST_SIZE\n");
        return kUsageExit;
    }
    const int fd = ::open(settings.file, O_RDWR);
    Bytes start;
    if (fd < 0 || !readWholeFile(fd, &start)) {
        std::fprintf(stderr, "soak_writer: %s: %s\n", settings.file, std::strerror(errno));
        return EXIT_FAILURE;
    }
    Hammer writer(fd, settings, std::move(start));
    long elapsedMs = 0;
    const bool hammered = hammer(writer, settings.operations, &elapsedMs);
    if (!hammered)
        std::fprintf(stderr, "soak_writer: after %ld operations: %s\n", writer.operationCount(), std::strerror(errno));
    ::close(fd);
    if (!writeLog(settings.log, writer, elapsedMs)) {
        std::fprintf(stderr, "soak_writer: %s: cannot write the log\n", settings.log);
        return EXIT_FAILURE;
    }
    std::printf("%ld operations in %ld ms\n", writer.operationCount(), elapsedMs);
    return hammered ? EXIT_SUCCESS : EXIT_FAILURE;
}
