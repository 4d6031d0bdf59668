#include "support/endsignals.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

// How long the close waits for the X server to send back the mark behind the
// queued input; only a broken connection takes that long.
constexpr int kMarkDeadlineMs = 5000;
// How often the waiting loop wakes, with no event, to look at the deadline.
constexpr int kMarkWakeMs = 100;

// The handler writes a byte, which the event loop reads, and notes the signal
// for the start-up, which runs before there is an event loop.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalArrived = 0;

extern "C" void noteEndingSignal(int)
{
    signalArrived = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void drainPipe()
{
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

}

void EndSignals::catchEndingSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = noteEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kEndingSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

EndSignals::EndSignals()
{
    if (signalPipe[0] < 0)
        return;
    // A byte written before is there for it to read.
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &EndSignals::endEventLoop);
}

EndSignals::~EndSignals()
{
    for (int signalNumber : kEndingSignals)
        std::signal(signalNumber, SIG_DFL);
    delete notifier;
    for (int &end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

bool EndSignals::arrived() const
{
    return signalArrived != 0;
}

void EndSignals::endEventLoop()
{
    drainPipe();
    // A modal box runs an event loop of its own: it goes first.
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    // The signal may come inside a handler's pump, which holds keys back;
    // they are handed on once the handler is done and the loop has ended.
    QCoreApplication::exit(0);
}

void EndSignals::closeAfterQueuedInput(QWidget &window)
{
    // Keys typed before the signal may still wait in the connection to the X
    // server: a mark sent through the server comes back behind them.
    if (sendInputMark(window)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        QTimer wake;
        wake.start(kMarkWakeMs);
        const QDeadlineTimer deadline(kMarkDeadlineMs);
        while (!markSeen && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    // What the toolkit has read is handed on now, each key once the one before is done.
    QCoreApplication::processEvents();
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    window.close();
}

bool EndSignals::sendInputMark(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return false;
    xcb_connection_t *connection = x11->connection();
    static const char kMarkName[] = "_KORVAN_INPUT_MARK";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kMarkName - 1, kMarkName), nullptr);
    if (atom == nullptr)
        return false;
    markAtom = atom->atom;
    std::free(atom);
    markWindow = static_cast<xcb_window_t>(window.winId());
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = markWindow;
    mark.type = markAtom;
    // With no event mask it goes to the window's own client: this program.
    xcb_send_event(connection, 0, markWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&mark));
    xcb_flush(connection);
    return true;
}

bool EndSignals::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *clientMessage = static_cast<const xcb_client_message_event_t *>(message);
    if (markAtom == 0 || clientMessage->type != markAtom || clientMessage->window != markWindow)
        return false;
    markSeen = true;
    return true;
}
