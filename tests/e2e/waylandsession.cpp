/*
 * Runs a headless sway in a temporary folder and drives programs on it through command-line tools.
 * WaylandSession prepares the folders, starts the compositor, finds its two sockets and passes
 * them through environment() to programs and tools alike. WaylandKorvan sits on top and polls the
 * window tree and screen pictures until they show what a test expects. start() has to succeed
 * before a program is launched, since the socket paths are filled in there. Failures are kept as
 * text in lastFailure and lastSeen, which diagnostics() joins into one message.
 */
#include "waylandsession.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korvanwindow.h"
#include "xsession.h"

namespace e2e {

namespace {

// Settings of the surrounding desktop that would change how a program looks,
// which display it uses or which compositor it reaches.
const char *const kForeignVariables[] = {
    "DBUS_SESSION_BUS_ADDRESS", "DESKTOP_SESSION", "DISPLAY", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION",
    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_QPA_PLATFORMTHEME",
    "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_STYLE_OVERRIDE", "QT_WAYLAND_DISABLE_WINDOWDECORATION",
    "SESSION_MANAGER", "SWAYSOCK", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
};

// A new virtual keyboard may drop a key sent before the compositor has taken its keymap.
constexpr int kKeyboardSettleMs = 300;

// sway's own default for a program that asks for the focus (it is marked
// urgent, not focused): a window the user chose keeps the keyboard.
const char kSwayConfig[] = "output HEADLESS-1 resolution 1024x768 position 0 0\n"
                           "xwayland disable\n";

// Holds copies of the ids, because the entry that getpwnam returns lies in static storage that a
// later call may overwrite.
struct Account {
    uid_t uid;
    gid_t gid;
};

// The unprivileged user that runs sway for a test run as root; made, with no
// home and no login, the first time it is needed.
std::optional<Account> testAccount(QString *failure)
{
    // Pass 0 looks the user up and, if it is missing, runs useradd; pass 1 looks again and then
    // gives up. The second look-up decides, not useradd's exit code, so losing a race to another
    // test program still ends in success.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const passwd *entry = ::getpwnam(WaylandSession::kTestUser))
            return Account{entry->pw_uid, entry->pw_gid};
        if (attempt > 0)
            break;
        // Another test program may be making it at the same time: look again after.
        QProcess useradd;
        useradd.start(QStringLiteral("useradd"),
                      {QStringLiteral("--system"), QStringLiteral("--user-group"), QStringLiteral("--no-create-home"),
                       QStringLiteral("--home-dir"), QStringLiteral("/nonexistent"), QStringLiteral("--shell"),
                       QStringLiteral("/usr/sbin/nologin"), QLatin1String(WaylandSession::kTestUser)});
        // The message is stored before the second look-up, so it has a meaning only when nullopt
        // is returned.
        useradd.waitForFinished(kWaitDeadlineMs);
        *failure = QStringLiteral("useradd %1: %2").arg(QLatin1String(WaylandSession::kTestUser),
                                                         QString::fromLocal8Bit(useradd.readAllStandardError()));
    }
    return std::nullopt;
}

// sway makes its buffers with shm_open, in /dev/shm. Where that folder is not
// open to every user (a chroot whose /dev is bound without its submounts),
// sway's user gets one of its own.
bool sharedMemoryIsOpenToAll()
{
    struct stat folder {};
    // 01777 is read, write and search for everyone plus the sticky bit. A mode of 0755 fails the
    // test, and so does 0777 without the sticky bit; a folder that cannot be examined counts as
    // not open.
    return ::stat("/dev/shm", &folder) == 0 && (folder.st_mode & 01777) == 01777;
}

// Exit status of sway's process when that folder could not be made.
constexpr int kNoSharedMemoryStatus = 126;

// In the child before it becomes sway: a /dev/shm of its own, in a mount
// namespace of its own, so that nothing of it reaches the machine's mounts.
void mountOwnSharedMemory()
{
    // The order matters: the new namespace starts as a copy whose mounts may still be shared with
    // the old one, so /dev is made private before the tmpfs is mounted, or the mount could spread
    // back. _exit leaves without running the exit handlers that the forked child inherited from
    // the test program.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/dev", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=1777") != 0)
        ::_exit(kNoSharedMemoryStatus);
}

// Walks sway's tree depth first and appends to the list, so one list gathers the windows of the
// whole recursion.
void collectWindows(const QJsonObject &node, QList<SwayWindow> *found)
{
    // Only nodes that stand for a program's window carry a pid; outputs, workspaces and split
    // containers are just walked through.
    if (node.contains(QStringLiteral("pid"))) {
        const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
        const QJsonObject inner = node.value(QStringLiteral("window_rect")).toObject();
        SwayWindow window;
        window.id = node.value(QStringLiteral("id")).toInteger();
        window.pid = node.value(QStringLiteral("pid")).toInteger();
        window.appId = node.value(QStringLiteral("app_id")).toString();
        window.title = node.value(QStringLiteral("name")).toString();
        // window_rect is relative to rect, so the corners are added and the size comes from
        // window_rect alone. With rect at (100, 50) and window_rect at (2, 0) sized 396 x 298, the
        // content is at (102, 50), 396 x 298.
        window.content = QRect(rect.value(QStringLiteral("x")).toInt() + inner.value(QStringLiteral("x")).toInt(),
                               rect.value(QStringLiteral("y")).toInt() + inner.value(QStringLiteral("y")).toInt(),
                               inner.value(QStringLiteral("width")).toInt(),
                               inner.value(QStringLiteral("height")).toInt());
        window.focused = node.value(QStringLiteral("focused")).toBool();
        found->append(window);
    }
    // sway lists tiled and floating children apart, so a floating dialog would be missed by
    // following "nodes" alone. A missing key reads as an empty array, which ends the recursion at
    // a leaf.
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
            collectWindows(child.toObject(), found);
}

// Gives one line for a failure message, such as 7 "Typing target" (pid 42, app_id demo, focused),
// with the windows parted by semicolons.
QString describeWindows(const QList<SwayWindow> &windows)
{
    QStringList texts;
    for (const SwayWindow &window : windows)
        texts << QStringLiteral("%1 \"%2\" (pid %3, app_id %4%5)")
                     .arg(window.id)
                     .arg(window.title)
                     .arg(window.pid)
                     .arg(window.appId, window.focused ? QStringLiteral(", focused") : QString());
    return texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral("; "));
}

}

