#include "xsession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/prctl.h>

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

constexpr int kStopDeadlineMs = 5000;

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

QString describe(const QProcess &process)
{
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("still running");
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("killed or crashed (%1)").arg(process.errorString());
    return QStringLiteral("exited with %1").arg(process.exitCode());
}

}

XSession::XSession()
    : root(QDir::tempPath() + QStringLiteral("/korvan-e2e-XXXXXX"))
{
}

XSession::~XSession()
{
    for (auto it = started.rbegin(); it != started.rend(); ++it)
        stop(**it);
}

void XSession::stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (process.waitForFinished(kStopDeadlineMs))
        return;
    process.kill();
    process.waitForFinished(kStopDeadlineMs);
}

QProcess *XSession::newProcess()
{
    auto process = std::make_unique<QProcess>();
    // A test process that is killed must not leave servers behind.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    started.push_back(std::move(process));
    return started.back().get();
}

bool XSession::start()
{
    return prepareFolders() && startServer() && startWindowManager();
}

QString XSession::failure() const
{
    return lastFailure;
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
    QProcess *server = newProcess();
    server->setStandardErrorFile(root.filePath(QStringLiteral("xvfb.err")));
    // -displayfd: the server takes the first free display and writes its number
    // to stdout once it accepts clients, so parallel tests never collide.
    server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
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
        lastFailure = QStringLiteral("Xvfb gave no display (%1): %2").arg(describe(*server), logText(QStringLiteral("xvfb.err")));
        return false;
    }
    displayName = QLatin1Char(':') + QString::fromLatin1(announced.trimmed());
    return true;
}

bool XSession::startWindowManager()
{
    QProcess *manager = launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, QStringLiteral("openbox"));
    QElapsedTimer clock;
    clock.start();
    // wmctrl -m succeeds once a window manager has announced itself on the display.
    while (clock.elapsed() < kStartDeadlineMs && manager->state() != QProcess::NotRunning) {
        if (run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}))
            return true;
        QTest::qWait(kPollMs);
    }
    lastFailure = QStringLiteral("openbox did not come up on %1 (%2): %3")
                      .arg(displayName, describe(*manager), logText(QStringLiteral("openbox.err")));
    return false;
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
    return environment;
}

QProcess *XSession::launch(const QString &program, const QStringList &arguments, const QString &log,
                           const QString &workingFolder)
{
    QProcess *process = newProcess();
    process->setProcessEnvironment(environment());
    process->setStandardOutputFile(root.filePath(log + QStringLiteral(".out")));
    process->setStandardErrorFile(root.filePath(log + QStringLiteral(".err")));
    process->setWorkingDirectory(workingFolder.isEmpty() ? root.filePath(QStringLiteral("home")) : workingFolder);
    process->start(program, arguments);
    if (!process->waitForStarted(kStartDeadlineMs))
        lastFailure = QStringLiteral("%1 did not start: %2").arg(program, process->errorString());
    return process;
}

bool XSession::run(const QString &tool, const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(tool, arguments);
    if (!process.waitForStarted(kStartDeadlineMs)) {
        lastFailure = QStringLiteral("%1 did not start: %2").arg(tool, process.errorString());
        return false;
    }
    if (!process.waitForFinished(kWaitDeadlineMs)) {
        process.kill();
        process.waitForFinished(kStopDeadlineMs);
        lastFailure = QStringLiteral("%1 %2 did not finish").arg(tool, arguments.join(QLatin1Char(' ')));
        return false;
    }
    if (output != nullptr)
        *output = process.readAllStandardOutput();
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    lastFailure.clear();
    if (!ok)
        lastFailure = QStringLiteral("%1 %2: %3 %4")
                          .arg(tool, arguments.join(QLatin1Char(' ')), describe(process),
                               QString::fromLocal8Bit(process.readAllStandardError()));
    return ok;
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
