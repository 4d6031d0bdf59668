#include "filewatch/filewatch.h"

#include <QSocketNotifier>

namespace korvan {

FileWatch::FileWatch(QObject *parent) : QObject(parent) {}

bool FileWatch::watchFile(int heldDescriptor)
{
    if (!inotify.watch(heldDescriptor))
        return false;
    // The instance is made at the first watch that can have one.
    if (!reports) {
        reports = new QSocketNotifier(inotify.reportDescriptor(), QSocketNotifier::Read, this);
        connect(reports, &QSocketNotifier::activated, this, &FileWatch::reportsReadable);
    }
    reports->setEnabled(false);
    return true;
}

void FileWatch::listen(bool bListen)
{
    // Before anything was watched there is no notifier, and nothing to hear.
    if (reports)
        reports->setEnabled(bListen);
}

bool FileWatch::takeReports()
{
    return inotify.takeReports();
}

bool FileWatch::takeNameReport()
{
    return inotify.takeNameReport();
}

void FileWatch::reportsReadable()
{
    if (inotify.takeReports())
        emit reported();
}

}
