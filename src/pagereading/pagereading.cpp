/*
 * Turns the orders that ReadingRules and MoveWait return into timer starts and stops, FileWatch
 * calls and the signals readNow and fadeNow. An event from the window, a timer or the file watch
 * goes to one of these rules objects, and what it answers is carried out by follow, followFade or
 * followMove. The periodic tick is the exception: it emits readNow itself. The times handed to the
 * rules come from one clock, started in the constructor, so they can be compared with each other.
 */
#include "pagereading/pagereading.h"

#include <QTimer>

#include <algorithm>
#include <limits>

#include "filewatch/filewatch.h"

namespace korvan {

namespace {

using Clock = ReadingRules::Clock;

std::optional<std::int64_t> fadeAfterMs(std::optional<int> fadeSeconds)
{
    if (!fadeSeconds)
        return std::nullopt;
    // Widened before the multiplication: 2147484 seconds times 1000 would already pass the range
    // of int.
    return std::int64_t{*fadeSeconds} * 1000;
}

// QTimer takes an int, so a longer wait is cut to about 24 days. For the fade that only means an
// early wake-up, after which the rules ask for the rest of the wait.
int timerMs(std::int64_t ms)
{
    return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

// Leave matches neither branch, so a running timer keeps the time it has left, while Start on a
// running timer begins its interval anew.
void apply(QTimer *timer, Clock clock)
{
    if (clock == Clock::Start)
        timer->start();
    else if (clock == Clock::Stop)
        timer->stop();
}

}

PageReading::PageReading(int tickMs, std::optional<int> fadeSeconds, QObject *parent)
    : QObject(parent),
      rules(fadeAfterMs(fadeSeconds)),
      timerReReadFile(new QTimer(this)),
      timerEnableReReadTimer(new QTimer(this)),
      watchWakeUp(new QTimer(this)),
      moveRetry(new QTimer(this)),
      fileWatch(new FileWatch(this))
{
    // Started before any handler can call nowMs, as the elapsed time of a clock never started is
    // undefined.
    clock.start();
    timerReReadFile->setObjectName(QStringLiteral("timerReReadFile"));
    timerReReadFile->setInterval(tickMs);
    connect(timerReReadFile, &QTimer::timeout, this, &PageReading::tick);
    timerEnableReReadTimer->setObjectName(QStringLiteral("timerEnableReReadTimer"));
    timerEnableReReadTimer->setInterval(timerMs(ReadingRules::kPauseAfterKeyMs));
    // The timer repeats by itself; the Stop among pauseOver's orders is what limits it to one
    // timeout for each pause.
    connect(timerEnableReReadTimer, &QTimer::timeout, this, [this] { follow(rules.pauseOver()); });
    watchWakeUp->setSingleShot(true);
    watchWakeUp->setTimerType(Qt::PreciseTimer);
    connect(watchWakeUp, &QTimer::timeout, this,
            [this] { follow(rules.woken(nowMs(), fileWatch->takeReports())); });
    connect(fileWatch, &FileWatch::reported, this, [this] { follow(rules.reported(nowMs())); });
    moveRetry->setSingleShot(true);
    moveRetry->setInterval(timerMs(MoveWait::kRetryMs));
    connect(moveRetry, &QTimer::timeout, this, [this] { followMove(moveWait.woken(mayMove())); });
    if (fadeSeconds) {
        timerFadeRed = new QTimer(this);
        timerFadeRed->setObjectName(QStringLiteral("timerFadeRed"));
        timerFadeRed->setSingleShot(true);
        connect(timerFadeRed, &QTimer::timeout, this, [this] { followFade(rules.fadeWoken(nowMs())); });
    }
}

void PageReading::fileOpened(int held)
{
    follow(rules.fileOpened());
    watch(held);
}

void PageReading::fileReplaced(int held)
{
    // The tick is left as it is, so a pause that has stopped it runs on.
    watch(held);
}

void PageReading::fileClosed()
{
    watch(-1);
}

void PageReading::keyStarted()
{
    rules.keyStarted();
}

void PageReading::cellChanged()
{
    follow(rules.cellChanged());
}

void PageReading::keyDone()
{
    follow(rules.keyDone());
}

void PageReading::redCellsShown(const std::vector<std::int16_t> &cells)
{
    followFade(rules.redCellsShown(cells, nowMs()));
}

void PageReading::moveAsked(std::int32_t offset, std::function<bool()> mayMoveAsked,
                            std::function<void(std::int32_t)> moveNowAsked)
{
    // Both are stored before the rules are asked: followMove may call moveNow at once, and the
    // retry timer asks mayMove again later.
    mayMove = std::move(mayMoveAsked);
    moveNow = std::move(moveNowAsked);
    followMove(moveWait.asked(offset, mayMove()));
}

void PageReading::moveWithdrawn()
{
    followMove(moveWait.withdrawn());
}

void PageReading::tick()
{
    // A file that could not be watched is tried again at each tick: a failed
    // try costs one system call.
    if (heldDescriptor >= 0 && !fileWatch->isWatching())
        watch(heldDescriptor);
    emit readNow(true);
}

void PageReading::watch(int held)
{
    // Kept even when the watch fails, since tick uses it to try again.
    heldDescriptor = held;
    if (fileWatch->watchFile(held))
        follow(rules.fileWatched(nowMs()));
}

void PageReading::follow(const ReadingRules::Orders &orders)
{
    // The timers and the watch are set before readNow goes out, so orders that arise while the
    // page is read come later and are not overwritten by these.
    apply(timerReReadFile, orders.tick);
    apply(timerEnableReReadTimer, orders.pause);
    if (orders.listen)
        fileWatch->listen(*orders.listen);
    // Starting the single-shot timer replaces the wake-up set before; without a new time the
    // earlier one stands.
    if (orders.wakeInMs)
        watchWakeUp->start(timerMs(*orders.wakeInMs));
    if (!orders.bReadNow)
        return;
    // The re-read shows every write reported so far; one made while it
    // reads is reported anew.
    fileWatch->takeReports();
    emit readNow(fileWatch->takeNameReport());
}

void PageReading::followFade(const ReadingRules::FadeOrders &orders)
{
    if (!orders.cells.empty())
        emit fadeNow(orders.cells);
    if (!timerFadeRed)
        return;
    // These orders speak for all waiting cells, so no time means that none waits and the timer
    // stops. In follow, no time leaves the wake-up alone.
    if (orders.wakeInMs)
        timerFadeRed->start(timerMs(*orders.wakeInMs));
    else
        timerFadeRed->stop();
}

void PageReading::followMove(const MoveWait::Orders &orders)
{
    if (orders.retry == MoveWait::Clock::Start)
        moveRetry->start();
    else if (orders.retry == MoveWait::Clock::Stop)
        moveRetry->stop();
    if (!orders.moveTo)
        return;
    // A copy: the move pumps, and a move asked meanwhile takes the member's place.
    const std::function<void(std::int32_t)> move = moveNow;
    move(*orders.moveTo);
}

std::int64_t PageReading::nowMs() const
{
    return clock.elapsed();
}

}
