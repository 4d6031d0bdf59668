// A key's press-to-disk time in process, typed at 5 ms a key into the real
// main window (offscreen) on a 2 GiB file: first with no search, then while
// the find box's search of the whole file runs (started again with F3 each
// time it ends). The time is from the key's press being sent to the cell
// until its handler has written the byte (one pwrite, inside the handler).
// Prints the median and the 99th percentile of each, in microseconds, and
// how many keys of the second run came while a search ran.
//   korvan_bench_typingsearch FILE [KEYS]
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "support/testkit.h"

namespace {

using Clock = std::chrono::steady_clock;

void idleFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

bool searching(const frmMain &window)
{
    return testkit::lblStatus1(window)->text().startsWith(QLatin1String("Searching"));
}

struct Run {
    std::vector<double> micros;
    int duringSearch = 0;
};

// Keys 1 and 2 in turn (bytes 12), one every 5 ms; with `search`, F3 again
// whenever the search has ended.
Run type(frmMain &window, int keys, bool search)
{
    Run run;
    bool started = false;
    for (int key = 0; key < keys; ++key) {
        auto *cell = qobject_cast<CellBox *>(QApplication::focusWidget());
        if (cell == nullptr)
            break;
        if (search && (!started || !searching(window))) {
            QTest::keyClick(cell, Qt::Key_F3);
            started = true;
        }
        const bool during = searching(window);
        const Qt::Key digit = key % 2 == 0 ? Qt::Key_1 : Qt::Key_2;
        const auto pressed = Clock::now();
        QTest::keyClick(cell, digit);
        run.micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - pressed).count());
        run.duringSearch += during ? 1 : 0;
        idleFor(5);
    }
    return run;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvan_bench_typingsearch FILE [KEYS]\n");
        return 2;
    }
    const int keys = argc > 2 ? std::atoi(argv[2]) : 400;
    const auto window = testkit::showOnCommandLineFile(QString::fromLocal8Bit(argv[1]), 0);
    if (!window)
        return 1;
    // The bytes asked for are not in the file: each search reads all 2 GiB.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("DE AD BE EF"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    const Run alone = type(*window, keys, false);
    const Run withSearch = type(*window, keys, true);
    std::printf("keys %zu and %zu, %d of them during a search\n", alone.micros.size(), withSearch.micros.size(),
                withSearch.duringSearch);
    std::printf("no search       median %7.1f us   p99 %7.1f us\n", percentile(alone.micros, 0.5),
                percentile(alone.micros, 0.99));
    std::printf("during search   median %7.1f us   p99 %7.1f us\n", percentile(withSearch.micros, 0.5),
                percentile(withSearch.micros, 0.99));
    return 0;
}
