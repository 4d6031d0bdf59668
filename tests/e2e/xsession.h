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

#include <memory>
#include <vector>

namespace e2e {

// Deadlines for a loaded two-core machine running the sanitizer build.
constexpr int kStartDeadlineMs = 60000;
constexpr int kWaitDeadlineMs = 20000;
constexpr int kPollMs = 50;

// A private X display (Xvfb) with a window manager (openbox) and its own home,
// settings, data and runtime folders. Programs run on it with the xcb platform.
// Everything the session starts is stopped by its PID when the session ends,
// and dies with the test process if that is killed first.
class XSession
{
public:
    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts Xvfb on a display number that the server picks itself, then openbox.
    bool start();
    // Why start() or the last tool run failed, with the logs of the processes involved;
    // empty after a tool run that succeeded.
    QString failure() const;

    QString display() const;
    // A path in the session's own folder, which is removed with the session.
    QString filePath(const QString &name) const;

    // Starts a program on the display; its output goes to <log>.out and <log>.err.
    // The session owns the process.
    QProcess *launch(const QString &program, const QStringList &arguments, const QString &log,
                     const QString &workingFolder = {});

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
    QProcess *newProcess();
    static void stop(QProcess &process);
    QString logText(const QString &name) const;

    QTemporaryDir root;
    QString displayName;
    QString lastFailure;
    std::vector<std::unique_ptr<QProcess>> started;
};

}
