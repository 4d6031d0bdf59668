#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "sessionkit.h"

namespace e2e {

// Deadlines for a loaded two-core machine running the sanitizer build.
constexpr int kStartDeadlineMs = 60000;
constexpr int kWaitDeadlineMs = 20000;
constexpr int kPollMs = 50;

// A private X display (Xvfb, or Xephyr to watch it) with a window manager
// (openbox) and its own home, settings, data and runtime folders. Programs run
// on it with the xcb platform.
// Everything the session starts is stopped by its PID when the session ends,
// and dies with the test process if that is killed first. When the test has
// failed by then, the session first keeps its logs, a screenshot of the display
// and the state of its processes in evidenceFolder().
class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts the X server on a display number that it picks itself, then openbox,
    // and returns once openbox has finished starting, serves the display and
    // has its key bindings in place for good.
    bool start();
    // Why start() or the last tool run failed, with the logs of the processes involved
    // and where a failed test leaves its evidence; empty after a tool run that succeeded.
    QString failure() const;
    // Whether openbox still runs and still announces itself on the display.
    QString windowManagerState();
    // Where the session keeps its evidence when the test fails: a folder of the
    // build tree named after the test function, its row and the display.
    QString evidenceFolder() const;
    // Keeps the same evidence in the folder now, whether or not the test has failed.
    void keepEvidenceIn(const QString &folder);

    QString display() const;
    // A path in the session's own folder, which is removed with the session.
    QString filePath(const QString &name) const;

    // Starts a program on the display; its output goes to <log>.out and <log>.err.
    // The session owns the process.
    QProcess *launch(const QString &program, const QStringList &arguments, const QString &log,
                     const QString &workingFolder = {});

    // Programs started from now on reach the session bus at this address;
    // with an empty one (as at the start), no session bus is named to them.
    void setSessionBus(const QString &address);

    // Runs a tool on the display to its end; true when it exits with 0.
    bool run(const QString &tool, const QStringList &arguments, QByteArray *output = nullptr);

    QStringList visibleWindowsOf(qint64 pid);
    QString windowName(const QString &window);
    QString activeWindow();
    // The window's client area as the X server shows it; a null image on failure.
    QImage grabWindow(const QString &window);
    // Keystrokes go to the window that has the input focus, as a user's would.
    bool typeText(const QString &text);
    bool pressKeys(const QStringList &keys);
    // The keys one after another with the modifier held down all the while.
    // A chord such as `xdotool key ctrl+g` lets go of the modifier before the key.
    bool pressKeysHolding(const QString &modifier, const QStringList &keys);
    // Stops openbox where it is, or lets it go on: a window manager that is
    // slow to answer, as under load. A stopped one is let go at the end.
    bool holdWindowManager();
    bool releaseWindowManager();
    // A left click at a point of the window's client area.
    bool clickAt(const QString &window, const QPoint &point);
    // Asks the window manager to close the window, as its close box does.
    bool closeWithWindowManager(const QString &window);
    // Asks the window manager to put the window's frame with its top left at the point.
    bool moveWindow(const QString &window, const QPoint &frameTopLeft);
    // The window's frame on the screen: its client area widened by the frame
    // extents the window manager announces; a null rectangle on failure.
    QRect frameGeometry(const QString &window);
    // Whether the X server still knows the window, shown or not.
    bool windowExists(const QString &window);

private:
    QProcessEnvironment environment() const;
    bool prepareFolders();
    bool startServer();
    bool startWindowManager();
    bool startHeartbeat();
    bool settleKeyboard();
    bool switchDesktop(int desktop);
    // The window that openbox announces on the root window, when it is alive and
    // announces itself too; empty otherwise.
    QString announcedManagerWindow();
    QString inputFocus();
    QString logText(const QString &name) const;
    void writeEvidence(const QString &folder, const QString &name, const QByteArray &text) const;
    QByteArray processStates() const;

    QTemporaryDir root;
    QString displayName;
    QString lastFailure;
    QString testName;
    QString sessionBusAddress;
    QProcess *manager = nullptr;
    SessionProcesses processes;
};

}
