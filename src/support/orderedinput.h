#pragma once
// Korvan's application object. With a screen reader's keystroke listener, the
// toolkit's accessibility bridge takes each key from the window system, asks
// the listener, and delivers a copy of the key after the answer; clicks and
// wheel steps it lets through at once, ahead of the key. Here they wait for
// the copy (see inputorder.h).

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>

#include "support/inputorder.h"

namespace korvan {

class OrderedInputApplication : public QApplication
{
public:
    OrderedInputApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    bool notifyKeyFromWindowSystem(QObject *window, QEvent *key);
    void wait(QObject *receiver, const QEvent &event, bool isCopy);
    void deliverWaiting();
    void watchHeldKeys();
    void keysKeptSince(InputOrder::Millis since, int hopsLeft);

    InputOrder m_order;
    std::map<InputOrder::Ticket, Waiting> m_waiting;
    InputOrder::Ticket m_nextTicket = 0;
    QTimer m_keptKeys;
    const QEvent *m_awaitedKey = nullptr;
    bool m_keyArrived = false;
};

}
