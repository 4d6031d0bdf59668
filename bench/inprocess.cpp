// In-process figures of the real main window on the offscreen platform, each
// beside its floor: the bare system calls that the same work needs at least.
// Only the work itself is timed: the paint that the event loop does after a
// re-read is left out. A typed key is measured on the real window instead
// (bench/run, figure 3), against a bare window that does a key's least.
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "benchfiles.h"
#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCells = 64;
constexpr std::int64_t kPageFileSize = 4096;
constexpr std::int64_t kSmallFileSize = 1024;
// The shift is done in 64 bits because the result, 4,294,967,296, is one more than 32 bits can
// hold.
constexpr std::int64_t kHugeFileSize = std::int64_t{4} << 30;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Two upper-case digits with a leading zero, so 10 becomes "0A"; the cells' texts are compared
// with this exactly.
QString hexOf(std::uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// One shown, active window and the files it opens, shared by all benchmarks.
struct Fixture {
    // Declared before the window, so it is destroyed after it: the window is gone by the time the
    // folder and its files are removed.
    QTemporaryDir folder;
    std::string pagePath;
    std::string smallPath;
    std::string hugePath;
    std::unique_ptr<frmMain> window;

    bool start()
    {
        if (!folder.isValid())
            return false;
        // Both variables are set before the window is built, so that settings looked up through
        // them come from the temporary folder and not from the user's own.
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
        pagePath = folder.filePath(QStringLiteral("page.bin")).toStdString();
        smallPath = folder.filePath(QStringLiteral("small.bin")).toStdString();
        hugePath = folder.filePath(QStringLiteral("huge.bin")).toStdString();
        bench::writeFixtureFile(pagePath, kPageFileSize);
        bench::writeFixtureFile(smallPath, kSmallFileSize);
        // Only the first 1024 bytes are written, which covers the 64 that showsFixture compares.
        bench::writeSparseFile(hugePath, kSmallFileSize, kHugeFileSize);

        // The benchmarks tick the re-read themselves.
        window = std::make_unique<frmMain>(QString{}, testkit::withoutReRead());
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    void open(const std::string &path)
    {
        testkit::dropFile(*window, QString::fromStdString(path));
        // Works off the events that opening has queued, so they do not spill into a benchmark's
        // first iteration.
        QCoreApplication::processEvents();
    }

    // Holds only while the window shows a file from offset 0 and its first 64 bytes are the
    // fixture's.
    bool showsFixture() const
    {
        for (int i = 0; i < kCells; ++i)
            if (testkit::txtByte(*window)[i]->text() != hexOf(bench::fixtureByte(i)))
                return false;
        return true;
    }
};

// Benchmark functions receive nothing but their state, so they reach the window through this
// pointer. main sets it before the run and clears it afterwards.
Fixture *fixture = nullptr;

void BM_ReReadUnchanged(benchmark::State &state)
{
    fixture->open(fixture->pagePath);
    for (auto _ : state) {
        const auto start = Clock::now();
        testkit::tickReRead(*fixture->window);
        state.SetIterationTime(secondsSince(start));
        // Left out of the time, yet run in each iteration so that the events of one re-read are
        // not still queued at the next.
        QCoreApplication::processEvents();
    }
    if (!fixture->showsFixture())
        state.SkipWithError("the page does not show the file");
}

void BM_ReReadAllChanged(benchmark::State &state)
{
    fixture->open(fixture->pagePath);
    const bench::Descriptor other(fixture->pagePath);
    std::uint8_t page[kCells];
    std::uint8_t shift = 0;
    for (auto _ : state) {
        // Every byte moves on by one from the iteration before, so all 64 cells have to change
        // each time: a byte of 0x10 becomes 0x11, then 0x12. When the shift wraps to 0 after 255,
        // this still holds.
        ++shift;
        for (int i = 0; i < kCells; ++i)
            page[i] = static_cast<std::uint8_t>(bench::fixtureByte(i) + shift);
        other.writeBytes(0, page, kCells);
        const auto start = Clock::now();
        testkit::tickReRead(*fixture->window);
        state.SetIterationTime(secondsSince(start));
        QCoreApplication::processEvents();
    }
    // Compares with what the last iteration wrote, so it must come before page is overwritten
    // below.
    bool shown = true;
    const std::vector<CellBox *> cells = testkit::txtByte(*fixture->window);
    for (int i = 0; i < kCells; ++i)
        shown = shown && cells[i]->text() == hexOf(page[i]);
    // Puts the fixture bytes back, because BM_ReReadUnchanged checks the same file against them,
    // and a benchmark function may be called more than once.
    for (int i = 0; i < kCells; ++i)
        page[i] = bench::fixtureByte(i);
    other.writeBytes(0, page, kCells);
    if (!shown)
        state.SkipWithError("the re-read did not show the changed bytes");
}

// The floor for both re-read benchmarks: one system call a byte, with no window involved.
void BM_Floor_64Preads(benchmark::State &state)
{
    const bench::Descriptor file(fixture->pagePath);
    unsigned sum = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kCells; ++i)
            sum += file.readByte(i);
        state.SetIterationTime(secondsSince(start));
    }
    // Keeps the sum in use, so that the compiler cannot treat the values read as unneeded.
    benchmark::DoNotOptimize(sum);
}

