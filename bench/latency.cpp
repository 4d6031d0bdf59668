// From another program's change of a byte to the cell showing it, in process,
// with the real re-read timer (every second, or every INTERVAL ms as
// --interval sets it) and the real file watch. The event loop runs until the
// cell's text changes. Prints one latency in milliseconds a line.
// Usage: korvan_bench_latency WRITER TRIALS [INTERVAL]
//   write  a write(2) through a second descriptor, which the file watch sees;
//          it comes 20 to 119 ms after the last, past the watch's spacing
//   map    a store through a shared memory map, which no watch sees (no msync,
//          no futimes): it lands at a random moment of the timer's period
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "benchfiles.h"
#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCells = 64;
constexpr int kFileSize = 4096;
constexpr int kGiveUpMs = 5000;
constexpr int kQuietMs = 20;
constexpr int kQuietSpreadMs = 100;

// Another program that changes the bytes of the file.
struct OtherProgram {
    std::function<std::uint8_t(int)> read;
    std::function<void(int, std::uint8_t)> write;
};

void idleFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds until the re-read shows the value, or a negative number.
double waitUntilShown(CellBox &cell, const OtherProgram &other, int offset, std::uint8_t value)
{
    QEventLoop loop;
    Clock::time_point shown{};
    const auto changed = QObject::connect(&cell, &QLineEdit::textChanged, &loop, [&] {
        shown = Clock::now();
        loop.quit();
    });
    QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
    other.write(offset, value);
    const auto written = Clock::now();
    loop.exec();
    QObject::disconnect(changed);
    const bool right = cell.text() == QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    if (shown == Clock::time_point{} || !right)
        return -1;
    return std::chrono::duration<double, std::milli>(shown - written).count();
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool throughMap = argc > 1 && std::strcmp(argv[1], "map") == 0;
    if (argc < 3 || argc > 4 || (!throughMap && std::strcmp(argv[1], "write") != 0)) {
        std::fputs("usage: korvan_bench_latency write|map TRIALS [INTERVAL]\n", stderr);
        return 2;
    }
    const int trials = std::atoi(argv[2]);
    korvan::StartOptions options;
    if (argc > 3) {
        const auto interval = korvan::reReadIntervalFrom(argv[3]);
        if (!interval)
            return 2;
        options.reReadIntervalMs = *interval;
    }
    QTemporaryDir folder;
    if (!folder.isValid() || trials < 1)
        return 1;
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    const std::string path = folder.filePath(QStringLiteral("live.bin")).toStdString();
    bench::writeFixtureFile(path, kFileSize);

    frmMain window{QString{}, options};
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return 1;
    testkit::dropFile(window, QString::fromStdString(path));
    const bench::Descriptor descriptor(path);
    const bench::SharedMap map(path, kFileSize);
    const OtherProgram other = throughMap
        ? OtherProgram{[&](int offset) { return map.loadByte(offset); },
                       [&](int offset, std::uint8_t value) { map.storeByte(offset, value); }}
        : OtherProgram{[&](int offset) { return descriptor.readByte(offset); },
                       [&](int offset, std::uint8_t value) { descriptor.writeByte(offset, value); }};
    std::uniform_int_distribution<int> pause = throughMap
        ? std::uniform_int_distribution<int>(0, options.reReadIntervalMs - 1)
        : std::uniform_int_distribution<int>(kQuietMs, kQuietMs + kQuietSpreadMs - 1);
    std::mt19937 random(std::random_device{}());
    for (int trial = 0; trial < trials; ++trial) {
        const int cell = trial % kCells;
        idleFor(pause(random));
        const auto value = static_cast<std::uint8_t>(other.read(cell) + 1);
        const double latency = waitUntilShown(*testkit::txtByte(window)[cell], other, cell, value);
        if (latency < 0) {
            std::fprintf(stderr, "korvan_bench_latency: trial %d never showed the write\n", trial);
            return 1;
        }
        std::printf("%.3f\n", latency);
        std::fflush(stdout);
    }
    return 0;
}
