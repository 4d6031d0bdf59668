#pragma once
// The pump inside the window's handlers: every event queued for the program
// is delivered, nested, before the handler goes on, but for user input and
// the window's paints. Keys, clicks and wheel steps made meanwhile wait, in
// order, for the control that has the focus once the handler is done: a
// pump never runs them against a page and a focus that are about to change.
// Nor does it run a go to asked from elsewhere: the page start must stay
// while a key is written. The paints wait for the handler too, and the
// window is painted once, as it stands then: a key's pumps would otherwise
// paint cells that the same key changes again a moment later, each paint a
// round trip to the display server. Input that comes around the toolkit's
// hold (a screen reader's copies of keys) waits as well.

#include <QObject>

#include "support/pumpinputhold.h"

class QWidget;

namespace korvan {

class SteeredGoTos;

class EventPump : public QObject
{
public:
    EventPump(QWidget &window, SteeredGoTos &goTos);

    void pump();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &window;
    SteeredGoTos &goTos;
    PumpInputHold inputHold;
    int iPumping = 0;
    bool bPaintHeld = false;
};

}