// From the call to the first page painted, for each of the two files in turn,
// so that both see the same load on the machine.
double openToFirstPaint(const QString &path)
{
    const auto start = Clock::now();
    testkit::dropFile(*fixture->window, path);
    // The paint is only queued by the time the drop returns; handling the events here brings it
    // inside the measured time.
    QCoreApplication::processEvents();
    return secondsSince(start);
}

// Both files start with the same bytes, so the cells alone cannot tell them apart; the size in the
// status label shows which one is open.
bool showsOpened(std::int64_t size)
{
    return fixture->showsFixture() && testkit::lblStatus1(*fixture->window)->text().contains(QString::number(size));
}

void BM_Open4GiBAnd1KiB(benchmark::State &state)
{
    const QString huge = QString::fromStdString(fixture->hugePath);
    const QString small = QString::fromStdString(fixture->smallPath);
    double hugeSeconds = 0;
    double smallSeconds = 0;
    bool hugeFirst = false;
    bool shown = true;
    for (auto _ : state) {
        // Swaps the order each time: huge then small, next small then huge. Neither file is thus
        // always the one opened second.
        hugeFirst = !hugeFirst;
        double hugeTime = 0;
        double smallTime = 0;
        if (hugeFirst) {
            hugeTime = openToFirstPaint(huge);
            shown = shown && showsOpened(kHugeFileSize);
        }
        smallTime = openToFirstPaint(small);
        shown = shown && showsOpened(kSmallFileSize);
        if (!hugeFirst) {
            hugeTime = openToFirstPaint(huge);
            shown = shown && showsOpened(kHugeFileSize);
        }
        hugeSeconds += hugeTime;
        smallSeconds += smallTime;
        // Adds up the two openings only, so the checks between them are not timed.
        state.SetIterationTime(hugeTime + smallTime);
    }
    using benchmark::Counter;
    // The counter holds the sum over the run and the library divides it by the iterations: 0.002 s
    // over 10 iterations is reported as 200.
    state.counters["huge_us"] = Counter(hugeSeconds * 1e6, Counter::kAvgIterations);
    state.counters["small_us"] = Counter(smallSeconds * 1e6, Counter::kAvgIterations);
    if (!shown)
        state.SkipWithError("an opened page does not show its file");
}

}

// With manual time the library goes by what SetIterationTime is given, so each loop has to call it
// in every iteration.
BENCHMARK(BM_ReReadUnchanged)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReReadAllChanged)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor_64Preads)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open4GiBAnd1KiB)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Has to precede the QApplication, which chooses its platform when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    // Declared after the application, so its window is destroyed first; a widget must not outlive
    // the QApplication.
    Fixture shared;
    if (!shared.start()) {
        std::fputs("korvan_bench_inprocess: the window did not become active\n", stderr);
        return 1;
    }
    fixture = &shared;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    return 0;
}
