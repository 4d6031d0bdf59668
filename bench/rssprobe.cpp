// Whole-process resident memory with one file open in the main window, after
// its first re-read. Prints the resident size in KiB and the size the window
// sees, so the caller can tell that the right file was held.
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "mainwindow/frmMain.h"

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
    window.openFile(QString::fromLocal8Bit(argv[1]), true);
    QEventLoop loop;
    QTimer::singleShot(kPastFirstReReadMs, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("%ld %lld\n", residentKiB(), static_cast<long long>(window.file.get_IO_file_size()));
    return 0;
}
