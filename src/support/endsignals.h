#pragma once
// The signals by which a logout, `kill` or Ctrl+C in a terminal end a program
// (SIGHUP, SIGTERM, SIGINT) close the window as its close box does, so the
// placement is saved and the file closed. A write past the file-size limit
// fails (EFBIG) instead of ending the program with SIGXFSZ.

#include <QObject>

class QSocketNotifier;
class QWidget;

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; each signal then closes the window.
    explicit EndSignals(QWidget &window);
    ~EndSignals() override;
    EndSignals(const EndSignals &) = delete;
    EndSignals &operator=(const EndSignals &) = delete;

private:
    void closeWindow();

    QWidget &window;
    QSocketNotifier *notifier = nullptr;
};
