// From another program's write to the cell showing it, with the real re-read
// timer (every second, or every INTERVAL ms as --interval sets it): the write
// lands at a random moment of the tick's period, and the event loop runs until
// the cell's text changes. Prints one latency in milliseconds a line.
// Usage: korvan_bench_latency [TRIALS [INTERVAL]]
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "benchfiles.h"
#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCells = 64;
constexpr int kGiveUpMs = 5000;

void idleFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Milliseconds until the re-read shows the value, or a negative number.
double waitUntilShown(CellBox &cell, const bench::Descriptor &other, std::int64_t offset, std::uint8_t value)
{
    QEventLoop loop;
    Clock::time_point shown{};
    const auto changed = QObject::connect(&cell, &QLineEdit::textChanged, &loop, [&] {
        shown = Clock::now();
        loop.quit();
    });
    QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
    other.writeByte(offset, value);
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
    const int trials = argc > 1 ? std::atoi(argv[1]) : 100;
    korvan::StartOptions options;
    if (argc > 2) {
        const auto interval = korvan::reReadIntervalFrom(argv[2]);
        if (!interval)
            return 1;
        options.reReadIntervalMs = *interval;
    }
    QTemporaryDir folder;
    if (!folder.isValid() || trials < 1)
        return 1;
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    const std::string path = folder.filePath(QStringLiteral("live.bin")).toStdString();
    bench::writeFixtureFile(path, 4096);

    frmMain window{QString{}, options};
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return 1;
    testkit::dropFile(window, QString::fromStdString(path));
    const bench::Descriptor other(path);
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> phase(0, options.reReadIntervalMs - 1);
    for (int trial = 0; trial < trials; ++trial) {
        const int cell = trial % kCells;
        idleFor(phase(random));
        const auto value = static_cast<std::uint8_t>(other.readByte(cell) + 1);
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
