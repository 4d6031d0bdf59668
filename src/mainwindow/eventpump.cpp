#include "mainwindow/eventpump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "mainwindow/steeredgotos.h"

namespace korvan {

EventPump::EventPump(QWidget &window, SteeredGoTos &goTos) : window(window), goTos(goTos)
{
    window.installEventFilter(this);
}

void EventPump::pump()
{
    ++iPumping;
    goTos.pumpStarted();
    inputHold.pumpStarted();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    inputHold.pumpEnded();
    goTos.pumpEnded();
    --iPumping;
    // Asked again as the toolkit asks: its painter still counts the request
    // held as on its way, and asks no other until it comes.
    if (iPumping == 0 && bPaintHeld) {
        bPaintHeld = false;
        QCoreApplication::postEvent(&window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

bool EventPump::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window && event->type() == QEvent::UpdateRequest && iPumping > 0) {
        bPaintHeld = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}
