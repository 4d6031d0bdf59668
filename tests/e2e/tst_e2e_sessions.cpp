// Whole sessions against a model: a user drives the real program (keys,
// clicks, wheel steps, the go-to box, the inspector), another program writes
// the file, a debugger steers it on the session bus and stops it, and after
// each action the file, the page start and the selected offset must be what
// the model of the user's rules says. The kept sessions (tests/e2e/sessions/)
// are replayed first, then a fixed seed on each route a key takes (X11 keys;
// Wayland keys from wtype under sway; X11 keys through a screen reader's
// keystroke listener); run_sessions.sh runs random seeds.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <optional>
#include <set>

#include "korvanwindow.h"
#include "privatebus.h"
#include "readerprobe.h"
#include "sessiongenerator.h"
#include "sessionmodel.h"
#include "sessionroute.h"
#include "waylandsession.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::XSession;
using sessions::Action;
using sessions::Kind;
using sessions::Route;
using sessions::SessionModel;

namespace {

const QString kInterface = QStringLiteral("io.github.korvan.Korvan1");
const QString kPath = QStringLiteral("/io/github/korvan/Korvan");
const QString kGoToTitle = QStringLiteral("Go To Offset");
const QString kTypingTarget = QStringLiteral(KORVAN_TYPING_TARGET);
// The scroll bar lies at (407, 21), 16 x 65 px: its arrows are 14 px high,
// and its thumb rests at the top, 26 px long, with the trough below it.
constexpr QPoint kBarUpArrow(415, 28);
constexpr QPoint kBarDownArrow(415, 79);
constexpr QPoint kBarTrough(415, 66);
// Another program's window, away from the main window and the inspector.
constexpr QPoint kOtherWindowPlace(600, 560);
// A key going down, as the reader's listener reports it (pyatspi's KEY_PRESSED_EVENT).
constexpr int kKeyPressedEvent = 0;
// The fixed sessions of the ctest run: one a route, and one longer among the
// cell's keys, the clipboard, Caps Lock, the row labels and second starts (on
// the reader's route, as its seed gives); and the length of a session by hand.
constexpr std::uint64_t kFixedSeed = 20270103;
constexpr int kFixedActionsPerRoute = 40;
constexpr std::uint64_t kFixedLongSeed = 20270135;
constexpr int kFixedActions = 120;
// Kinds the fixed session leaves out while the program and the user's rules
// differ there (run_sessions.sh --without finds them).
const std::set<Kind> kOpenFindings = {};
// How long an action's outcome may take to show before the session fails:
// it only ends a wait for something that will not come.
constexpr int kOutcomeDeadlineMs = 10000;
// A shortening of a failed session stops after so many tries, or once it
// has taken so long (in ctest, or by hand), and keeps what it has by then.
constexpr int kShrinkTries = 80;
constexpr qint64 kShrinkBudgetMs = 4 * 60 * 1000;
constexpr qint64 kShrinkByHandBudgetMs = 30 * 60 * 1000;
// Qt Test ends a test function after 5 minutes unless told otherwise.
constexpr char kFunctionTimeoutMs[] = "3600000";

std::vector<std::uint8_t> startBytes()
{
    const QByteArray pages = e2e::numberedPages(8);
    return {pages.begin(), pages.end()};
}

QString lineOf(const Action &action)
{
    return QString::fromStdString(sessions::toLine(action));
}

// A replay's actions; its route is X11 unless a line names another.
std::vector<Action> readSession(const QString &path, Route *route, QString *problem)
{
    std::vector<Action> actions;
    *route = Route::X11;
    std::ifstream in(QFile::encodeName(path).toStdString());
    if (!in) {
        *problem = QStringLiteral("cannot read %1").arg(path);
        return actions;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const auto action = sessions::fromLine(line);
        const auto named = sessions::routeOfLine(line);
        if (action)
            actions.push_back(*action);
        else if (named)
            *route = *named;
        else if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] != '#')
            *problem = QStringLiteral("%1:%2: no action: %3").arg(path).arg(number).arg(QString::fromStdString(line));
    }
    return actions;
}

bool writeSession(const QString &path, const QString &header, Route route, const std::vector<Action> &actions)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    out.write(header.toUtf8());
    out.write(QByteArray::fromStdString(sessions::routeLine(route)) + '\n');
    for (const Action &action : actions)
        out.write(lineOf(action).toUtf8() + '\n');
    return true;
}

QString hexBytes(const std::vector<std::uint8_t> &bytes, std::size_t from, std::size_t count)
{
    QStringList texts;
    for (std::size_t at = from; at < from + count && at < bytes.size(); ++at)
        texts << QStringLiteral("%1").arg(bytes[at], 2, 16, QLatin1Char('0'));
    return texts.join(QLatin1Char(' '));
}

// Where the file differs from the model's, a few offsets at most.
QString fileDifference(const std::vector<std::uint8_t> &expected, const std::vector<std::uint8_t> &found)
{
    QStringList differences;
    if (expected.size() != found.size())
        differences << QStringLiteral("size %1, expected %2").arg(found.size()).arg(expected.size());
    const std::size_t common = std::min(expected.size(), found.size());
    for (std::size_t at = 0; at < common && differences.size() < 8; ++at)
        if (expected[at] != found[at])
            differences << QStringLiteral("at %1: %2, expected %3 (expected around it: %4; found: %5)")
                               .arg(at, 0, 16)
                               .arg(found[at], 2, 16, QLatin1Char('0'))
                               .arg(expected[at], 2, 16, QLatin1Char('0'))
                               .arg(hexBytes(expected, at >= 2 ? at - 2 : 0, 6), hexBytes(found, at >= 2 ? at - 2 : 0, 6));
    return differences.join(QStringLiteral("; "));
}

bool hasSanitizerReport(const QString &errors)
{
    return errors.contains(QLatin1String("runtime error:")) || errors.contains(QLatin1String("ERROR: AddressSanitizer"))
           || errors.contains(QLatin1String("ERROR: LeakSanitizer"));
}

struct ToolRun {
    bool finished = false;
    bool succeeded = false;
    QString output;
};