// QTemporaryDir replaces the XXXXXX with a unique ending and creates the folder here; whether that
// worked is checked only in prepareFolders().
WaylandSession::WaylandSession()
    : root(QDir::tempPath() + QStringLiteral("/korvan-wayland-XXXXXX")),
      testName(currentTestName())
{
}

// The body runs before the members are destroyed, so sway is still there to be photographed.
// Members then go in reverse order of declaration: processes, declared last, goes before root,
// whose destructor deletes the folder the programs work in.
WaylandSession::~WaylandSession()
{
    if (QTest::currentTestFailed())
        keepEvidenceIn(evidenceFolder());
}

bool WaylandSession::start()
{
    return prepareFolders() && startCompositor();
}

// This text is not empty even when nothing has failed, so it cannot serve as a test for failure.
QString WaylandSession::failure() const
{
    return QStringLiteral("%1 (logs, screen and windows: %2)").arg(lastFailure, evidenceFolder());
}

// The name depends only on the test, so a later run of the same test uses the same folder. The
// ending keeps it apart from the folder of an XSession, which ends in the display number.
QString WaylandSession::evidenceFolder() const
{
    return QStringLiteral("%1/%2-wayland").arg(evidenceFolderOfProgram(), testName);
}

QString WaylandSession::filePath(const QString &name) const
{
    return root.filePath(name);
}

QString WaylandSession::configFolder() const
{
    return root.filePath(QStringLiteral("config"));
}

// Takes the last 4000 bytes, where the reason for an end usually stands; a log that cannot be
// opened gives an empty text.
QString WaylandSession::logText(const QString &name) const
{
    QFile log(root.filePath(name));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(4000)) : QString();
}

