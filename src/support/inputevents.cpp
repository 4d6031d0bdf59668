/*
 * Sorts events by their type alone into key and pointer input, with user input as the union of
 * both.
 */
#include "support/inputevents.h"

#include <QEvent>

namespace korvan {

bool isKeyInput(const QEvent &event)
{
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease;
}

bool isPointerInput(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    // Whatever is not listed, such as Enter, Leave or touch events, is not pointer input.
    default:
        return false;
    }
}

bool isUserInput(const QEvent &event)
{
    return isKeyInput(event) || isPointerInput(event);
}

}
