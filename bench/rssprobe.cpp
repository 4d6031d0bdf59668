// Whole-process resident memory with one file open in the main window, after
// its first re-read. Prints the resident size in KiB and the size the window
// sees, so the caller can tell that the right file was held.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "mainwindow/frmMain.h"
#include "support/testkit.h"

namespace {

constexpr int kPastFirstReReadMs = 1200;

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long totalPages = 0;
    long residentPages = 0;
    if (!(statm >> totalPages >> residentPages))
        return -1;
    return residentPages * (::sysconf(_SC_PAGESIZE) / 1024);
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (argc != 2 || !folder.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());

    frmMain window{QString{}};
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return 1;
    testkit::dropFile(window, QString::fromLocal8Bit(argv[1]));
    QEventLoop loop;
    QTimer::singleShot(kPastFirstReReadMs, &loop, &QEventLoop::quit);
    loop.exec();
    // The size the status line shows: the file really is the one held.
    const QString status = testkit::lblStatus1(window)->text();
    const QString size = status.section(QStringLiteral("file size: "), 1).section(QLatin1Char(' '), 0, 0);
    std::printf("%ld %s\n", residentKiB(), qPrintable(size));
    return 0;
}