bool WaylandSession::prepareFolders()
{
    removeLastRunsEvidence();
    if (!root.isValid()) {
        lastFailure = QStringLiteral("no temporary folder: %1").arg(root.errorString());
        return false;
    }
    // "compositor" is separate from "runtime" because it may be handed to another user, while the
    // programs under test keep the rest.
    for (const char *name : {"home", "config", "data", "cache", "runtime", "compositor"}) {
        if (!QDir(root.path()).mkpath(QLatin1String(name))) {
            lastFailure = QStringLiteral("cannot create %1").arg(root.filePath(QLatin1String(name)));
            return false;
        }
    }
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")), ownerOnly);
    const QString compositorFolder = root.filePath(QStringLiteral("compositor"));
    QFile config(root.filePath(QStringLiteral("compositor/config")));
    // sizeof counts the closing null of the array, which is not written, hence the 1 taken off. A
    // short write counts as a failure too.
    if (!config.open(QIODevice::WriteOnly) || config.write(kSwayConfig) != qint64(sizeof kSwayConfig - 1)) {
        lastFailure = QStringLiteral("cannot write %1").arg(config.fileName());
        return false;
    }
    config.close();
    // This is sway's runtime folder, so it is closed to others just as the programs' own one is.
    QFile::setPermissions(compositorFolder, ownerOnly);
    // Without root, sway runs as the same user as the test and already owns what it needs.
    if (::geteuid() != 0)
        return true;
    // sway's user may pass through the session's folder to its own, and no further.
    QFile::setPermissions(root.path(), ownerOnly | QFile::ExeGroup | QFile::ExeOther);
    const std::optional<Account> account = testAccount(&lastFailure);
    if (!account)
        return false;
    // sway creates its sockets in the folder, so it must own the folder and not only the config
    // file. Root still reaches both in spite of the owner-only mode.
    for (const QString &path : {compositorFolder, config.fileName()}) {
        if (::chown(QFile::encodeName(path).constData(), account->uid, account->gid) != 0) {
            lastFailure = QStringLiteral("cannot give %1 to %2").arg(path, QLatin1String(kTestUser));
            return false;
        }
    }
    return true;
}

