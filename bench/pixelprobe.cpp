// From another program's change of a byte to the moment the pixels of the
// cell that shows it change on the X display: the real korvan, seen as a user
// sees it. Finds korvan's window by its process id (_NET_WM_PID), finds the
// cell by changing its byte once and comparing the window before and after,
// then reads that cell's pixels back (GetImage) every 2 ms.
//
//   korvan_bench_pixels PID FILE OFFSET write TRIALS
//       one write(2) a trial, 20 to 119 ms after the last: one latency in
//       milliseconds a line
//   korvan_bench_pixels PID FILE OFFSET map TRIALS
//       one store through a shared memory map a trial (no msync, no futimes:
//       no file watch sees it), at a random moment of a second
//   korvan_bench_pixels PID FILE OFFSET burst MILLISECONDS
//       one write(2) every millisecond for that long, then prints the writes
//       made, the milliseconds they took, korvan's CPU over them in percent of
//       a core (all its threads, /proc/PID/task/*/schedstat) and the
//       milliseconds from the last write until the cell shows its value
//   korvan_bench_pixels PID FILE OFFSET steady MILLISECONDS
//       one write(2) every 10 ms for that long, cycling through a few values
//       whose pixels it learnt first, and a reading of the cell every 20 ms,
//       halfway between two writes; then prints the readings, those that
//       showed the latest write, those that showed the one before, the
//       writes made, the milliseconds they took and korvan's CPU over them in
//       percent of a core
//
// OFFSET is the byte of the file that the cell shows; korvan shows the page
// from offset 0.
#include <dirent.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "benchfiles.h"

namespace {

using Clock = std::chrono::steady_clock;
using Image = std::vector<std::uint8_t>;

constexpr auto kPollEvery = std::chrono::milliseconds(2);
constexpr auto kSettledAfter = std::chrono::milliseconds(300);
constexpr auto kGiveUp = std::chrono::seconds(5);
constexpr auto kFindWindowFor = std::chrono::seconds(10);
constexpr int kQuietMs = 20;
constexpr int kQuietSpreadMs = 100;
constexpr int kSecondMs = 1000;
constexpr int kMargin = 2;
// A cell is 22 x 18 pixels; a change larger than this is not one cell's.
constexpr int kCellAtMostWidth = 64;
constexpr int kCellAtMostHeight = 48;
constexpr int kBytesPerPixel = 4;
constexpr int kSteadyEveryMs = 10;
constexpr int kSteadyValues = 4;

struct Area {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what);
}

class Screen {
public:
    Screen()
        : connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection) != 0)
            fail("cannot connect to the display");
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~Screen() { xcb_disconnect(connection); }
    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    // The largest viewable window whose _NET_WM_PID is pid, waiting for it to appear.
    xcb_window_t windowOf(std::uint32_t pid)
    {
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        const auto until = Clock::now() + kFindWindowFor;
        while (Clock::now() < until) {
            xcb_window_t best = XCB_NONE;
            int bestArea = 0;
            std::vector<xcb_window_t> pending{root};
            while (!pending.empty()) {
                const xcb_window_t window = pending.back();
                pending.pop_back();
                const std::vector<xcb_window_t> children = childrenOf(window);
                pending.insert(pending.end(), children.begin(), children.end());
                const int area = viewableArea(window);
                if (area > bestArea && pidOf(window, pidAtom) == pid) {
                    best = window;
                    bestArea = area;
                }
            }
            if (best != XCB_NONE)
                return best;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        fail("no viewable window of process " + std::to_string(pid));
    }

    Area wholeOf(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (reply == nullptr)
            fail("the window has gone");
        const Area whole{0, 0, reply->width, reply->height};
        std::free(reply);
        return whole;
    }

    // The area's pixels, 32 bits each, row by row.
    Image grab(xcb_window_t window, const Area &area)
    {
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(area.left),
                          static_cast<std::int16_t>(area.top), static_cast<std::uint16_t>(area.width),
                          static_cast<std::uint16_t>(area.height), ~0u),
            nullptr);
        if (reply == nullptr)
            fail("cannot read the window's pixels");
        const std::uint8_t *data = xcb_get_image_data(reply);
        Image image(data, data + xcb_get_image_data_length(reply));
        std::free(reply);
        if (image.size() != static_cast<std::size_t>(area.width) * area.height * kBytesPerPixel)
            fail("the window's pixels are not 32 bits each");
        return image;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        if (reply == nullptr)
            fail(std::string("no atom ") + name);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    std::vector<xcb_window_t> childrenOf(xcb_window_t window)
    {
        xcb_query_tree_reply_t *reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (reply == nullptr)
            return {};
        const xcb_window_t *children = xcb_query_tree_children(reply);
        std::vector<xcb_window_t> list(children, children + xcb_query_tree_children_length(reply));
        std::free(reply);
        return list;
    }

    int viewableArea(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable)
            return 0;
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        const int area = geometry != nullptr ? geometry->width * geometry->height : 0;
        std::free(geometry);
        return area;
    }

    std::optional<std::uint32_t> pidOf(xcb_window_t window, xcb_atom_t pidAtom)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<std::uint32_t> pid;
        if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    xcb_connection_t *connection;
    xcb_window_t root;
};

