// The changes window's comparisons under a writer that changes one random
// byte of a 16 MiB file every millisecond: the comparisons' share of a core
// (their thread's CPU time over the run's time) and the time from a write to
// the comparison that lists it (median, 99th percentile, largest). The
// comparisons start as the window starts them: when ScanPacing allows, since
// such a writer always has a report waiting. Prints figures, asserts nothing.
//   korvan_bench_changes [SECONDS] [FOLDER]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "changes/changewatch.h"
#include "changes/scanpacing.h"

using namespace korvan::changes;
using korvan::DescriptorReader;

namespace {

// The size is a power of two, 2^24 = 16,777,216, so taking the 32-bit random numbers modulo it
// favours no offset, and each offset fits the std::int32_t that Pending uses as its key.
constexpr std::size_t kFileBytes = std::size_t{16} << 20;

std::int64_t steadyUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts the calling thread alone, so the writer thread's work stays out as long as this is called
// from the thread that compares. Sleeping adds nothing to it.
std::int64_t threadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

// When each offset was first written since the comparisons last listed it.
class Pending {
public:
    // Called from the writer thread while listed() runs on the main thread, hence the lock in
    // both.
    void written(std::int32_t offset, std::int64_t atUs)
    {
        std::lock_guard<std::mutex> hold(lock);
        // emplace leaves an entry that is already there, so a byte written at 1000 and again at
        // 5000 before it is listed keeps 1000: the latency is that of the oldest change still
        // waiting.
        firstWrite.emplace(offset, atUs);
    }
    // Hands out the time and forgets it, so the next write of that byte starts a new wait. Returns
    // -1 when no write of the byte is waiting.
    std::int64_t listed(std::int32_t offset)
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto found = firstWrite.find(offset);
        if (found == firstWrite.end())
            return -1;
        const std::int64_t at = found->second;
        firstWrite.erase(found);
        return at;
    }

private:
    std::mutex lock;
    std::unordered_map<std::int32_t, std::int64_t> firstWrite;
};

}

