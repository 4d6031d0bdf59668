#pragma once
// The held file, watched: reported comes when the kernel reports the file
// written or its attributes changed, while the watch listens. When the page
// is read for the reports is pagereading's to say. A file that cannot be
// watched gives no word at all.

#include <QObject>

#include "filewatch/inotifywatch.h"

class QSocketNotifier;

namespace korvan {

class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject *parent = nullptr);

    // Watches the file that `heldDescriptor` holds (-1: none) instead of the
    // one watched before, not listening yet; false when nothing is watched.
    bool watchFile(int heldDescriptor);
    bool isWatching() const { return inotify.isWatching(); }
    // Whether reports wake the watch; those that come meanwhile are kept by
    // the kernel until takeReports.
    void listen(bool bListen);
    // Reads every waiting report; true when one was about the held file.
    bool takeReports();
    // Whether the kernel reported, since the last call, what may have changed
    // the held file's name (moved, deleted, replaced by a save by rename).
    bool takeNameReport();

signals:
    void reported();

private:
    void reportsReadable();

    InotifyWatch inotify;
    QSocketNotifier *reports = nullptr;
};

}