ToolRun gdbus(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("gdbus"), arguments);
    ToolRun run;
    run.finished = tool.waitForFinished(kOutcomeDeadlineMs);
    if (!run.finished) {
        tool.kill();
        tool.waitForFinished();
    }
    run.succeeded = run.finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    run.output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError()).trimmed();
    return run;
}

// How a session ended: well, or with the action that went wrong and why.
struct Outcome {
    bool failed = false;
    // The program did something the model does not allow (a byte, a page
    // start, a selection, a crash, a sanitizer report, a hang), rather than
    // the fixture failing to drive it.
    bool programFault = false;
    int failedAction = -1;
    QString message;
};

// The accessibility bus of this test's private session bus, started for the
// first session on the reader's route and kept until the test ends. The one
// object lives in main().
class ReaderBus
{
public:
    ReaderBus() { current = this; }
    ~ReaderBus() { current = nullptr; }
    ReaderBus(const ReaderBus &) = delete;
    ReaderBus &operator=(const ReaderBus &) = delete;

    static bool serves(QString *failure)
    {
        if (current == nullptr) {
            *failure = QStringLiteral("no accessibility bus in this test");
            return false;
        }
        if (!current->tried)
            current->started = current->bus.start(&current->lastFailure);
        current->tried = true;
        *failure = current->lastFailure;
        return current->started;
    }

private:
    static ReaderBus *current;
    e2e::AccessibilityBus bus;
    bool tried = false;
    bool started = false;
    QString lastFailure;
};

ReaderBus *ReaderBus::current = nullptr;

// One session: a private display, the program on a file of its own, and the model.
class SessionRun
{
public:
    explicit SessionRun(Route route)
        : route(route), wayland(route == Route::Wayland ? std::make_unique<e2e::WaylandSession>() : nullptr),
          model(startBytes())
    {
    }

