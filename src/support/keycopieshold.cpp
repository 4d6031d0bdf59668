#include "support/keycopieshold.h"

#include <QCoreApplication>
#include <QEvent>

namespace korvan {

void KeyCopiesHold::pumpStarted()
{
    if (iPumpDepth++ == 0)
        QCoreApplication::instance()->installEventFilter(this);
}

void KeyCopiesHold::pumpEnded()
{
    if (--iPumpDepth > 0)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    postHeldCopies();
}

bool KeyCopiesHold::eventFilter(QObject *watched, QEvent *event)
{
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // The window system's keys come to a window spontaneously; the bridge's
    // copies come to the same window, posted. Keys a control hands on to
    // another control are sent to that control, not to a window.
    if (!isKey || event->spontaneous() || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    held.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
}

void KeyCopiesHold::postHeldCopies()
{
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> copies;
    copies.swap(held);
    for (auto &[window, copy] : copies)
        if (window)
            QCoreApplication::postEvent(window.data(), copy.release());
}

}