// Reads the area every 2 ms from `since` until `done` holds for what it shows;
// the milliseconds from `since` to the reading that showed it.
double watch(Screen &screen, xcb_window_t window, const Area &area, Clock::time_point since,
             const std::function<bool(const Image &)> &done)
{
    for (auto next = since; next < since + kGiveUp; next += kPollEvery) {
        std::this_thread::sleep_until(next);
        if (done(screen.grab(window, area)))
            return millisecondsBetween(since, Clock::now());
    }
    fail("the cell's pixels did not change within 5 s");
}

// Waits until the area shows the same for kSettledAfter; what it shows then.
Image settled(Screen &screen, xcb_window_t window, const Area &area)
{
    Image last = screen.grab(window, area);
    auto sameSince = Clock::now();
    for (const auto until = sameSince + kGiveUp; Clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Image now = screen.grab(window, area);
        if (now != last) {
            last = std::move(now);
            sameSince = Clock::now();
        } else if (Clock::now() - sameSince >= kSettledAfter) {
            return last;
        }
    }
    fail("the window kept changing for 5 s");
}

// The pixels that differ between two images of the same area, widened by a margin.
Area changedPart(const Image &before, const Image &after, const Area &whole)
{
    int left = whole.width;
    int top = whole.height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < whole.height; ++y)
        for (int x = 0; x < whole.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * whole.width + x) * kBytesPerPixel;
            if (std::memcmp(&before[at], &after[at], kBytesPerPixel) == 0)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    if (right < 0)
        fail("the window shows no change");
    left = std::max(0, left - kMargin);
    top = std::max(0, top - kMargin);
    right = std::min(whole.width - 1, right + kMargin);
    bottom = std::min(whole.height - 1, bottom + kMargin);
    return {left, top, right - left + 1, bottom - top + 1};
}

// Another program that changes one byte of the file.
struct Writer {
    std::function<std::uint8_t()> read;
    std::function<void(std::uint8_t)> write;
};

// The cell that shows the writer's byte, found by changing both its digits
// once; afterwards the cell shows `shownValue` as `shownImage`.
struct Cell {
    Area area;
    std::uint8_t shownValue = 0;
    Image shownImage;
};

Cell findCell(Screen &screen, xcb_window_t window, const Writer &writer)
{
    const Area whole = screen.wholeOf(window);
    const Image before = settled(screen, window, whole);
    const auto value = static_cast<std::uint8_t>(writer.read() ^ 0xFF);
    const auto since = Clock::now();
    writer.write(value);
    watch(screen, window, whole, since, [&](const Image &now) { return now != before; });
    const Area cell = changedPart(before, settled(screen, window, whole), whole);
    if (cell.width > kCellAtMostWidth || cell.height > kCellAtMostHeight)
        fail("the change covers " + std::to_string(cell.width) + " x " + std::to_string(cell.height)
             + " pixels at " + std::to_string(cell.left) + "," + std::to_string(cell.top) + ", more than one cell");
    std::fprintf(stderr, "korvan_bench_pixels: the cell is %d x %d pixels at %d,%d of window 0x%x\n", cell.width,
                 cell.height, cell.left, cell.top, window);
    return {cell, value, settled(screen, window, cell)};
}

// One trial a line: from the change of the byte to the cell's pixels changing.
void timeTrials(Screen &screen, xcb_window_t window, const Cell &cell, const Writer &writer, int trials,
                std::uniform_int_distribution<int> pause)
{
    std::mt19937 random(std::random_device{}());
    for (int trial = 0; trial < trials; ++trial) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        const Image before = screen.grab(window, cell.area);
        const auto value = static_cast<std::uint8_t>(writer.read() + 1);
        const auto since = Clock::now();
        writer.write(value);
        const double latency = watch(screen, window, cell.area, since, [&](const Image &now) { return now != before; });
        std::printf("%.3f\n", latency);
        std::fflush(stdout);
    }
}

std::uint64_t cpuNanoseconds(std::uint32_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *folder = ::opendir(tasks.c_str());
    if (folder == nullptr)
        fail("korvan has ended");
    std::uint64_t total = 0;
    while (const dirent *entry = ::readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        std::uint64_t onCpu = 0;
        if (schedstat >> onCpu)
            total += onCpu;
    }
    ::closedir(folder);
    return total;
}