    bool start(QString *failure)
    {
        path = desktopFilePath(QStringLiteral("session.bin"));
        const std::vector<std::uint8_t> &bytes = model.file();
        const QByteArray content(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
        switch (route) {
        case Route::X11:
            return startOnX11(content, failure);
        case Route::Wayland:
            return startOnWayland(content, failure);
        case Route::Reader:
            return startWithReader(content, failure);
        }
        return false;
    }

    // The logs of the desktop and the program (its stderr with any sanitizer
    // report), a picture of the screen, and what the reader heard, in the folder.
    void keepEvidenceIn(const QString &folder)
    {
        if (route == Route::Wayland)
            wayland->keepEvidenceIn(folder);
        else
            session.keepEvidenceIn(folder);
        if (!reader)
            return;
        QFile heard(QDir(folder).filePath(QStringLiteral("reader-keys.txt")));
        if (!heard.open(QIODevice::WriteOnly))
            return;
        for (const QJsonObject &key : reader->all())
            heard.write(QJsonDocument(key).toJson(QJsonDocument::Compact) + '\n');
        heard.write(reader->errors().toUtf8());
    }

    const SessionModel &state() const { return model; }

    // Drives the action and waits for its outcome; false with the reason.
    bool perform(const Action &action, Outcome *outcome)
    {
        if (!deliver(action)) {
            outcome->message = QStringLiteral("could not drive it: %1 %2").arg(lastProblem, diagnostics());
            outcome->programFault = !running() || programRefused;
            return false;
        }
        model.apply(action);
        if (route == Route::Reader && action.kind == Kind::Digit)
            digitsTyped.push_back(action.text);
        return model.isStopped() || (awaitModel(outcome) && keysWentTheRoute(outcome));
    }

    // The end of a session: the program let go if stopped, its state once
    // more, then a close that must end it with 0 and no sanitizer report.
    bool finish(Outcome *outcome)
    {
        if (model.isStopped()) {
            ::kill(static_cast<pid_t>(processId()), SIGCONT);
            model.apply(Action(Kind::Continue));
        }
        QTest::qWait(300);
        if (!awaitModel(outcome) || !keysWentTheRoute(outcome))
            return false;
        const bool closed = route == Route::Wayland ? waylandKorvan->closesCleanly() : korvan.closesCleanly();
        const QString errors = QString::fromLocal8Bit(KorvanWindow::fileBytes(desktopFilePath(QStringLiteral("korvan.err"))));
        if (closed && !hasSanitizerReport(errors))
            return true;
        outcome->programFault = true;
        outcome->message = QStringLiteral("the close did not end the program cleanly: %1").arg(diagnostics());
        return false;
    }

private:
    bool startOnX11(const QByteArray &content, QString *failure);
    bool startOnWayland(const QByteArray &content, QString *failure);
    bool startWithReader(const QByteArray &content, QString *failure);
    QString desktopFilePath(const QString &name) const;
    qint64 processId() const;
    bool running() const;
    QString diagnostics() const;
    bool deliver(const Action &action);
    bool driveOnWayland(const Action &action);
    bool driveGoToOnWayland(const Action &action);
    bool driveAboutOnWayland();
    bool waitForMainOnWayland();
    bool keysWentTheRoute(Outcome *outcome);
    bool drive(const Action &action);
    bool driveGoTo(const Action &action);
    bool driveRow(int row);
    bool driveAbout();
    bool driveClip(const QString &text);
    bool driveBurst(const Action &action);
    bool driveSecondStart(const QString &offset);
    bool driveAway();
    bool driveBar(const QString &part);
    bool clickRowLabel(int row);
    bool storeThroughMap(std::int64_t offset, const std::vector<std::uint8_t> &bytes);
    bool writeThroughDescriptor(std::int64_t offset, const std::vector<std::uint8_t> &bytes);
    bool waitForActive(const QString &window);
    bool waitForInspector(bool shown);
    bool busGoTo(const QString &argument);
    bool signal(int number, bool stopped);
    bool awaitModel(Outcome *outcome);
    // The page start and the selected offset as the bus tells them.
    std::optional<std::pair<qint64, qint64>> shownPlace();
    QStringList busCall(const QString &method) const;

    Route route;
    XSession session;
    KorvanWindow korvan{session};
    std::unique_ptr<e2e::WaylandSession> wayland;
    std::unique_ptr<e2e::WaylandKorvan> waylandKorvan;
    std::unique_ptr<e2e::ReaderEvents> reader;
    // The digits typed so far, which the reader's listener must have heard in turn.
    std::vector<std::string> digitsTyped;
    SessionModel model;
    QString path;
    QString inspector;
    QString lastProblem;
    std::vector<std::unique_ptr<QProcess>> waitingCalls;
    QString otherWindow;
    // The action could not be driven because the program did what it must
    // not (a second start that opened a window of its own), not the fixture.
    bool programRefused = false;
    int secondStarts = 0;
};

QStringList SessionRun::busCall(const QString &method) const
{
    return {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
            QStringLiteral("io.github.korvan.Korvan.instance%1").arg(processId()), QStringLiteral("--object-path"),
            kPath, QStringLiteral("--method"), method, QStringLiteral("--")};
}

std::optional<std::pair<qint64, qint64>> SessionRun::shownPlace()
{
    const ToolRun run = gdbus(busCall(QStringLiteral("org.freedesktop.DBus.Properties.GetAll")) + QStringList{kInterface});
    static const QRegularExpression pageStart(QStringLiteral("'PageStart': <(?:int64 )?(-?\\d+)>"));
    static const QRegularExpression selected(QStringLiteral("'SelectedOffset': <(?:int64 )?(-?\\d+)>"));
    const auto start = pageStart.match(run.output);
    const auto offset = selected.match(run.output);
    if (!run.succeeded || !start.hasMatch() || !offset.hasMatch())
        return std::nullopt;
    return std::make_pair(start.captured(1).toLongLong(), offset.captured(1).toLongLong());
}

// Seen twice in a row, so that a key still on its way has had its chance to do harm.
bool SessionRun::awaitModel(Outcome *outcome)
{
    QElapsedTimer clock;
    clock.start();
    int agreeing = 0;
    QString seen;
    while (clock.elapsed() < kOutcomeDeadlineMs && running()) {
        const QByteArray fileNow = KorvanWindow::fileBytes(path);
        const std::vector<std::uint8_t> found(fileNow.begin(), fileNow.end());
        const auto place = shownPlace();
        QStringList wrong;
        if (found != model.file())
            wrong << QStringLiteral("file: ") + fileDifference(model.file(), found);
        if (!place)
            wrong << QStringLiteral("no answer on the bus");
        else if (place->first != model.pageStart() || place->second != model.selectedOffset())
            wrong << QStringLiteral("page start %1, selected %2; expected page start %3, selected %4")
                         .arg(place->first, 0, 16)
                         .arg(place->second, 0, 16)
                         .arg(model.pageStart(), 0, 16)
                         .arg(model.selectedOffset(), 0, 16);
        seen = wrong.join(QStringLiteral("; "));
        agreeing = wrong.isEmpty() ? agreeing + 1 : 0;
        if (agreeing == 2)
            return true;
        QTest::qWait(e2e::kPollMs);
    }
    outcome->programFault = true;
    outcome->message = running() ? seen : QStringLiteral("the program ended: ") + diagnostics();
    return false;
}

bool SessionRun::waitForActive(const QString &window)
{
    if (QTest::qWaitFor([&] { return session.activeWindow() == window; }, kOutcomeDeadlineMs))
        return true;
    lastProblem = QStringLiteral("window %1 never became active (active: %2)").arg(window, session.activeWindow());
    return false;
}

bool SessionRun::waitForInspector(bool shown)
{
    const bool seen = QTest::qWaitFor(
        [&] {
            inspector.clear();
            for (const QString &window : korvan.visibleWindows())
                if (session.windowName(window).startsWith(QLatin1String("Inspector")))
                    inspector = window;
            return inspector.isEmpty() != shown;
        },
        kOutcomeDeadlineMs);
    if (!seen)
        lastProblem = shown ? QStringLiteral("Ctrl+I brought up no inspector") : QStringLiteral("Ctrl+I left the inspector up");
    return seen;
}

bool SessionRun::busGoTo(const QString &argument)
{
    const ToolRun run = gdbus(busCall(kInterface + QStringLiteral(".GoTo")) + QStringList{argument});
    const bool taken = SessionModel::busOffset(argument.toStdString()).has_value();
    if (run.finished && run.succeeded == taken)
        return true;
    lastProblem = QStringLiteral("GoTo(%1) answered \"%2\"; it should be %3")
                      .arg(argument, run.output, taken ? QStringLiteral("taken") : QStringLiteral("refused"));
    return false;
}

bool SessionRun::signal(int number, bool stopped)
{
    const auto pid = static_cast<pid_t>(processId());
    if (::kill(pid, number) != 0)
        return false;
    return QTest::qWaitFor([&] { return e2e::isStopped(pid) == stopped; }, kOutcomeDeadlineMs);
}

bool SessionRun::writeThroughDescriptor(std::int64_t offset, const std::vector<std::uint8_t> &bytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const ssize_t written = ::pwrite(descriptor, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    ::close(descriptor);
    return written == static_cast<ssize_t>(bytes.size());
}

// A store raises no report of the file watch; the page's timer shows it.
bool SessionRun::storeThroughMap(std::int64_t offset, const std::vector<std::uint8_t> &bytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const auto length = static_cast<std::size_t>(offset) + bytes.size();
    void *map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    ::close(descriptor);
    if (map == MAP_FAILED)
        return false;
    std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t *>(map) + offset);
    return ::munmap(map, length) == 0;
}

bool SessionRun::driveRow(int row)
{
    // The inspector's value field of each row: 20 px a row from y 6, at x 138.
    const QPoint field(200, 6 + 20 * row + 9);
    return session.clickAt(inspector, field) && waitForActive(inspector) && session.pressKeys({QStringLiteral("ctrl+a")});
}

bool SessionRun::driveGoTo(const Action &action)
{
    if (!session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}) || korvan.waitForOwnWindow(kGoToTitle).isEmpty())
        return false;
    if (!session.typeText(QString::fromStdString(action.text)))
        return false;
    QStringList keys;
    if (action.kind == Kind::GoToBusy) {
        // The call reaches the program while the box is open; it may answer
        // at once or only once the box is closed.
        auto call = std::make_unique<QProcess>();
        call->start(QStringLiteral("gdbus"),
                    busCall(kInterface + QStringLiteral(".GoTo")) + QStringList{QStringLiteral("0x%1").arg(action.number, 0, 16)});
        call->waitForFinished(3000);
        waitingCalls.push_back(std::move(call));
    }
    const bool cancel = action.kind == Kind::GoToCancel || (action.kind == Kind::GoToBusy && action.cancel);
    keys << (cancel ? QStringLiteral("Escape") : QStringLiteral("Return"));
    // A refused answer keeps the box open; the user then gives up.
    if (!cancel && !SessionModel::answerPageStart(action.text))
        keys << QStringLiteral("Escape");
    for (char digit : action.then)
        keys << QString(QLatin1Char(digit));
    // Ten milliseconds apart: the keys after Enter come while the box closes.
    return session.run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("10")} + keys)
           && waitForActive(korvan.mainWindow());
}

