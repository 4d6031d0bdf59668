#include "xsession.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace e2e {

namespace {

// Settings of the surrounding desktop that would change how a program looks
// or which platform it uses.
const char *const kForeignVariables[] = {
    "DBUS_SESSION_BUS_ADDRESS", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION",
    "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_QPA_PLATFORMTHEME",
    "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_STYLE_OVERRIDE", "SESSION_MANAGER",
    "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
};

// Larger files of a session (a copy of the program) stay out of the evidence.
constexpr qint64 kLargestKeptFile = 1 << 20;

// A number that a tool prints after a label, as xwininfo's "  Width: 427".
std::optional<int> numberAfter(const QString &text, const QString &label)
{
    const QRegularExpression pattern(QStringLiteral("^\\s*%1:\\s*(-?\\d+)$").arg(QRegularExpression::escape(label)),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// The window that xprop shows in a line such as "_NET_SUPPORTING_WM_CHECK: window id # 0x20020b",
// as the decimal number that xdotool uses.
QString windowInXprop(const QByteArray &output)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(QString::fromLatin1(output));
    if (!match.hasMatch())
        return {};
    bool ok = false;
    const qulonglong window = match.captured(1).toULongLong(&ok, 16);
    return ok ? QString::number(window) : QString();
}

// State, CPU time and the kernel function it waits in, of a running process:
// enough to tell a process that is stuck from one that gets no CPU.
QString processDetails(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return QStringLiteral("no /proc entry");
    const QByteArray line = stat.readAll();
    // After "pid (name) ": state is the first field, utime and stime the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return QString::fromLatin1(line);
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    const double cpuSeconds = (fields[11].toDouble() + fields[12].toDouble()) / ticks;
    const QByteArray waitingIn = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray("?");
    return QStringLiteral("state %1, %2 s of CPU, waiting in %3")
        .arg(QString::fromLatin1(fields[0]))
        .arg(cpuSeconds, 0, 'f', 2)
        .arg(QString::fromLatin1(waitingIn));
}

}

XSession::XSession()
    : root(QDir::tempPath() + QStringLiteral("/korvan-e2e-XXXXXX")),
      testName(currentTestName())
{
}

XSession::~XSession()
{
    releaseWindowManager();
    if (QTest::currentTestFailed())
        keepEvidenceIn(evidenceFolder());
}

bool XSession::start()
{
    return prepareFolders() && startServer() && startWindowManager() && startHeartbeat() && settleKeyboard();
}

QString XSession::failure() const
{
    if (lastFailure.isEmpty())
        return lastFailure;
    return QStringLiteral("%1 (logs and screenshot: %2)").arg(lastFailure, evidenceFolder());
}

QString XSession::evidenceFolder() const
{
    return QStringLiteral("%1/%2-display%3").arg(evidenceFolderOfProgram(), testName, displayName.mid(1));
}

QString XSession::display() const
{
    return displayName;
}

QString XSession::filePath(const QString &name) const
{
    return root.filePath(name);
}

QString XSession::logText(const QString &name) const
{
    QFile log(root.filePath(name));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll().right(4000));
}