// One write a millisecond, each value one below the next, ending on the value
// the cell shows already in `cell.shownImage`: when the cell looks like that
// again, it shows the last write.
void timeBurst(Screen &screen, xcb_window_t window, const Cell &cell, const bench::Descriptor &file,
               std::int64_t offset, std::uint32_t pid, int writes)
{
    const std::uint64_t cpuBefore = cpuNanoseconds(pid);
    const auto start = Clock::now();
    Clock::time_point last = start;
    for (int i = 0; i < writes; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
        last = Clock::now();
        file.writeByte(offset, static_cast<std::uint8_t>(cell.shownValue - (writes - 1 - i)));
    }
    const auto end = Clock::now();
    const std::uint64_t cpuAfter = cpuNanoseconds(pid);
    const double shown = watch(screen, window, cell.area, last, [&](const Image &now) { return now == cell.shownImage; });
    const double spanMs = millisecondsBetween(start, end);
    std::printf("%d %.1f %.4f %.3f\n", writes, spanMs, static_cast<double>(cpuAfter - cpuBefore) / 1e6 / spanMs * 100,
                shown);
}

// A writer every 10 ms, read on the screen halfway between two writes, every
// second gap: how often the cell shows the latest write.
void timeSteadyWriter(Screen &screen, xcb_window_t window, const Cell &cell, const Writer &writer, std::uint32_t pid,
                      int milliseconds)
{
    std::vector<std::uint8_t> values;
    std::vector<Image> images;
    for (int i = 1; i <= kSteadyValues; ++i) {
        values.push_back(static_cast<std::uint8_t>(cell.shownValue + i));
        writer.write(values.back());
        images.push_back(settled(screen, window, cell.area));
    }
    for (std::size_t i = 1; i < images.size(); ++i)
        if (images[i] == images[i - 1])
            fail("two values look the same in the cell");
    const int writes = milliseconds / kSteadyEveryMs;
    int readings = 0;
    int latest = 0;
    int oneBehind = 0;
    const std::uint64_t cpuBefore = cpuNanoseconds(pid);
    const auto start = Clock::now();
    for (int i = 0; i < writes; ++i) {
        const auto writeAt = start + std::chrono::milliseconds(i * kSteadyEveryMs);
        std::this_thread::sleep_until(writeAt);
        writer.write(values[static_cast<std::size_t>(i % kSteadyValues)]);
        if (i % 2 != 0)
            continue;
        std::this_thread::sleep_until(writeAt + std::chrono::milliseconds(kSteadyEveryMs / 2));
        const Image now = screen.grab(window, cell.area);
        ++readings;
        latest += now == images[static_cast<std::size_t>(i % kSteadyValues)] ? 1 : 0;
        oneBehind += now == images[static_cast<std::size_t>((i + kSteadyValues - 1) % kSteadyValues)] ? 1 : 0;
    }
    const auto end = Clock::now();
    const std::uint64_t cpuAfter = cpuNanoseconds(pid);
    const double spanMs = millisecondsBetween(start, end);
    std::printf("%d %d %d %d %.1f %.4f\n", readings, latest, oneBehind, writes, spanMs,
                static_cast<double>(cpuAfter - cpuBefore) / 1e6 / spanMs * 100);
}

int run(int argc, char **argv)
{
    if (argc != 6)
        fail("usage: korvan_bench_pixels PID FILE OFFSET write|map|burst|steady COUNT");
    const auto pid = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const std::string path = argv[2];
    const std::int64_t offset = std::strtoll(argv[3], nullptr, 10);
    const std::string mode = argv[4];
    const int count = std::atoi(argv[5]);
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || offset < 0 || offset >= status.st_size || count < 1)
        fail("no byte " + std::to_string(offset) + " in " + path);

    const bench::Descriptor file(path);
    const bench::SharedMap map(path, static_cast<std::size_t>(status.st_size));
    const auto at = static_cast<std::size_t>(offset);
    const Writer throughWrite{[&] { return file.readByte(offset); },
                              [&](std::uint8_t value) { file.writeByte(offset, value); }};
    const Writer throughMap{[&] { return map.loadByte(at); }, [&](std::uint8_t value) { map.storeByte(at, value); }};

    Screen screen;
    const xcb_window_t window = screen.windowOf(pid);
    if (mode == "write") {
        const Cell cell = findCell(screen, window, throughWrite);
        timeTrials(screen, window, cell, throughWrite, count,
                   std::uniform_int_distribution<int>(kQuietMs, kQuietMs + kQuietSpreadMs - 1));
    } else if (mode == "map") {
        const Cell cell = findCell(screen, window, throughMap);
        timeTrials(screen, window, cell, throughMap, count, std::uniform_int_distribution<int>(0, kSecondMs - 1));
    } else if (mode == "burst") {
        const Cell cell = findCell(screen, window, throughWrite);
        timeBurst(screen, window, cell, file, offset, pid, count);
    } else if (mode == "steady") {
        const Cell cell = findCell(screen, window, throughWrite);
        timeSteadyWriter(screen, window, cell, throughWrite, pid, count);
    } else {
        fail("unknown mode " + mode);
    }
    return 0;
}

}

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "korvan_bench_pixels: %s\n", error.what());
        return 1;
    }
}
