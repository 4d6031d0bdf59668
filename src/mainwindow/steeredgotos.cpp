#include "mainwindow/steeredgotos.h"

#include <utility>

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
    --iPumping;
    takeLater();
}

void SteeredGoTos::takeLater()
{
    if (steering.wantsTake(iPumping > 0))
        takeTimer.start();
}

void SteeredGoTos::take()
{
    const std::optional<std::int32_t> pageStart = steering.takeGoTo(iPumping > 0, box.isGoingTo());
    if (pageStart)
        show(*pageStart);
}

}