int main(int argc, char *argv[])
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string path = folder + "/korvan-bench-changes.bin";
    const int held = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (held < 0) {
        std::perror(path.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> zeros(kFileBytes, 0);
    // A short write counts as a failure too. The zeros match the writer's own table of values,
    // which also starts at zero, so its first write of a byte, a 1, is a real change.
    if (::pwrite(held, zeros.data(), zeros.size(), 0) != static_cast<ssize_t>(zeros.size()))
        return 1;

    DescriptorReader reader(held);
    ChangeWatch watch(reader);
    // Comes before the writer thread exists, while the file is still all zeros.
    watch.take(0);
    ScanPacing pacing;
    Pending pending;
    std::atomic<bool> bRunning{true};
    std::atomic<long> writes{0};

    // Another program: a byte a millisecond, each a new value.
    std::thread writer([&] {
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        // The fixed seed gives every run the same sequence of offsets.
        std::mt19937 random(12345);
        std::vector<std::uint8_t> values(kFileBytes, 0);
        auto next = std::chrono::steady_clock::now();
        while (bRunning) {
            const auto offset = static_cast<std::int32_t>(random() % kFileBytes);
            // The table remembers what each byte holds, so a write differs from the value before
            // it even where the count wraps from 255 to 0.
            const std::uint8_t value = ++values[static_cast<std::size_t>(offset)];
            // Noted before the write: were it noted after, a comparison could list the byte first,
            // find no entry and lose the sample. The price is that the latency includes the pwrite
            // itself.
            pending.written(offset, steadyUs());
            if (::pwrite(descriptor, &value, 1, offset) == 1)
                ++writes;
            // The deadline moves on by a fixed step rather than from the current time, so a late
            // wake-up is followed by shorter sleeps and the rate stays at one write a millisecond
            // on average.
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
        ::close(descriptor);
    });

    std::vector<std::int64_t> latenciesUs;
    std::int64_t scanCpuUs = 0;
    long scans = 0;
    const std::int64_t startUs = steadyUs();
    const std::int64_t endUs = startUs + std::int64_t{seconds} * 1'000'000;
    // The order number of the newest row already accounted for; rows above it are new.
    std::uint64_t seenOrder = 0;
    while (steadyUs() < endUs) {
        const std::int64_t nowUs = steadyUs();
        const std::int64_t nextUs = pacing.nextStartUs(nowUs);
        if (nextUs > nowUs)
            std::this_thread::sleep_for(std::chrono::microseconds(nextUs - nowUs));
        std::int64_t costUs = 0;
        watch.startScan();
        bool bDone = false;
        while (!bDone) {
            // Only the chunks are charged to the comparison. The clock is read afresh around each
            // one, and the sum becomes both the cost told to the pacing and part of the total
            // share.
            const std::int64_t before = threadCpuUs();
            bDone = watch.scanNextChunk(steadyUs() / 1000);
            costUs += threadCpuUs() - before;
        }
        // One time serves all rows of this comparison, taken after its last chunk, so a change
        // found in an early chunk also waits for the rest of the file.
        const std::int64_t listedUs = steadyUs();
        pacing.scanned(listedUs, costUs);
        scanCpuUs += costUs;
        ++scans;
        // The rows this comparison found: those found after the last one's.
        for (const ChangeRow &row : watch.changes().newestFirst(watch.changes().size())) {
            // Rows come newest first, so the first old one ends the search: with seenOrder 40 and
            // rows 43, 42, 41, 40, the first three are handled and 40 stops the loop.
            if (row.order <= seenOrder)
                break;
            for (std::size_t n = 0; n < row.length(); ++n) {
                // A row can span several bytes, and each has a write time of its own. Those with
                // none waiting give -1 and are left out of the latencies.
                const std::int64_t writtenUs = pending.listed(row.first + static_cast<std::int32_t>(n));
                if (writtenUs >= 0)
                    latenciesUs.push_back(listedUs - writtenUs);
            }
        }
        seenOrder = watch.changes().latest();
    }
    // Measured rather than taken from the seconds asked for, since a comparison begun just before
    // the end runs past it. Read before the join so that waiting for the writer does not count.
    const std::int64_t wallUs = steadyUs() - startUs;
    bRunning = false;
    // The thread uses the locals of main by reference, so it has to end before they go, and before
    // its count of writes is printed.
    writer.join();
    ::close(held);
    ::unlink(path.c_str());

    std::sort(latenciesUs.begin(), latenciesUs.end());
    // Needs the latencies sorted. It picks one of them without interpolating: of 1000, a share of
    // 0.5 takes index 500. The cap keeps a share of 1 on the last one, and an empty list gives 0.
    const auto at = [&](double share) {
        return latenciesUs.empty() ? 0.0
                                   : latenciesUs[std::min(latenciesUs.size() - 1,
                                                          static_cast<std::size_t>(share * static_cast<double>(latenciesUs.size())))]
                                         / 1000.0;
    };
    std::printf("16 MiB file, one random byte written a millisecond, %d s: %ld writes, %ld comparisons\n", seconds,
                writes.load(), scans);
    std::printf("comparisons' share of a core: %.2f %% (%.2f ms a comparison)\n",
                100.0 * static_cast<double>(scanCpuUs) / static_cast<double>(wallUs),
                scans ? static_cast<double>(scanCpuUs) / 1000.0 / static_cast<double>(scans) : 0.0);
    std::printf("write to listed: median %.1f ms, 99th percentile %.1f ms, largest %.1f ms (%zu writes listed)\n",
                at(0.5), at(0.99), latenciesUs.empty() ? 0.0 : static_cast<double>(latenciesUs.back()) / 1000.0,
                latenciesUs.size());
    return 0;
}