bool SessionRun::driveAbout()
{
    if (!session.pressKeys({QStringLiteral("F1")}))
        return false;
    const QString about = korvan.waitForOwnWindow(QStringLiteral("About Korvan"));
    if (about.isEmpty()) {
        lastProblem = QStringLiteral("F1 brought up no About window");
        return false;
    }
    return session.closeWithWindowManager(about) && waitForActive(korvan.mainWindow());
}

// As another program would: xclip serves the text until the clipboard is taken.
bool SessionRun::driveClip(const QString &text)
{
    const QString file = session.filePath(QStringLiteral("clip.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) != text.toUtf8().size())
        return false;
    out.close();
    const QStringList selection{QStringLiteral("-selection"), QStringLiteral("clipboard")};
    if (!session.run(QStringLiteral("xclip"), selection + QStringList{QStringLiteral("-i"), file}))
        return false;
    QByteArray held;
    if (session.run(QStringLiteral("xclip"), selection + QStringList{QStringLiteral("-o")}, &held) && held == text.toUtf8())
        return true;
    lastProblem = QStringLiteral("the clipboard holds \"%1\", not \"%2\"").arg(QString::fromUtf8(held), text);
    return false;
}

bool SessionRun::driveBurst(const Action &action)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool written = true;
    for (const auto &write : action.writes)
        written = written
                  && ::pwrite(descriptor, write.second.data(), write.second.size(), static_cast<off_t>(write.first))
                         == static_cast<ssize_t>(write.second.size());
    ::close(descriptor);
    return written;
}

// Handed to the running program, the second start ends with 0; a refused
// offset ends it with 2 before it looks for one.
bool SessionRun::driveSecondStart(const QString &offset)
{
    const bool taken = SessionModel::startOffset(offset.toStdString()).has_value();
    // Logs of its own: the running program's stay whole for the check at the end.
    const QString log = QStringLiteral("second-start-%1").arg(++secondStarts);
    QProcess *second = session.launch(KorvanWindow::builtProgram(), {QStringLiteral("--offset"), offset, path}, log);
    if (second->state() != QProcess::Running) {
        lastProblem = QStringLiteral("the second start did not start: ") + session.failure();
        return false;
    }
    programRefused = true;
    if (!second->waitForFinished(kOutcomeDeadlineMs)) {
        lastProblem = QStringLiteral("the second start did not end: it shows %1 window(s) of its own")
                          .arg(session.visibleWindowsOf(second->processId()).size());
        return false;
    }
    const QString errors = QString::fromLocal8Bit(KorvanWindow::fileBytes(session.filePath(log + QStringLiteral(".err"))));
    if (second->exitStatus() != QProcess::NormalExit || second->exitCode() != (taken ? 0 : 2) || hasSanitizerReport(errors)) {
        lastProblem = QStringLiteral("the second start ended with %1: %2").arg(second->exitCode()).arg(errors);
        return false;
    }
    programRefused = false;
    return !taken || waitForActive(korvan.mainWindow());
}

// The user turns to another program's window, then back through the window manager.
bool SessionRun::driveAway()
{
    if (otherWindow.isEmpty()) {
        QProcess *target = session.launch(kTypingTarget, {}, QStringLiteral("target"));
        const bool shown = QTest::qWaitFor(
            [&] {
                const QStringList windows = session.visibleWindowsOf(target->processId());
                otherWindow = windows.size() == 1 ? windows.first() : QString();
                return !otherWindow.isEmpty();
            },
            kOutcomeDeadlineMs);
        if (!shown || !session.moveWindow(otherWindow, kOtherWindowPlace)) {
            lastProblem = QStringLiteral("the other program shows no window");
            return false;
        }
    }
    return session.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), otherWindow}) && waitForActive(otherWindow)
           && session.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), korvan.mainWindow()})
           && waitForActive(korvan.mainWindow());
}

bool SessionRun::driveBar(const QString &part)
{
    const QPoint point = part == QLatin1String("up") ? kBarUpArrow : part == QLatin1String("down") ? kBarDownArrow : kBarTrough;
    return session.clickAt(korvan.mainWindow(), point) && waitForActive(korvan.mainWindow());
}

bool SessionRun::clickRowLabel(int row)
{
    const QRect labels = KorvanWindow::rowLabelsArea();
    const QPoint point(labels.center().x(), KorvanWindow::cellRect(row * KorvanWindow::kCells / 4).center().y());
    return session.clickAt(korvan.mainWindow(), point) && waitForActive(korvan.mainWindow());
}

// The routes: how the session starts the program and hands it the keys.

bool SessionRun::startOnX11(const QByteArray &content, QString *failure)
{
    session.setSessionBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    if (!session.start()) {
        *failure = session.failure();
        return false;
    }
    if (korvan.startOnFile(path, content))
        return true;
    *failure = korvan.diagnostics();
    return false;
}