bool XSession::prepareFolders()
{
    removeLastRunsEvidence();
    if (!root.isValid()) {
        lastFailure = QStringLiteral("no temporary folder: %1").arg(root.errorString());
        return false;
    }
    const QDir folder(root.path());
    for (const char *name : {"home", "config", "data", "cache", "runtime"}) {
        if (!folder.mkpath(QLatin1String(name))) {
            lastFailure = QStringLiteral("cannot create %1").arg(root.filePath(QLatin1String(name)));
            return false;
        }
    }
    // Qt refuses a runtime folder that others may read.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

bool XSession::startServer()
{
    // -displayfd: the server takes the first free display and writes its number
    // to stdout once it accepts clients, so parallel tests never collide.
    // With KORVAN_E2E_VISIBLE set, Xephyr shows the display in a window on the
    // developer's own display instead.
    const bool visible = qEnvironmentVariableIsSet("KORVAN_E2E_VISIBLE");
    const QStringList screen = visible ? QStringList{QStringLiteral("-screen"), QStringLiteral("1024x768x24")}
                                       : QStringList{QStringLiteral("-screen"), QStringLiteral("0"),
                                                     QStringLiteral("1024x768x24")};
    QProcess *server = processes.add(visible ? QStringLiteral("Xephyr") : QStringLiteral("Xvfb"),
                                  QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")} + screen
                                      + QStringList{QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                    QStringLiteral("-noreset")});
    server->setStandardErrorFile(root.filePath(QStringLiteral("xvfb.err")));
    server->start();
    QByteArray announced;
    QElapsedTimer clock;
    clock.start();
    while (!announced.contains('\n') && server->state() != QProcess::NotRunning
           && clock.elapsed() < kStartDeadlineMs) {
        server->waitForReadyRead(kPollMs);
        announced += server->readAllStandardOutput();
    }
    bool isNumber = false;
    announced.trimmed().toInt(&isNumber);
    if (!announced.contains('\n') || !isNumber) {
        lastFailure = QStringLiteral("%1 gave no display (%2): %3")
                          .arg(server->program(), describe(*server), logText(QStringLiteral("xvfb.err")));
        return false;
    }
    displayName = QLatin1Char(':') + QString::fromLatin1(announced.trimmed());
    return true;
}

bool XSession::startWindowManager()
{
    manager = launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, QStringLiteral("openbox"));
    // openbox announces its window on the root window (_NET_SUPPORTING_WM_CHECK)
    // early in its start-up, then loads its theme and menus, and puts the input
    // focus on that window as the last step before it serves the display. From
    // then on a wait of a test counts the time of the program under test alone.
    QString stage = QStringLiteral("announced no window");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartDeadlineMs && manager->state() != QProcess::NotRunning) {
        const QString announced = announcedManagerWindow();
        if (!announced.isEmpty()) {
            const QString focus = inputFocus();
            if (focus == announced)
                return true;
            stage = QStringLiteral("announced window %1 but the input focus is on %2").arg(announced, focus);
        }
        QTest::qWait(kPollMs);
    }
    lastFailure = QStringLiteral("openbox did not come up on %1 (%2; %3): %4")
                      .arg(displayName, describe(*manager), stage, logText(QStringLiteral("openbox.err")));
    return false;
}

constexpr int kDesktopPopupMs = 1200;

bool XSession::startHeartbeat()
{
    // Seen under load: openbox alive, announced and idle (asleep in poll, 0.05 s
    // of CPU in a minute) while a desktop switch asked of it went unanswered
    // for that minute; the first map of korvan's window went unanswered alike.
    // A property of the root window that changes twice a second, as long as
    // the session lasts, gives openbox a new event to wake up to.
    QProcess *heartbeat = launch(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("n=0; while xprop -root -f _KORVAN_E2E_HEARTBEAT 32c -set _KORVAN_E2E_HEARTBEAT \"$n\"; "
                        "do n=$((n + 1)); sleep 0.5; done")},
        QStringLiteral("heartbeat"));
    return heartbeat->state() == QProcess::Running;
}

bool XSession::settleKeyboard()
{
    // The first synthetic key on a display changes its keyboard map, and openbox
    // then lets go of its key bindings and takes them again: an Alt+F4 sent first
    // could slip past openbox to the program. So the map changes here, and a
    // desktop switch there and back, which openbox handles after the change,
    // shows that the bindings are back.
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Shift_L")}))
        return false;
    if (!switchDesktop(1) || !switchDesktop(0))
        return false;
    // Openbox shows the desktop's name in the middle of the screen for 875 ms
    // after a switch; a window placed there would be photographed under it.
    QTest::qWait(kDesktopPopupMs);
    return true;
}

