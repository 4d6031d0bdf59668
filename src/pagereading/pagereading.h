#pragma once
// Every clock that decides when the page is read or moved: the re-read tick
// (--interval), the pause after a key that changed the focused cell, the file
// watch and its schedule, the fade (--fade), and the retry of a move that
// waits for the window. The window tells it what happened and is told "read
// now" and "fade these now"; an asker of a move is told "move now". The rules
// are ReadingRules' and MoveWait's, this is their timers.

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pagereading/movewait.h"
#include "pagereading/readingrules.h"

class QTimer;

namespace korvan {

class FileWatch;

class PageReading : public QObject {
    Q_OBJECT
public:
    PageReading(int tickMs, std::optional<int> fadeSeconds, QObject *parent);

    // The file held now, by its descriptor (-1: none could be opened).
    void fileOpened(int heldDescriptor);
    // The held file is another now (a save by rename was followed).
    void fileReplaced(int heldDescriptor);
    void fileClosed();
    // A key is being handled; it changed the focused cell; it is handled.
    void keyStarted();
    void cellChanged();
    void keyDone();
    // A re-read showed these cells red.
    void redCellsShown(const std::vector<std::int16_t> &cells);

    // A move of the page to `offset`, made by `moveNow` once `mayMove` says
    // the window may (now, or at a retry); it takes the place of one waiting.
    void moveAsked(std::int32_t offset, std::function<bool()> mayMove, std::function<void(std::int32_t)> moveNow);
    // The move waiting, if any, is not made.
    void moveWithdrawn();

signals:
    // bMayBeRenamed: at the tick, or the watch heard of a move, a delete or a
    // change of attributes since the last re-read.
    void readNow(bool bMayBeRenamed);
    void fadeNow(const std::vector<std::int16_t> &cells);

private:
    void tick();
    void watch(int heldDescriptor);
    void follow(const ReadingRules::Orders &orders);
    void followFade(const ReadingRules::FadeOrders &orders);
    void followMove(const MoveWait::Orders &orders);
    std::int64_t nowMs() const;

    ReadingRules rules;
    int heldDescriptor = -1;
    QTimer *timerReReadFile = nullptr;
    QTimer *timerEnableReReadTimer = nullptr;
    QTimer *timerFadeRed = nullptr; // with --fade only
    QTimer *watchWakeUp = nullptr;
    MoveWait moveWait;
    QTimer *moveRetry = nullptr;
    std::function<bool()> mayMove;
    std::function<void(std::int32_t)> moveNow;
    FileWatch *fileWatch = nullptr;
    QElapsedTimer clock;
};

}
