#pragma once
// The signals by which a logout, `kill` or Ctrl+C in a terminal end a program
// (SIGHUP, SIGTERM, SIGINT) close the window as its close box does, so the
// placement is saved and the file closed, once the input that was already
// queued for the program has been handled. A write past the file-size limit
// fails (EFBIG) instead of ending the program with SIGXFSZ.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

class QSocketNotifier;
class QWidget;

class EndSignals : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Installs the handlers; called first of all, before the application
    // exists. A signal is noted from then on, however early it comes.
    static void catchEndingSignals();

    // Ends the event loop at a signal, also at one that came before.
    EndSignals();
    ~EndSignals() override;
    EndSignals(const EndSignals &) = delete;
    EndSignals &operator=(const EndSignals &) = delete;

    // Whether an ending signal came.
    bool arrived() const;
    // Outside the event loop, for a shown window: hands on the keys and clicks
    // that reached the program before the signal, then closes the window as
    // its close box does.
    void closeAfterQueuedInput(QWidget &window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void endEventLoop();
    bool sendInputMark(QWidget &window);

    QSocketNotifier *notifier = nullptr;
    // The X atom and window of the mark sent behind the queued input.
    std::uint32_t markAtom = 0;
    std::uint32_t markWindow = 0;
    bool markSeen = false;
};