bool XSession::switchDesktop(int desktop)
{
    const QString wanted = QString::number(desktop);
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), wanted}))
        return false;
    QByteArray current;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartDeadlineMs && manager->state() != QProcess::NotRunning) {
        if (run(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")}, &current) && current.trimmed() == wanted)
            return true;
        QTest::qWait(kPollMs);
    }
    lastFailure = QStringLiteral("openbox did not switch to desktop %1 (%2; on desktop %3): %4")
                      .arg(wanted, describe(*manager), QString::fromLatin1(current.trimmed()),
                           logText(QStringLiteral("openbox.err")));
    return false;
}

QString XSession::announcedManagerWindow()
{
    // A window manager that ended leaves the property behind, naming a window
    // that is gone; a live one names its window there too.
    QByteArray onRoot;
    QByteArray onWindow;
    if (!run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &onRoot))
        return {};
    const QString window = windowInXprop(onRoot);
    if (window.isEmpty()
        || !run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                &onWindow)
        || windowInXprop(onWindow) != window)
        return {};
    return window;
}

QString XSession::inputFocus()
{
    QByteArray focus;
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, &focus))
        return {};
    return QString::fromLatin1(focus.trimmed());
}

QString XSession::windowManagerState()
{
    const QString failureBefore = lastFailure;
    QString state = QStringLiteral("openbox not started");
    if (manager != nullptr) {
        const QString announced = announcedManagerWindow();
        state = QStringLiteral("openbox %1, %2")
                    .arg(describe(*manager),
                         announced.isEmpty() ? QStringLiteral("no live window announced on the root window")
                                             : QStringLiteral("announcing window %1").arg(announced));
    }
    lastFailure = failureBefore;
    return state;
}

void XSession::writeEvidence(const QString &folder, const QString &name, const QByteArray &text) const
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qWarning("e2e: cannot write %s", qPrintable(file.fileName()));
}

QByteArray XSession::processStates() const
{
    QByteArray text;
    for (const std::unique_ptr<QProcess> &each : processes.all()) {
        const QProcess &process = *each;
        const QString state = process.state() == QProcess::Running
                                  ? QStringLiteral("running as %1: %2")
                                        .arg(process.processId())
                                        .arg(processDetails(process.processId()))
                                  : describe(process);
        const QString command = (QStringList{process.program()} + process.arguments()).join(QLatin1Char(' '));
        text += QStringLiteral("%1\n    %2\n").arg(command, state).toLocal8Bit();
    }
    return text;
}

void XSession::keepEvidenceIn(const QString &folder)
{
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) {
        qWarning("e2e: cannot create %s", qPrintable(folder));
        return;
    }
    // The logs and settings of the session's programs, as they are now.
    QDirIterator files(root.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        const QString relative = QDir(root.path()).relativeFilePath(file.filePath());
        if (file.size() <= kLargestKeptFile && QDir(folder).mkpath(QFileInfo(relative).path()))
            QFile::copy(file.filePath(), QDir(folder).filePath(relative));
    }
    QByteArray state = processStates();
    if (!displayName.isEmpty()) {
        state += QStringLiteral("window manager: %1\n").arg(windowManagerState()).toLocal8Bit();
        QByteArray output;
        if (run(QStringLiteral("import"), {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"),
                                           QStringLiteral("png:-")},
                &output))
            writeEvidence(folder, QStringLiteral("screen.png"), output);
        else
            state += QStringLiteral("no screenshot: %1\n").arg(lastFailure).toLocal8Bit();
        run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}, &output);
        writeEvidence(folder, QStringLiteral("windows.txt"), output);
        run(QStringLiteral("xprop"), {QStringLiteral("-root")}, &output);
        writeEvidence(folder, QStringLiteral("root-properties.txt"), output);
    }
    writeEvidence(folder, QStringLiteral("processes.txt"), state);
    qWarning("e2e: the logs, a screenshot of the display and the state of the processes are in %s",
             qPrintable(folder));
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : kForeignVariables)
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    if (!sessionBusAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBusAddress);
    return environment;
}

void XSession::setSessionBus(const QString &address)
{
    sessionBusAddress = address;
}

QProcess *XSession::launch(const QString &program, const QStringList &arguments, const QString &log,
                           const QString &workingFolder)
{
    return processes.launch(program, arguments, environment(),
                            workingFolder.isEmpty() ? root.filePath(QStringLiteral("home")) : workingFolder,
                            root.filePath(log + QStringLiteral(".out")), root.filePath(log + QStringLiteral(".err")),
                            &lastFailure);
}

