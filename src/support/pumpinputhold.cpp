#include "support/pumpinputhold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include "support/inputevents.h"

namespace korvan {

void PumpInputHold::pumpStarted()
{
    if (iPumpDepth++ == 0)
        QCoreApplication::instance()->installEventFilter(this);
}

void PumpInputHold::pumpEnded()
{
    if (--iPumpDepth > 0)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    deliverHeldLater();
}

bool PumpInputHold::eventFilter(QObject *watched, QEvent *event)
{
    // Input comes to a window first. Keys a control hands on to another
    // control are sent to that control, and go on.
    if (!isUserInput(*event) || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    held.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
}

void PumpInputHold::deliverHeldLater()
{
    if (held.empty())
        return;
    auto input = std::make_shared<std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>>>();
    input->swap(held);
    // Through notify, as the window system's input comes, spontaneous as it
    // was, so that the application object keeps its order. A pump that runs
    // this holds it again, in its place.
    QMetaObject::invokeMethod(
        this,
        [input] {
            for (auto &[window, event] : *input)
                if (window)
                    QCoreApplication::instance()->notify(window.data(), event.get());
        },
        Qt::QueuedConnection);
}

}
