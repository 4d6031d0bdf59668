#pragma once
// The held file, watched: reReadDue comes as soon as the kernel reports the
// file written or its attributes changed, at most once in ten milliseconds,
// and always once after the last change; the window answers it with
// readingPage and a re-read, or, when it cannot read the page yet, with
// reReadAllowed once it can. A file that cannot be watched gives no word at
// all, and the re-read timer alone shows its changes until a later try
// watches it.

#include <QObject>
#include <QElapsedTimer>

#include "filewatch/changeschedule.h"
#include "filewatch/inotifywatch.h"

class QSocketNotifier;
class QTimer;

namespace korvan {

class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject *parent = nullptr);

    // Watches the file that `heldDescriptor` holds (-1: none) instead of the
    // one watched before. What it holds may have changed since it was last
    // read, so a re-read comes due.
    void watchFile(int heldDescriptor);
    // Watches the held file when it is not watched yet: one that could not
    // be (the user's inotify instances were all taken) is tried again.
    void watchIfUnwatched(int heldDescriptor);
    // The page is read again now, for the changes reported so far.
    void readingPage();
    // A re-read that had to wait (a key, the pause after it) may run now.
    void reReadAllowed();
    // Whether the kernel reported, since the last call, what may have changed
    // the held file's name (moved, deleted, replaced by a save by rename).
    bool takeNameReport();

signals:
    void reReadDue();

private:
    void takeReports();
    void follow(const ChangeSchedule::Step &step);
    void askAgainSoon();
    std::int64_t nowMs() const;

    InotifyWatch inotify;
    QSocketNotifier *reports = nullptr;
    QTimer *wakeUp = nullptr;
    ChangeSchedule schedule;
    QElapsedTimer clock;
};

}