bool WaylandSession::startCompositor()
{
    const QString folder = root.filePath(QStringLiteral("compositor"));
    compositor = processes.add(QStringLiteral("sway"), {QStringLiteral("--config"), folder + QStringLiteral("/config")});
    // Built from nothing rather than from environment(), so that PATH is all sway gets from the
    // surrounding desktop. The folders all point to the one place that sway's user owns.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), folder);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
    // The headless backend provides the output HEADLESS-1 that the config names. The next two
    // settings let sway start with no input devices and draw in software, with no graphics card.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    compositor->setProcessEnvironment(environment);
    compositor->setWorkingDirectory(folder);
    compositor->setStandardOutputFile(root.filePath(QStringLiteral("sway.out")));
    compositor->setStandardErrorFile(root.filePath(QStringLiteral("sway.err")));
    // Looked up here in the parent, because getpwnam is not fit for the child between fork and
    // exec. prepareFolders() has already made the user, so the first look-up normally finds it.
    const std::optional<Account> account =
        ::geteuid() == 0 ? testAccount(&lastFailure) : std::optional<Account>{};
    const bool ownSharedMemory = account && !sharedMemoryIsOpenToAll();
    // Runs in the child between fork and exec, with its values captured by copy. The mount comes
    // first because it needs the root rights that the change of user gives up. The death signal at
    // the end makes the kernel kill sway should the test program die without running its
    // destructors.
    compositor->setChildProcessModifier([account, ownSharedMemory] {
        if (ownSharedMemory)
            mountOwnSharedMemory();
        // Groups go before the user: once the user id has changed, the process may no longer
        // change its groups. Setting the real, effective and saved ids together leaves no way back
        // to root.
        if (account && (::setgroups(0, nullptr) != 0 || ::setresgid(account->gid, account->gid, account->gid) != 0
                        || ::setresuid(account->uid, account->uid, account->uid) != 0))
            ::_exit(127);
        // Set after the change of user, which clears it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    compositor->start();
    QElapsedTimer clock;
    clock.start();
    // Stops early when sway has ended. The qWait in each round also runs the event loop, through
    // which QProcess learns of that end.
    while (clock.elapsed() < kStartDeadlineMs && compositor->state() != QProcess::NotRunning) {
        waylandSocket = compositorSocket(QStringLiteral("wayland-"));
        swaySocket = compositorSocket(QStringLiteral("sway-ipc."));
        // A socket file can exist before sway serves it, so only an answered request counts as
        // started. run() takes both paths from the members through environment(), so they have to
        // be assigned before this call.
        if (!waylandSocket.isEmpty() && !swaySocket.isEmpty()
            && run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_outputs")}))
            return true;
        QTest::qWait(kPollMs);
    }
    // The status set by mountOwnSharedMemory() gets a message of its own, since that function
    // writes nothing to sway.err.
    if (compositor->exitStatus() == QProcess::NormalExit && compositor->exitCode() == kNoSharedMemoryStatus) {
        lastFailure = QStringLiteral("/dev/shm is not open to %1 and no folder of its own could be mounted there")
                          .arg(QLatin1String(kTestUser));
        return false;
    }
    // Reached both when sway ended early and when it kept running but did not answer in time.
    lastFailure = QStringLiteral("sway did not come up (%1): %2")
                      .arg(describe(*compositor), logText(QStringLiteral("sway.err")));
    return false;
}

// The end of a socket's name is chosen by sway, so it is found by its prefix. QDir::System is
// needed for sockets to be listed, and the lock file beside the display socket is passed over. An
// empty result means "not there yet" to startCompositor().
QString WaylandSession::compositorSocket(const QString &prefix) const
{
    const QDir folder(root.filePath(QStringLiteral("compositor")));
    for (const QFileInfo &entry : folder.entryInfoList({prefix + QLatin1Char('*')}, QDir::System))
        if (!entry.fileName().endsWith(QLatin1String(".lock")))
            return entry.filePath();
    return {};
}

// Starts from the test's own environment and is built anew on each call, so a change of socket or
// bus address reaches the next program but none already running.
QProcessEnvironment WaylandSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : kForeignVariables)
        environment.remove(QLatin1String(name));
    // By path: the socket lies in sway's runtime folder, not in the programs' own.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandSocket);
    environment.insert(QStringLiteral("SWAYSOCK"), swaySocket);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // Korvan draws into shared memory. Without this the plugin also sets up
    // Mesa's EGL, whose driver, unloaded at exit, leaves allocations that
    // LeakSanitizer can trace to no library.
    environment.insert(QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), QStringLiteral("none"));
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    // With no address the variable stays removed, which is not the same as being set to an empty
    // text.
    if (!sessionBusAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress);
    return environment;
}

void WaylandSession::setSessionBus(const QString &address)
{
    sessionBusAddress = address;
}

// The program runs in the session's home folder, so a relative path among its arguments is
// resolved from there.
QProcess *WaylandSession::launch(const QString &program, const QStringList &arguments, const QString &log)
{
    return processes.launch(program, arguments, environment(), root.filePath(QStringLiteral("home")),
                            root.filePath(log + QStringLiteral(".out")), root.filePath(log + QStringLiteral(".err")),
                            &lastFailure);
}

bool WaylandSession::run(const QString &tool, const QStringList &arguments, QByteArray *output)
{
    return runTool(environment(), tool, arguments, output, &lastFailure);
}

