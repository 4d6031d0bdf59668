#include "pagereading/readingrules.h"

#include <algorithm>
#include <utility>

namespace korvan {

namespace {

// Asked from inside the window's own handlers: the re-read comes from the
// event loop, never nested in them.
constexpr std::int64_t kSoonMs = 0;

}

ReadingRules::ReadingRules(std::optional<std::int64_t> fadeAfterMs)
{
    if (fadeAfterMs)
        fade.emplace(*fadeAfterMs);
}

ReadingRules::Orders ReadingRules::fileOpened()
{
    Orders orders;
    orders.tick = Clock::Start;
    return orders;
}

ReadingRules::Orders ReadingRules::fileWatched(std::int64_t nowMs)
{
    schedule.fileChanged(nowMs);
    Orders orders;
    orders.listen = false;
    orders.wakeInMs = kSoonMs;
    return orders;
}

ReadingRules::Orders ReadingRules::reported(std::int64_t nowMs)
{
    return follow(schedule.fileChanged(nowMs), nowMs);
}

ReadingRules::Orders ReadingRules::woken(std::int64_t nowMs, bool reportsWaiting)
{
    return follow(schedule.woken(nowMs, reportsWaiting), nowMs);
}

void ReadingRules::keyStarted()
{
    bKeyBusy = true;
}

ReadingRules::Orders ReadingRules::cellChanged()
{
    bPaused = true;
    Orders orders;
    orders.tick = Clock::Stop;
    orders.pause = Clock::Start;
    return orders;
}

ReadingRules::Orders ReadingRules::keyDone()
{
    bKeyBusy = false;
    // Nothing reported may show before the pause is over, and its end wakes
    // the schedule: a wake-up at every key typed would only look at the
    // kernel's reports of the key's own write.
    if (bPaused)
        return {};
    Orders orders;
    orders.wakeInMs = kSoonMs;
    return orders;
}

ReadingRules::Orders ReadingRules::pauseOver()
{
    bPaused = false;
    Orders orders;
    orders.tick = Clock::Start;
    orders.pause = Clock::Stop;
    orders.wakeInMs = kSoonMs;
    return orders;
}

ReadingRules::FadeOrders ReadingRules::redCellsShown(const std::vector<std::int16_t> &cells, std::int64_t nowMs)
{
    if (!fade)
        return {};
    fade->noteChanged(cells, nowMs);
    return fadeNext({}, nowMs);
}

ReadingRules::FadeOrders ReadingRules::fadeWoken(std::int64_t nowMs)
{
    if (!fade)
        return {};
    // A wake-up that comes early fades nothing and waits again.
    return fadeNext(fade->takeDue(nowMs), nowMs);
}

ReadingRules::Orders ReadingRules::follow(const ChangeSchedule::Step &step, std::int64_t nowMs)
{
    Orders orders;
    orders.listen = step.bListen;
    orders.wakeInMs = step.wakeInMs;
    // A change that may not show yet waits for keyDone or pauseOver, which
    // wake the schedule again.
    if (!step.bReReadNow || !mayReadNow())
        return orders;
    const ChangeSchedule::Step reading = schedule.readingPage(nowMs);
    orders.listen = reading.bListen;
    orders.wakeInMs = reading.wakeInMs;
    orders.bReadNow = true;
    return orders;
}

ReadingRules::FadeOrders ReadingRules::fadeNext(std::vector<std::int16_t> cells, std::int64_t nowMs) const
{
    FadeOrders orders{std::move(cells), std::nullopt};
    if (const auto due = fade->nextDueMs())
        orders.wakeInMs = std::max<std::int64_t>(0, *due - nowMs);
    return orders;
}

bool ReadingRules::mayReadNow() const
{
    return !bKeyBusy && !bPaused;
}

}
