#include "filewatch/filewatch.h"

#include <QSocketNotifier>
#include <QTimer>

namespace korvan {

FileWatch::FileWatch(QObject *parent) : QObject(parent), wakeUp(new QTimer(this))
{
    clock.start();
    wakeUp->setSingleShot(true);
    wakeUp->setTimerType(Qt::PreciseTimer);
    connect(wakeUp, &QTimer::timeout, this, [this] { follow(schedule.woken(nowMs(), inotify.takeReports())); });
}

void FileWatch::watchFile(int heldDescriptor)
{
    if (!inotify.watch(heldDescriptor))
        return;
    // The instance is made at the first watch that can have one.
    if (!reports) {
        reports = new QSocketNotifier(inotify.reportDescriptor(), QSocketNotifier::Read, this);
        connect(reports, &QSocketNotifier::activated, this, &FileWatch::takeReports);
    }
    reports->setEnabled(false);
    schedule.fileChanged(nowMs());
    askAgainSoon();
}

void FileWatch::watchIfUnwatched(int heldDescriptor)
{
    if (heldDescriptor >= 0 && !inotify.isWatching())
        watchFile(heldDescriptor);
}

void FileWatch::readingPage()
{
    // The re-read that follows shows every write reported so far; a write
    // made while it reads is reported anew.
    inotify.takeReports();
    follow(schedule.readingPage(nowMs()));
}

void FileWatch::reReadAllowed()
{
    askAgainSoon();
}

bool FileWatch::takeNameReport()
{
    return inotify.takeNameReport();
}

void FileWatch::askAgainSoon()
{
    // Called from inside the window's own handlers: the re-read comes from
    // the event loop, never nested in them.
    wakeUp->start(0);
}

void FileWatch::takeReports()
{
    if (inotify.takeReports())
        follow(schedule.fileChanged(nowMs()));
}

void FileWatch::follow(const ChangeSchedule::Step &step)
{
    // Before anything was watched there is no notifier; nothing is due then.
    if (reports)
        reports->setEnabled(step.bListen);
    if (step.wakeInMs)
        wakeUp->start(static_cast<int>(*step.wakeInMs));
    if (step.bReReadNow)
        emit reReadDue();
}

std::int64_t FileWatch::nowMs() const
{
    return clock.elapsed();
}

}