bool SessionRun::startOnWayland(const QByteArray &content, QString *failure)
{
    wayland->setSessionBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    if (!wayland->start()) {
        *failure = wayland->failure();
        return false;
    }
    waylandKorvan = std::make_unique<e2e::WaylandKorvan>(*wayland);
    if (waylandKorvan->startOnFile(path, content))
        return true;
    *failure = waylandKorvan->diagnostics();
    return false;
}

// The listener registers before the program starts, with Qt's accessibility
// on in that program alone: Qt then hands each key to the listener first.
bool SessionRun::startWithReader(const QByteArray &content, QString *failure)
{
    if (!ReaderBus::serves(failure))
        return false;
    reader = std::make_unique<e2e::ReaderEvents>();
    if (!reader->listenToKeys()) {
        *failure = QStringLiteral("the reader's keystroke listener did not start: ") + reader->errors();
        return false;
    }
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const bool started = startOnX11(content, failure);
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    return started;
}

QString SessionRun::desktopFilePath(const QString &name) const
{
    return route == Route::Wayland ? wayland->filePath(name) : session.filePath(name);
}

qint64 SessionRun::processId() const
{
    return route == Route::Wayland ? waylandKorvan->processId() : korvan.processId();
}

bool SessionRun::running() const
{
    return route == Route::Wayland ? waylandKorvan->isRunning() : korvan.isRunning();
}

QString SessionRun::diagnostics() const
{
    return route == Route::Wayland ? waylandKorvan->diagnostics() : korvan.diagnostics();
}

bool SessionRun::deliver(const Action &action)
{
    return route == Route::Wayland ? driveOnWayland(action) : drive(action);
}

// Each digit typed reached the reader's listener, in turn, before the program:
// a key that went past the listener shows here even when it wrote its byte.
bool SessionRun::keysWentTheRoute(Outcome *outcome)
{
    if (!reader)
        return true;
    std::size_t heard = 0;
    const auto heardInTurn = [&] {
        heard = 0;
        for (const QJsonObject &key : reader->all())
            if (heard < digitsTyped.size() && key[QLatin1String("type")].toInt() == kKeyPressedEvent
                // With Caps Lock on and Shift held, the listener is told the small letter.
                && key[QLatin1String("name")].toString().compare(QString::fromStdString(digitsTyped[heard]), Qt::CaseInsensitive) == 0)
                ++heard;
        return heard == digitsTyped.size();
    };
    if (QTest::qWaitFor(heardInTurn, kOutcomeDeadlineMs))
        return true;
    outcome->programFault = true;
    outcome->message = QStringLiteral("the reader's keystroke listener heard %1 of the %2 digits typed (the first missing: %3): "
                                      "the keys went past it; listener: %4")
                           .arg(heard)
                           .arg(digitsTyped.size())
                           .arg(QString::fromStdString(digitsTyped[heard]), reader->errors());
    return false;
}

bool SessionRun::waitForMainOnWayland()
{
    const qint64 main = waylandKorvan->window().id;
    const bool focused = QTest::qWaitFor(
        [&] {
            const QList<e2e::SwayWindow> windows = wayland->windows();
            return std::any_of(windows.begin(), windows.end(),
                               [&](const e2e::SwayWindow &window) { return window.id == main && window.focused; });
        },
        kOutcomeDeadlineMs);
    if (!focused)
        lastProblem = QStringLiteral("the main window never had the keyboard again: %1").arg(wayland->failure());
    return focused;
}

bool SessionRun::driveGoToOnWayland(const Action &action)
{
    if (!wayland->pressHolding(QStringLiteral("ctrl"), QStringLiteral("g"))
        || !wayland->waitForFocusedWindow(processId(), kGoToTitle) || !wayland->type({QString::fromStdString(action.text)}))
        return false;
    if (action.kind == Kind::GoToBusy) {
        auto call = std::make_unique<QProcess>();
        call->start(QStringLiteral("gdbus"),
                    busCall(kInterface + QStringLiteral(".GoTo")) + QStringList{QStringLiteral("0x%1").arg(action.number, 0, 16)});
        call->waitForFinished(3000);
        waitingCalls.push_back(std::move(call));
    }
    const bool cancel = action.kind == Kind::GoToCancel || (action.kind == Kind::GoToBusy && action.cancel);
    QStringList keys{QStringLiteral("-k"), cancel ? QStringLiteral("Escape") : QStringLiteral("Return")};
    if (!cancel && !SessionModel::answerPageStart(action.text))
        keys << QStringLiteral("-k") << QStringLiteral("Escape");
    // Ten milliseconds apart: the keys after Enter come while the box closes.
    for (char digit : action.then)
        keys << QStringLiteral("-s") << QStringLiteral("10") << QStringLiteral("-k") << QString(QLatin1Char(digit));
    return wayland->type(keys) && waitForMainOnWayland();
}

bool SessionRun::driveAboutOnWayland()
{
    if (!wayland->type({QStringLiteral("-k"), QStringLiteral("F1")}))
        return false;
    const auto about = wayland->waitForFocusedWindow(processId(), QStringLiteral("About Korvan"));
    if (!about) {
        lastProblem = QStringLiteral("F1 brought up no About window: %1").arg(wayland->failure());
        return false;
    }
    return wayland->closeWindow(*about) && waitForMainOnWayland();
}

// The keys through a virtual keyboard (wtype), the windows through sway; what
// needs no desktop goes as on X11. The route carries no other kinds.
bool SessionRun::driveOnWayland(const Action &action)
{
    const QString text = QString::fromStdString(action.text);
    switch (action.kind) {
    case Kind::Digit:
    case Kind::Character:
        return wayland->type({QStringLiteral("--"), text});
    case Kind::Key:
        return wayland->type({QStringLiteral("-k"), text});
    case Kind::Modifier: {
        // The left one of each, as xdotool's names stand for.
        const QString key = text == QLatin1String("shift") ? QStringLiteral("Shift_L")
                            : text == QLatin1String("ctrl") ? QStringLiteral("Control_L")
                                                            : QStringLiteral("Alt_L");
        return wayland->type({QStringLiteral("-k"), key});
    }
    case Kind::GoTo:
    case Kind::GoToCancel:
    case Kind::GoToBusy:
        return driveGoToOnWayland(action);
    case Kind::About:
        return driveAboutOnWayland();
    case Kind::Activate:
        return gdbus(busCall(kInterface + QStringLiteral(".Activate"))).succeeded && waitForMainOnWayland();
    default:
        return drive(action);
    }
}

