#include "support/endsignals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

// The handler only writes a byte; the event loop reads it and closes.
int signalPipe[2] = {-1, -1};

extern "C" void noteEndingSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}

EndSignals::EndSignals(QWidget &window)
    : window(window)
{
    std::signal(SIGXFSZ, SIG_IGN);
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &EndSignals::closeWindow);
    struct sigaction action {};
    action.sa_handler = noteEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kEndingSignals)
        ::sigaction(signalNumber, &action, nullptr);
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

void EndSignals::closeWindow()
{
    char bytes[16];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    // A modal box runs an event loop of its own: it goes first.
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    window.close();
}