// An empty list can mean that swaymsg failed as well as that no window is open, so callers poll
// rather than trust one answer.
QList<SwayWindow> WaylandSession::windows()
{
    QByteArray tree;
    QList<SwayWindow> found;
    if (run(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")}, &tree))
        collectWindows(QJsonDocument::fromJson(tree).object(), &found);
    return found;
}

// The title must match exactly. The last list seen outlives the loop so that the failure message
// can show what was there instead.
std::optional<SwayWindow> WaylandSession::waitForFocusedWindow(qint64 pid, const QString &title)
{
    QElapsedTimer clock;
    clock.start();
    QList<SwayWindow> seen;
    while (clock.elapsed() < kStartDeadlineMs) {
        seen = windows();
        for (const SwayWindow &window : seen)
            if (window.pid == pid && window.title == title && window.focused)
                return window;
        QTest::qWait(kPollMs);
    }
    lastFailure = QStringLiteral("no focused window \"%1\" of process %2; windows: %3")
                      .arg(title)
                      .arg(pid)
                      .arg(describeWindows(seen));
    return std::nullopt;
}

// wtype carries out its arguments in order, so the wait has to come first: type({"abc"}) runs
// wtype -s 300 abc.
bool WaylandSession::type(const QStringList &arguments)
{
    return run(QStringLiteral("wtype"), QStringList{QStringLiteral("-s"), QString::number(kKeyboardSettleMs)} + arguments);
}

// Press, key and release go into one wtype run, because each run has a virtual keyboard of its
// own. With "alt" and "F4" it runs wtype -s 300 -M alt -k F4 -m alt.
bool WaylandSession::pressHolding(const QString &modifier, const QString &key)
{
    return type({QStringLiteral("-M"), modifier, QStringLiteral("-k"), key, QStringLiteral("-m"), modifier});
}

// The window is chosen by sway's id, as in [con_id=7] focus, so windows with equal titles are not
// mixed up.
bool WaylandSession::focusWindow(const SwayWindow &window)
{
    return run(QStringLiteral("swaymsg"), {QStringLiteral("[con_id=%1]").arg(window.id), QStringLiteral("focus")});
}

// sway's kill sends a Wayland window a request to close, not a signal. True means that the command
// was accepted, not that the window is gone.
bool WaylandSession::closeWindow(const SwayWindow &window)
{
    return run(QStringLiteral("swaymsg"), {QStringLiteral("[con_id=%1]").arg(window.id), QStringLiteral("kill")});
}

// grim takes the area as "x,y WxH", so a rectangle at (102, 50) of 396 x 298 becomes "102,50
// 396x298", and "-" sends the PNG to stdout. The fixed pixel format lets pictures be compared with
// each other.
QImage WaylandSession::grab(const QRect &area)
{
    QByteArray png;
    const QString geometry =
        QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    if (!run(QStringLiteral("grim"), {QStringLiteral("-g"), geometry, QStringLiteral("-")}, &png))
        return {};
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

// The old folder is removed first, so evidence of two calls does not mix. Files are copied by bare
// name without their subfolders, and QFile::copy does not overwrite: of two files with the same
// name, the first one found stays.
void WaylandSession::keepEvidenceIn(const QString &folder)
{
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return;
    QDirIterator files(root.path(), {QStringLiteral("*.err"), QStringLiteral("*.out"), QStringLiteral("*.conf")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        QFile::copy(file.filePath(), QDir(folder).filePath(file.fileName()));
    }
    // The picture and the tree need a living sway; the pointer is still null when prepareFolders()
    // failed.
    if (compositor == nullptr || compositor->state() != QProcess::Running)
        return;
    QByteArray output;
    if (run(QStringLiteral("grim"), {QStringLiteral("-")}, &output))
        writeFile(QDir(folder).filePath(QStringLiteral("screen.png")), output);
    if (run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")}, &output))
        writeFile(QDir(folder).filePath(QStringLiteral("tree.json")), output);
    qWarning("e2e: the logs, a picture of the screen and the window tree are in %s", qPrintable(folder));
}

// Only a reference is kept, so the session must outlive this object.
WaylandKorvan::WaylandKorvan(WaylandSession &session)
    : session(session)
{
}

// True means only that the process is running; its window may not exist yet.
bool WaylandKorvan::start(const QStringList &arguments)
{
    process = session.launch(KorvanWindow::builtProgram(), arguments, QStringLiteral("korvan"));
    return process->state() == QProcess::Running;
}

// The file is written before the start, since the program gets its path as an argument. Each wait
// relies on the one before: the picture of the cells needs the window found by waitForWindow().
bool WaylandKorvan::startOnFile(const QString &path, const QByteArray &bytes)
{
    if (!writeFile(path, bytes)) {
        lastSeen = QStringLiteral("could not write %1").arg(path);
        return false;
    }
    return start({path}) && waitForWindow() && waitForFocusedCell(0);
}

bool WaylandKorvan::waitForWindow()
{
    // The caption is the file's path, or the program's name before any file.
    return waitFor([this] {
        // An empty content area is passed over, as it could not be photographed. The match is
        // stored in shown, whose id grab() and closesCleanly() then use.
        for (const SwayWindow &window : session.windows()) {
            if (window.pid == processId() && window.focused && !window.content.isEmpty()) {
                shown = window;
                return true;
            }
        }
        lastSeen = QStringLiteral("no focused window of korvan");
        return false;
    });
}

QImage WaylandKorvan::grab()
{
    // sway may still move or resize the window after it first showed it, as
    // on a busy machine: the picture is of where the window is now.
    for (const SwayWindow &window : session.windows())
        if (window.id == shown.id)
            shown = window;
    // If the window is no longer listed, shown is unchanged and the picture is of its last known
    // place.
    return session.grab(shown.content);
}

bool WaylandKorvan::waitForFocusedCell(int cell)
{
    const QList<int> expected{cell};
    int agreeing = 0;
    return waitFor([&] {
        const QList<int> selected = KorvanWindow::cellsWith(grab(), KorvanWindow::isSelection, 40);
        lastSeen = QStringLiteral("selection in %1 cells, first %2")
                       .arg(selected.size())
                       .arg(selected.isEmpty() ? -1 : selected.first());
        // A picture that disagrees sets the count back, so a match caught in the middle of a
        // repaint is not enough: match, miss, match, match counts 1, 0, 1, 2 and passes at the
        // fourth.
        agreeing = selected == expected ? agreeing + 1 : 0;
        return agreeing == 2;
    });
}

bool WaylandKorvan::waitForChange(const QRect &area, const QImage &before)
{
    const QImage old = before.copy(area);
    // Set in advance because the check below writes no text of its own.
    lastSeen = QStringLiteral("no change in the area");
    return waitFor([&] {
        const QImage shot = grab();
        // A failed picture is null and would differ from the old one, so it must not count as a
        // change. The area is measured from the corner of the window's content, as in the pictures
        // from grab().
        return !shot.isNull() && shot.copy(area) != old;
    });
}

// The deadline is looked at only between checks, so a slow check can run past it. Once the program
// has ended the wait gives up at once.
bool WaylandKorvan::waitFor(const std::function<bool()> &passes)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartDeadlineMs && isRunning()) {
        if (passes())
            return true;
        QTest::qWait(kPollMs);
    }
    return false;
}

// Needs an earlier waitForWindow(), which supplies the window's id. The exit status is tested
// before the code, because the code means nothing after a crash.
bool WaylandKorvan::closesCleanly()
{
    return session.closeWindow(shown) && process->waitForFinished(kWaitDeadlineMs)
           && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

// The id is 0 before the start and again once the process has ended.
qint64 WaylandKorvan::processId() const
{
    return process != nullptr ? process->processId() : 0;
}

bool WaylandKorvan::isRunning() const
{
    return process != nullptr && process->state() == QProcess::Running;
}

QString WaylandKorvan::diagnostics() const
{
    QFile errors(session.filePath(QStringLiteral("korvan.err")));
    const QString output =
        errors.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(errors.readAll().right(4000)) : QString();
    const QString state = isRunning() ? QStringLiteral("running")
                          : process == nullptr ? QStringLiteral("not started")
                                               : QStringLiteral("ended with %1").arg(process->exitCode());
    // The four texts are put in by one call, so a percent sign in the program's output is not
    // taken for a placeholder.
    return QStringLiteral("korvan %1; seen: %2; last tool: %3; stderr: %4")
        .arg(state, lastSeen, session.failure(), output);
}

}
