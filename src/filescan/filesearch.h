#pragma once
// A scan of the held file on a thread of its own, so that the window goes on
// taking keys meanwhile; its progress and its result come back to the
// window's thread as queued calls. The thread runs at the lowest priority:
// the window, and whatever types into the file, go first.

#include <QObject>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "filescan/scanner.h"

namespace korvan::filescan {

class FileSearch : public QObject
{
public:
    using Finished = std::function<void(const ScanResult &result, Direction direction)>;
    using Progressed = std::function<void(int percent)>;

    FileSearch(Progressed progressed, Finished finished, QObject *parent = nullptr);
    ~FileSearch() override;

    // Stops a search under way (its result is never told), then scans the
    // file behind `descriptor` through a duplicate of it. Never waits for
    // the stopped one: it ends on its own at its next chunk.
    void start(int descriptor, const ScanRequest &request);
    // The search under way ends at its next chunk; nothing of it is told
    // from now on, not even a match it found meanwhile.
    void stop();

private:
    struct Run {
        std::thread worker;
        std::shared_ptr<std::atomic<bool>> stopAsked;
    };

    void tellProgress(unsigned generation, int percent);
    void tellResult(unsigned generation, const ScanResult &result, Direction direction);

    Progressed progressed;
    Finished finished;
    // Each search's thread until its result has come (the last thing it does),
    // by generation; the last is the one whose news are shown.
    std::map<unsigned, Run> runs;
    unsigned iGeneration = 0;
    bool bRunning = false;
};

}
