#pragma once
// The kernel's word that one held file was written, had its attributes
// changed (times touched after stores through a shared map, its link to the
// name gone in a save by rename or a delete), or was moved: inotify, read
// without waiting. The file is named by its descriptor, so the watch is on
// the very file held, whatever its name stands for by then.

namespace korvan {

class InotifyWatch {
public:
    InotifyWatch() = default;
    ~InotifyWatch();
    InotifyWatch(const InotifyWatch &) = delete;
    InotifyWatch &operator=(const InotifyWatch &) = delete;

    // Watches the file that `heldDescriptor` holds instead of the one watched
    // before; -1 watches none. False when it cannot be watched (no inotify
    // instance left to the user, the watch limit, a file system without
    // notification); then nothing is watched.
    bool watch(int heldDescriptor);
    // Whether the last watch() watches a file.
    bool isWatching() const { return watched >= 0; }
    // The descriptor that is readable when reports wait; -1 before a watch
    // could be made.
    int reportDescriptor() const { return instance; }
    // Reads every waiting report; true when one of them is about the watched
    // file, or when the kernel dropped reports.
    bool takeReports();
    // Whether a report taken since the last call may mean that the file's
    // name changed: it was moved, or its links changed (a delete, a save by
    // rename over it), or reports were dropped.
    bool takeNameReport();

private:
    bool hasInstance();

    int instance = -1;
    int watched = -1;
    bool bNameReported = false;
};

}
