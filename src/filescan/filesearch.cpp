#include "filescan/filesearch.h"

#include <QMetaObject>
#include <pthread.h>
#include <sched.h>

#include "bytefile/positionedreader.h"

namespace korvan::filescan {

namespace {

void yieldToEveryOtherThread()
{
    sched_param lowest{};
    lowest.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
}

}

FileSearch::FileSearch(Progressed progressed, Finished finished, QObject *parent)
    : QObject(parent), progressed(std::move(progressed)), finished(std::move(finished))
{
}

FileSearch::~FileSearch()
{
    // Their queued news die with this object.
    for (auto &[generation, run] : runs)
        run.stopAsked->store(true);
    for (auto &[generation, run] : runs)
        run.worker.join();
}

void FileSearch::start(int descriptor, const ScanRequest &request)
{
    stop();
    const unsigned generation = iGeneration;
    bRunning = true;
    auto stopAsked = std::make_shared<std::atomic<bool>>(false);
    auto reader = std::make_shared<DescriptorReader>(descriptor);
    std::thread worker([this, reader, request, generation, stopAsked] {
        yieldToEveryOtherThread();
        const ScanResult result = scan(*reader, request, *stopAsked, [this, generation](int percent) {
            QMetaObject::invokeMethod(this, [this, generation, percent] { tellProgress(generation, percent); },
                                      Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this, [this, generation, result, direction = request.direction] { tellResult(generation, result, direction); },
            Qt::QueuedConnection);
    });
    runs.emplace(generation, Run{std::move(worker), std::move(stopAsked)});
}

void FileSearch::stop()
{
    const auto current = runs.find(iGeneration);
    if (current != runs.end())
        current->second.stopAsked->store(true);
    bRunning = false;
    ++iGeneration;
}

void FileSearch::tellProgress(unsigned generation, int percent)
{
    if (generation == iGeneration && bRunning)
        progressed(percent);
}

void FileSearch::tellResult(unsigned generation, const ScanResult &result, Direction direction)
{
    const auto run = runs.find(generation);
    if (run != runs.end()) {
        run->second.worker.join();
        runs.erase(run);
    }
    if (generation != iGeneration)
        return;
    bRunning = false;
    finished(result, direction);
}

}