bool SessionRun::drive(const Action &action)
{
    const QString text = QString::fromStdString(action.text);
    switch (action.kind) {
    case Kind::Digit:
    case Kind::Character:
        return session.typeText(text);
    case Kind::Key:
    case Kind::Modifier:
        return session.pressKeys({text});
    case Kind::Click:
        return session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(static_cast<int>(action.number)).center())
               && (model.isStopped() || waitForActive(korvan.mainWindow()));
    case Kind::Wheel: {
        // Over the scroll bar, right of the grid, or over a cell of the page.
        const QPoint over = action.text == "page" ? KorvanWindow::cellRect(37).center() : QPoint(415, 50);
        return session.run(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QStringLiteral("--window"), korvan.mainWindow(),
                            QString::number(over.x()), QString::number(over.y()), QStringLiteral("click"),
                            action.number > 0 ? QStringLiteral("5") : QStringLiteral("4")});
    }
    case Kind::GoTo:
    case Kind::GoToCancel:
    case Kind::GoToBusy:
        return driveGoTo(action);
    case Kind::Inspector:
        return session.pressKeys({QStringLiteral("ctrl+i")}) && waitForInspector(!model.inspectorShown());
    case Kind::Row:
        return driveRow(static_cast<int>(action.number));
    case Kind::Entry: {
        if (!model.rowTextSelected() && !session.pressKeys({QStringLiteral("ctrl+a")}))
            return false;
        // xdotool would take a leading minus for an option of its own.
        const bool negative = text.startsWith(QLatin1Char('-'));
        return (!negative || session.pressKeys({QStringLiteral("minus")})) && session.typeText(negative ? text.mid(1) : text);
    }
    case Kind::Write:
        return writeThroughDescriptor(action.number, action.bytes);
    case Kind::MapStore:
        return storeThroughMap(action.number, action.bytes);
    case Kind::Pause:
        QTest::qWait(static_cast<int>(action.number));
        return true;
    case Kind::BusGoTo:
        return busGoTo(text);
    case Kind::Stop:
        return signal(SIGSTOP, true);
    case Kind::Continue:
        return signal(SIGCONT, false);
    case Kind::About:
        return driveAbout();
    case Kind::Resize:
        return ::truncate(QFile::encodeName(path).constData(), static_cast<off_t>(action.number)) == 0;
    case Kind::Activate:
        return gdbus(busCall(kInterface + QStringLiteral(".Activate"))).succeeded && waitForActive(korvan.mainWindow());
    case Kind::CapsLock:
        return session.pressKeys({QStringLiteral("Caps_Lock")});
    case Kind::Clip:
        return driveClip(text);
    case Kind::Copy:
        return session.pressKeys({QStringLiteral("ctrl+c")});
    case Kind::Cut:
        return session.pressKeys({QStringLiteral("ctrl+x")});
    case Kind::Paste:
        return session.pressKeys({QStringLiteral("ctrl+v")});
    case Kind::Home:
        return session.pressKeys({QStringLiteral("Home")});
    case Kind::End:
        return session.pressKeys({QStringLiteral("End")});
    case Kind::Label:
        return clickRowLabel(static_cast<int>(action.number));
    case Kind::Bar:
        return driveBar(text);
    case Kind::Burst:
        return driveBurst(action);
    case Kind::SecondStart:
        return driveSecondStart(text);
    case Kind::Away:
        return driveAway();
    case Kind::Rename: {
        QByteArray saved(reinterpret_cast<const char *>(model.file().data()), int(model.file().size()));
        for (std::size_t n = 0; n < action.bytes.size(); ++n)
            saved[int(action.number) + int(n)] = static_cast<char>(action.bytes[n]);
        return e2e::saveByRename(path, saved);
    }
    }
    return false;
}

using Drawer = std::function<std::optional<Action>(const SessionModel &)>;

Outcome playActions(SessionRun &run, std::vector<Action> *actions, const Drawer &more);

// The actions in turn on the route; `more` draws the next one of a generated
// session. A session that fails keeps its evidence in the folder, if one is named.
Outcome runActions(std::vector<Action> *actions, Route route, const Drawer &more, const QString &evidence = {})
{
    SessionRun run(route);
    const Outcome outcome = playActions(run, actions, more);
    if (outcome.failed && !evidence.isEmpty()) {
        QDir(evidence).removeRecursively();
        QDir().mkpath(evidence);
        run.keepEvidenceIn(evidence);
    }
    return outcome;
}

Outcome playActions(SessionRun &run, std::vector<Action> *actions, const Drawer &more)
{
    Outcome outcome;
    QString failure;
    if (!run.start(&failure)) {
        outcome.failed = true;
        outcome.message = QStringLiteral("the session did not start: ") + failure;
        return outcome;
    }
    for (std::size_t index = 0;; ++index) {
        if (index == actions->size()) {
            const auto drawn = more ? more(run.state()) : std::nullopt;
            if (!drawn)
                break;
            actions->push_back(*drawn);
        }
        const Action &action = (*actions)[index];
        if (!run.state().applicable(action)) {
            outcome.failed = true;
            outcome.failedAction = static_cast<int>(index);
            outcome.message = QStringLiteral("the action means nothing here");
            return outcome;
        }
        if (!run.perform(action, &outcome)) {
            outcome.failed = true;
            outcome.failedAction = static_cast<int>(index);
            return outcome;
        }
    }
    if (!run.finish(&outcome)) {
        outcome.failed = true;
        outcome.failedAction = static_cast<int>(actions->size());
    }
    return outcome;
}

// Whether the route drives, and the model takes, every action of the list,
// in turn, from the start.
bool isPlayable(const std::vector<Action> &actions, Route route)
{
    SessionModel model(startBytes());
    for (const Action &action : actions) {
        if (!sessions::carries(route, action.kind) || !model.applicable(action))
            return false;
        model.apply(action);
    }
    return true;
}

