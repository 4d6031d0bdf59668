#pragma once
// A pump runs no user input. The window system's input waits in its queue
// (ExcludeUserInputEvents), but input may come around it: a screen reader's
// bridge takes each key from there, asks the reader and posts a copy of it
// to the window, and the application object delivers clicks and wheel steps
// that waited for such a copy itself. A pump would run them in the middle of
// the handler that pumps. While a pump runs, whatever input reaches a window
// waits here, in order, and is delivered when the handler is over.

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace korvan {

class PumpInputHold : public QObject
{
public:
    // Pumps may nest: the input waits until the outermost one ends.
    void pumpStarted();
    void pumpEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deliverHeldLater();

    int iPumpDepth = 0;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
};

}
