#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "sessionkit.h"

namespace e2e {

// A window as sway lists it (swaymsg -t get_tree).
struct SwayWindow {
    qint64 id = 0;
    qint64 pid = 0;
    QString appId;
    QString title;
    // The client's own surface on the screen, without sway's title bar and border.
    QRect content;
    bool focused = false;
};

// A private Wayland compositor: sway 1.7 headless (one 1024 x 768 output),
// with its own runtime folder, and folders of home, settings, data and runtime
// for the programs run on it, which use Qt's native Wayland platform. sway
// refuses to run as root: then it runs as the unprivileged user kTestUser,
// made when missing, and root's programs reach its socket by its path.
// Keys come from wtype, pictures from grim, windows from swaymsg.
// Everything the session starts is stopped by its PID when the session ends;
// when the test has failed by then, the logs, a picture of the screen and the
// window tree are kept in evidenceFolder() first.
class WaylandSession
{
public:
    static constexpr const char *kTestUser = "korvan-e2e";

    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    // Starts sway and returns once it answers on its socket.
    bool start();
    // Why start() or the last tool run failed, and where the evidence goes.
    QString failure() const;
    QString evidenceFolder() const;
    // Keeps the same evidence in the folder now, whether or not the test has failed.
    void keepEvidenceIn(const QString &folder);
    // Programs started from now on reach the session bus at this address;
    // with an empty one (as at the start), no session bus is named to them.
    void setSessionBus(const QString &address);
    QString filePath(const QString &name) const;
    // The settings folder (XDG_CONFIG_HOME) of the programs run on the session.
    QString configFolder() const;

    // Starts a program on the compositor; its output goes to <log>.out and <log>.err.
    QProcess *launch(const QString &program, const QStringList &arguments, const QString &log);
    bool run(const QString &tool, const QStringList &arguments, QByteArray *output = nullptr);

    QList<SwayWindow> windows();
    // Waits until a window of the process with this title has the keyboard focus.
    std::optional<SwayWindow> waitForFocusedWindow(qint64 pid, const QString &title);
    // wtype with these arguments, after a wait of 300 ms: its new virtual
    // keyboard may drop a key sent at once.
    bool type(const QStringList &arguments);
    // The modifier held down while the key is pressed, as a user's fingers do.
    bool pressHolding(const QString &modifier, const QString &key);
    bool focusWindow(const SwayWindow &window);
    // Asks the window to close, as a close box or Alt+F4 does.
    bool closeWindow(const SwayWindow &window);
    // A picture of an area of the screen; a null image on failure.
    QImage grab(const QRect &area);

private:
    bool prepareFolders();
    bool startCompositor();
    QString compositorSocket(const QString &prefix) const;
    QProcessEnvironment environment() const;
    QString logText(const QString &name) const;

    QTemporaryDir root;
    QString testName;
    QString lastFailure;
    QString waylandSocket;
    QString swaySocket;
    QString sessionBusAddress;
    QProcess *compositor = nullptr;
    SessionProcesses processes;
};

// The real korvan on a WaylandSession, seen from outside.
class WaylandKorvan
{
public:
    explicit WaylandKorvan(WaylandSession &session);

    // Writes the bytes to the file, starts the built program on it and waits
    // until its window has the keyboard focus with the focus in cell 0.
    bool startOnFile(const QString &path, const QByteArray &bytes);
    bool start(const QStringList &arguments);
    // Waits until the main window has the keyboard focus; its place is then in window().
    bool waitForWindow();
    const SwayWindow &window() const { return shown; }

    QImage grab();
    // Waits until two pictures in a row show the selection in this cell and in no other.
    bool waitForFocusedCell(int cell);
    // Waits until the area looks different from the same area in `before`.
    bool waitForChange(const QRect &area, const QImage &before);
    // Closes the main window through the compositor and waits for an exit with 0.
    bool closesCleanly();
    qint64 processId() const;
    bool isRunning() const;
    QString diagnostics() const;

private:
    bool waitFor(const std::function<bool()> &passes);

    WaylandSession &session;
    QProcess *process = nullptr;
    SwayWindow shown;
    QString lastSeen;
};

}
