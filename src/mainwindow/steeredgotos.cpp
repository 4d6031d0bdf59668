/*
 * Stores each page start asked for in Steering and lets a single-shot timer bring control back to
 * take(), which hands the start to `show`. A new request and the end of a pump both go through
 * takeLater(), so the timer is started only when Steering agrees. The remaining methods pass the
 * window's activation times and its held file on to Steering.
 */
#include "mainwindow/steeredgotos.h"

#include <chrono>
#include <utility>

#include "bytefile/io2.h"
#include "bytefile/qtfilename.h"
#include "mainwindow/gotobox.h"
#include "mainwindow/steering.h"

namespace korvan {

SteeredGoTos::SteeredGoTos(Steering &steering, const GoToBox &box,
                           std::function<void(std::int32_t pageStart)> show)
    : steering(steering), box(box), show(std::move(show))
{
    takeTimer.setSingleShot(true);
    takeTimer.setInterval(0);
    connect(&takeTimer, &QTimer::timeout, this, &SteeredGoTos::take);
}

void SteeredGoTos::asked(std::int32_t pageStart)
{
    steering.goToAsked(pageStart);
    takeLater();
}

void SteeredGoTos::pumpStarted()
{
    ++iPumping;
}

void SteeredGoTos::pumpEnded()
{
    // Counted down before takeLater(), so the end of the outermost pump already reads as not busy;
    // in nested pumps 2 becomes 1 and the go to still waits.
    --iPumping;
    takeLater();
}

void SteeredGoTos::takeLater()
{
    if (steering.wantsTake(iPumping > 0))
        takeTimer.start();
}

std::uint64_t SteeredGoTos::nowMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SteeredGoTos::activated()
{
    steering.activated(nowMs());
}

void SteeredGoTos::fileHeld(const io2 &file)
{
    const io2::Identity held = file.heldIdentity();
    steering.fileHeld(shownFileName(file.heldPath()).toStdString(), {held.device, held.inode},
                      file.hold() == io2::Hold::ReadOnly);
}

void SteeredGoTos::take()
{
    const std::optional<std::int32_t> pageStart = steering.takeGoTo(iPumping > 0, box.isGoingTo());
    if (pageStart)
        show(*pageStart);
}

}
