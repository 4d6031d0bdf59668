#include "support/orderedinput.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <limits>

#include "support/inputevents.h"

namespace korvan {

namespace {

// The bridge waits 100 ms for the listener's answer and then delivers the key
// anyway; a key with no copy five times as long after was kept by the listener.
constexpr InputOrder::Millis kKeyKeptAfterMs = 500;
// Two trips through the posted events: a copy the bridge posts on its answer,
// when that answer was queued before the timer ran out, comes in before.
constexpr int kHopsBehindTheBridge = 2;

InputOrder::Millis now()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

// The bridge's copy keeps the key's codes.
InputOrder::Key keyOf(const QEvent &event)
{
    const auto &key = static_cast<const QKeyEvent &>(event);
    const InputOrder::Key press = event.type() == QEvent::KeyPress ? 1 : 0;
    return (InputOrder::Key{key.nativeScanCode()} << 33) | (InputOrder::Key{key.nativeVirtualKey()} << 1) | press;
}

}

OrderedInputApplication::OrderedInputApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    m_keptKeys.setSingleShot(true);
    connect(&m_keptKeys, &QTimer::timeout, this, [this] { keysKeptSince(now() - kKeyKeptAfterMs, kHopsBehindTheBridge); });
}

// Input from the window system comes to a window; the bridge's copies of keys
// are posted to the same window.
bool OrderedInputApplication::notify(QObject *receiver, QEvent *event)
{
    if (!receiver->isWindowType())
        return QApplication::notify(receiver, event);
    if (isKeyInput(*event) && event->spontaneous())
        return notifyKeyFromWindowSystem(receiver, event);
    const bool isCopy = isKeyInput(*event);
    // The pointer's input is what the bridge lets through while it holds a key.
    const bool ordered = isCopy || (isPointerInput(*event) && event->spontaneous());
    if (!ordered || !m_order.mustWait())
        return QApplication::notify(receiver, event);
    wait(receiver, *event, isCopy);
    deliverWaiting();
    return true;
}

// A key the bridge holds never reaches the window's own filters, which run
// after the application's; this object is the first of them.
bool OrderedInputApplication::notifyKeyFromWindowSystem(QObject *window, QEvent *key)
{
    window->installEventFilter(this);
    const QEvent *outerKey = m_awaitedKey;
    const bool outerArrived = m_keyArrived;
    m_awaitedKey = key;
    m_keyArrived = false;
    const bool result = QApplication::notify(window, key);
    const bool held = !m_keyArrived;
    m_awaitedKey = outerKey;
    m_keyArrived = outerArrived;
    if (held) {
        m_order.keyHeld(now(), keyOf(*key));
        watchHeldKeys();
    }
    return result;
}

bool OrderedInputApplication::eventFilter(QObject *watched, QEvent *event)
{
    if (event == m_awaitedKey)
        m_keyArrived = true;
    return QApplication::eventFilter(watched, event);
}

void OrderedInputApplication::wait(QObject *receiver, const QEvent &event, bool isCopy)
{
    const InputOrder::Ticket ticket = m_nextTicket++;
    m_waiting.emplace(ticket, Waiting{receiver, std::unique_ptr<QEvent>(event.clone())});
    if (isCopy) {
        m_order.copyWaits(ticket, keyOf(event));
        watchHeldKeys();
    } else {
        m_order.inputWaits(ticket);
    }
}

void OrderedInputApplication::deliverWaiting()
{
    while (const auto ticket = m_order.takeNext()) {
        auto waiting = m_waiting.extract(*ticket);
        // A delivery may run an event loop of its own (a modal box): the rest
        // goes on from there.
        if (m_order.mustWait())
            QMetaObject::invokeMethod(this, &OrderedInputApplication::deliverWaiting, Qt::QueuedConnection);
        // Past sendEvent, which would make a click no more the user's own
        // (a spontaneous click gives the focus).
        if (waiting.mapped().receiver)
            QApplication::notify(waiting.mapped().receiver, waiting.mapped().event.get());
    }
}

void OrderedInputApplication::watchHeldKeys()
{
    const auto oldest = m_order.oldestHeld();
    if (!oldest) {
        m_keptKeys.stop();
        return;
    }
    InputOrder::Millis due = 0;
    if (__builtin_add_overflow(*oldest, kKeyKeptAfterMs, &due))
        due = std::numeric_limits<InputOrder::Millis>::max();
    const InputOrder::Millis left = std::clamp<InputOrder::Millis>(due - now(), 0, kKeyKeptAfterMs);
    m_keptKeys.start(static_cast<int>(left));
}

void OrderedInputApplication::keysKeptSince(InputOrder::Millis since, int hopsLeft)
{
    if (hopsLeft > 0) {
        QMetaObject::invokeMethod(this, [this, since, hopsLeft] { keysKeptSince(since, hopsLeft - 1); }, Qt::QueuedConnection);
        return;
    }
    m_order.keysKeptSince(since);
    deliverWaiting();
    watchHeldKeys();
}

}
