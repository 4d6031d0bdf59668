#pragma once
// Every clock that decides when the page is read: the re-read tick
// (--interval), the pause after a key that changed the focused cell, the file
// watch and its schedule, and the fade (--fade). The window tells it what
// happened and is told "read now" and "fade these now"; the rules are
// ReadingRules', this is their timers.

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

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
    std::int64_t nowMs() const;

    ReadingRules rules;
    int heldDescriptor = -1;
    QTimer *timerReReadFile = nullptr;
    QTimer *timerEnableReReadTimer = nullptr;
    QTimer *timerFadeRed = nullptr; // with --fade only
    QTimer *watchWakeUp = nullptr;
    FileWatch *fileWatch = nullptr;
    QElapsedTimer clock;
};

}