bool XSession::run(const QString &tool, const QStringList &arguments, QByteArray *output)
{
    return runTool(environment(), tool, arguments, output, &lastFailure);
}

QStringList XSession::visibleWindowsOf(qint64 pid)
{
    QByteArray found;
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(pid)},
             &found))
        return {};
    return QString::fromLatin1(found).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XSession::windowName(const QString &window)
{
    QByteArray name;
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}, &name))
        return {};
    if (name.endsWith('\n'))
        name.chop(1);
    return QString::fromUtf8(name);
}

QString XSession::activeWindow()
{
    QByteArray window;
    if (!run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &window))
        return {};
    return QString::fromLatin1(window.trimmed());
}

QImage XSession::grabWindow(const QString &window)
{
    QByteArray png;
    if (!run(QStringLiteral("import"), {QStringLiteral("-silent"), QStringLiteral("-window"), window,
                                        QStringLiteral("png:-")},
             &png))
        return {};
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
}

bool XSession::typeText(const QString &text)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

bool XSession::pressKeys(const QStringList &keys)
{
    return run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
}

bool XSession::pressKeysHolding(const QString &modifier, const QStringList &keys)
{
    return run(QStringLiteral("xdotool"), QStringList{QStringLiteral("keydown"), modifier, QStringLiteral("key"),
                                                      QStringLiteral("--delay"), QStringLiteral("40")}
                                              + keys + QStringList{QStringLiteral("keyup"), modifier});
}

bool XSession::holdWindowManager()
{
    return manager != nullptr && manager->state() == QProcess::Running && ::kill(manager->processId(), SIGSTOP) == 0;
}

bool XSession::releaseWindowManager()
{
    return manager != nullptr && manager->state() == QProcess::Running && ::kill(manager->processId(), SIGCONT) == 0;
}

bool XSession::clickAt(const QString &window, const QPoint &point)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                           QString::number(point.x()), QString::number(point.y()),
                                           QStringLiteral("click"), QStringLiteral("1")});
}

bool XSession::closeWithWindowManager(const QString &window)
{
    return run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
}

bool XSession::moveWindow(const QString &window, const QPoint &frameTopLeft)
{
    // A move request that names NorthWest gravity itself: a window that Qt
    // let the window manager place asks for Static gravity, under which a
    // plain configure request would place the client area, not the frame.
    return run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), window, QStringLiteral("-e"),
                                          QStringLiteral("1,%1,%2,-1,-1").arg(frameTopLeft.x()).arg(frameTopLeft.y())});
}

QRect XSession::frameGeometry(const QString &window)
{
    // xdotool getwindowgeometry adds the frame's offset twice under a reparenting
    // window manager; xwininfo gives the client area as the server places it.
    QByteArray info;
    QByteArray extents;
    if (!run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, &info)
        || !run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}, &extents))
        return {};
    const QString text = QString::fromLatin1(info);
    const std::optional<int> x = numberAfter(text, QStringLiteral("Absolute upper-left X"));
    const std::optional<int> y = numberAfter(text, QStringLiteral("Absolute upper-left Y"));
    const std::optional<int> width = numberAfter(text, QStringLiteral("Width"));
    const std::optional<int> height = numberAfter(text, QStringLiteral("Height"));
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QRegularExpressionMatch frame =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(QString::fromLatin1(extents));
    if (!x || !y || !width || !height || !frame.hasMatch()) {
        lastFailure = QStringLiteral("no geometry of window %1: %2 %3")
                          .arg(window, text, QString::fromLatin1(extents));
        return {};
    }
    const int left = frame.captured(1).toInt();
    const int right = frame.captured(2).toInt();
    const int top = frame.captured(3).toInt();
    const int bottom = frame.captured(4).toInt();
    return {*x - left, *y - top, *width + left + right, *height + top + bottom};
}

bool XSession::windowExists(const QString &window)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
}

}