// Still fails at its last action (or at its end), as the session did: a
// shorter session that fails on the way shows another fault, or the same one
// less plainly.
bool stillFails(std::vector<Action> candidate, bool atEnd, Route route)
{
    if (!isPlayable(candidate, route))
        return false;
    const int last = static_cast<int>(candidate.size()) - (atEnd ? 0 : 1);
    const Outcome outcome = runActions(&candidate, route, {});
    return outcome.programFault && outcome.failedAction == last;
}

// Drops runs of actions, halving their length, while the session still fails.
std::vector<Action> shrink(std::vector<Action> actions, bool atEnd, Route route, qint64 budgetMs)
{
    int tries = 0;
    QElapsedTimer clock;
    clock.start();
    const auto mayTry = [&] { return tries < kShrinkTries && clock.elapsed() < budgetMs; };
    // Runs of half the length each round, and of two before single actions:
    // an action and the one that undoes it go together.
    const auto shorter = [](std::size_t chunk) { return chunk > 2 && chunk / 2 < 2 ? std::size_t{2} : chunk / 2; };
    for (std::size_t chunk = std::max<std::size_t>(1, actions.size() / 2); chunk >= 1 && mayTry(); chunk = shorter(chunk)) {
        for (std::size_t from = 0; from < actions.size() && mayTry();) {
            std::vector<Action> candidate = actions;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(from),
                            candidate.begin() + static_cast<std::ptrdiff_t>(std::min(actions.size(), from + chunk)));
            if (!isPlayable(candidate, route)) {
                from += chunk;
                continue;
            }
            ++tries;
            if (stillFails(candidate, atEnd, route))
                actions = candidate;
            else
                from += chunk;
        }
        if (chunk == 1)
            break;
    }
    return actions;
}

QString describe(const Outcome &outcome, const std::vector<Action> &actions, const QString &origin)
{
    const QString failing = outcome.failedAction >= 0 && outcome.failedAction < int(actions.size())
                                ? lineOf(actions[static_cast<std::size_t>(outcome.failedAction)])
                                : QStringLiteral("the end of the session");
    return QStringLiteral("%1, action %2 (%3): %4").arg(origin).arg(outcome.failedAction + 1).arg(failing, outcome.message);
}

// Where the replay of a failed generated session is written, shortened.
QString findingsFolder()
{
    const QString named = qEnvironmentVariable("KORVAN_SESSIONS_FINDINGS");
    return named.isEmpty() ? e2e::evidenceFolderOfProgram() : named;
}

// Runs a generated session on its seed's route; on a failure, writes its
// replay, shortened, and says where it is with what failed, beside the
// evidence of the session as it was found and of the shortened one.
QString runGenerated(std::uint64_t seed, int count, const std::set<Kind> &excluded, qint64 shrinkBudgetMs)
{
    const Route route = sessions::routeOfSeed(seed);
    sessions::SessionGenerator generator(seed, excluded, route);
    std::vector<Action> actions;
    int drawn = 0;
    const QString stem = QStringLiteral("%1/seed-%2").arg(findingsFolder()).arg(seed);
    const Outcome outcome = runActions(&actions, route, [&](const SessionModel &model) -> std::optional<Action> {
        if (drawn++ == count)
            return std::nullopt;
        return generator.next(model);
    }, stem + QStringLiteral("-whole-evidence"));
    if (!outcome.failed)
        return {};
    const QString origin = QStringLiteral("seed %1, route %2").arg(seed).arg(QString::fromStdString(sessions::routeName(route)));
    QString report = describe(outcome, actions, origin) + QStringLiteral("\nevidence: %1-whole-evidence").arg(stem);
    if (!outcome.programFault)
        return report;
    QDir().mkpath(findingsFolder());
    const QString header = QStringLiteral("# %1\n# %2\n").arg(report.section(QLatin1Char('\n'), 0, 0), origin);
    std::vector<Action> failing(actions.begin(), actions.begin() + std::min<std::ptrdiff_t>(outcome.failedAction + 1, std::ptrdiff_t(actions.size())));
    const QString whole = stem + QStringLiteral("-whole.session");
    writeSession(whole, header, route, failing);
    const bool atEnd = outcome.failedAction >= int(actions.size());
    const std::vector<Action> shortest = shrink(failing, atEnd, route, shrinkBudgetMs);
    std::vector<Action> replayed = shortest;
    const Outcome again = runActions(&replayed, route, {}, stem + QStringLiteral("-evidence"));
    const QString shortened = stem + QStringLiteral(".session");
    const QString shortReport = again.failed ? describe(again, shortest, origin)
                                             : QStringLiteral("the shortened session held when run once more");
    writeSession(shortened, QStringLiteral("# %1\n# shortened from %2 actions, %3\n").arg(shortReport).arg(failing.size()).arg(origin),
                 route, shortest);
    report += QStringLiteral("\nreplay of %1 actions: %2\nshortened to %3 actions: %4\n").arg(failing.size()).arg(whole).arg(shortest.size()).arg(shortened);
    if (again.failed)
        report += QStringLiteral("evidence of the shortened session: %1-evidence\n").arg(stem);
    report += QStringLiteral("  %1\n").arg(QString::fromStdString(sessions::routeLine(route)));
    for (const Action &action : shortest)
        report += QStringLiteral("  %1\n").arg(lineOf(action));
    return report;
}

// Replays a session file on the route it names; a failure keeps its evidence
// in the folder and says where.
QString replaySession(const QString &file, const QString &evidence)
{
    QString problem;
    Route route = Route::X11;
    std::vector<Action> actions = readSession(file, &route, &problem);
    if (!problem.isEmpty())
        return problem;
    if (!isPlayable(actions, route))
        return QStringLiteral("%1: the route does not drive, or the model does not take, every action of the session").arg(file);
    const Outcome outcome = runActions(&actions, route, {}, evidence);
    if (!outcome.failed)
        return {};
    return describe(outcome, actions, QStringLiteral("%1, route %2").arg(file, QString::fromStdString(sessions::routeName(route))))
           + QStringLiteral("\nevidence: ") + evidence;
}

QString keptFolder()
{
    return QStringLiteral(KORVAN_KEPT_SESSIONS);
}

std::set<Kind> excludedKinds()
{
    std::set<Kind> excluded;
    for (const QString &name : qEnvironmentVariable("KORVAN_SESSIONS_WITHOUT").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (const Kind kind : {Kind::Digit, Kind::Character, Kind::Key, Kind::Modifier, Kind::Click, Kind::Wheel, Kind::GoTo,
                                Kind::GoToCancel, Kind::GoToBusy, Kind::Inspector, Kind::Row, Kind::Entry, Kind::Write,
                                Kind::MapStore, Kind::Pause, Kind::BusGoTo, Kind::Stop, Kind::Continue, Kind::About,
                                Kind::Activate, Kind::Rename, Kind::Resize, Kind::CapsLock, Kind::Clip, Kind::Copy,
                                Kind::Cut, Kind::Paste, Kind::Label, Kind::Bar, Kind::Burst, Kind::SecondStart,
                                Kind::Away, Kind::Home, Kind::End}) {
            Action probe(kind);
            if (QString::fromStdString(sessions::toLine(probe)).section(QLatin1Char(' '), 0, 0) == name)
                excluded.insert(kind);
        }
    }
    return excluded;
}

}

class tst_e2e_sessions : public QObject
{
    Q_OBJECT

private slots:
    void keptSessionStillHolds_data();
    void keptSessionStillHolds();
    void fixedSeedSession_data();
    void fixedSeedSession();
};

void tst_e2e_sessions::keptSessionStillHolds_data()
{
    QTest::addColumn<QString>("file");
    const QStringList kept = QDir(keptFolder()).entryList({QStringLiteral("*.session")}, QDir::Files, QDir::Name);
    for (const QString &name : kept)
        QTest::newRow(qPrintable(name)) << keptFolder() + QLatin1Char('/') + name;
}

void tst_e2e_sessions::keptSessionStillHolds()
{
    QFETCH(QString, file);
    const QString evidence = QStringLiteral("%1/%2-evidence").arg(e2e::evidenceFolderOfProgram(), QFileInfo(file).completeBaseName());
    const QString report = replaySession(file, evidence);
    QVERIFY2(report.isEmpty(), qPrintable(report));
}

void tst_e2e_sessions::fixedSeedSession_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("actions");
    for (const Route route : sessions::kRoutes)
        QTest::newRow(sessions::routeName(route).c_str())
            << quint64(sessions::seedOnRoute(kFixedSeed, route)) << kFixedActionsPerRoute;
    QTest::newRow("longer, among the cell's keys") << quint64{kFixedLongSeed} << kFixedActions;
}

void tst_e2e_sessions::fixedSeedSession()
{
    QFETCH(quint64, seed);
    QFETCH(int, actions);
    const QString report = runGenerated(seed, actions, kOpenFindings, kShrinkBudgetMs);
    QVERIFY2(report.isEmpty(), qPrintable(report));
}

// One session by hand, for run_sessions.sh: a generated one from
// KORVAN_SESSIONS_SEED (KORVAN_SESSIONS_ACTIONS long, without the kinds named
// in KORVAN_SESSIONS_WITHOUT; with KORVAN_SESSIONS_ROUTE, from the first seed
// on that route), or the kept one in KORVAN_SESSIONS_REPLAY, on the route it
// names. A finding's replay and evidence go to KORVAN_SESSIONS_FINDINGS.
class tst_e2e_sessions_byhand : public QObject
{
    Q_OBJECT

private slots:
    void session();
};

void tst_e2e_sessions_byhand::session()
{
    const QString replay = qEnvironmentVariable("KORVAN_SESSIONS_REPLAY");
    if (!replay.isEmpty()) {
        const QString evidence = QStringLiteral("%1/%2-evidence").arg(findingsFolder(), QFileInfo(replay).completeBaseName());
        const QString report = replaySession(replay, evidence);
        QVERIFY2(report.isEmpty(), qPrintable(report));
        return;
    }
    bool numbered = false;
    std::uint64_t seed = qEnvironmentVariable("KORVAN_SESSIONS_SEED").toULongLong(&numbered);
    QVERIFY2(numbered, "KORVAN_SESSIONS_SEED is no number");
    const QString routeName = qEnvironmentVariable("KORVAN_SESSIONS_ROUTE");
    if (!routeName.isEmpty()) {
        const auto route = sessions::routeNamed(routeName.toStdString());
        QVERIFY2(route, "KORVAN_SESSIONS_ROUTE is none of x11, wayland, reader");
        seed = sessions::seedOnRoute(seed, *route);
    }
    qInfo("seed %llu, route %s", static_cast<unsigned long long>(seed),
          sessions::routeName(sessions::routeOfSeed(seed)).c_str());
    const int count = qEnvironmentVariableIsEmpty("KORVAN_SESSIONS_ACTIONS")
                          ? kFixedActions
                          : qEnvironmentVariableIntValue("KORVAN_SESSIONS_ACTIONS");
    const QString report = runGenerated(seed, count, excludedKinds(), kShrinkByHandBudgetMs);
    QVERIFY2(report.isEmpty(), qPrintable(report));
}

int main(int argc, char *argv[])
{
    if (!e2e::runOnPrivateSessionBus(argc, argv))
        return 1;
    // The reader's route uses the accessibility bus of the private session bus.
    qunsetenv("AT_SPI_BUS_ADDRESS");
    QCoreApplication app(argc, argv);
    ReaderBus readerBus;
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", kFunctionTimeoutMs);
    if (!qEnvironmentVariableIsEmpty("KORVAN_SESSIONS_SEED") || !qEnvironmentVariableIsEmpty("KORVAN_SESSIONS_REPLAY")) {
        tst_e2e_sessions_byhand byHand;
        return QTest::qExec(&byHand, argc, argv);
    }
    tst_e2e_sessions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_sessions.moc"
