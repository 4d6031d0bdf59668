#include "korvanwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

// These sizes must match the program's own layout in client pixels, or pixels get counted in the
// wrong cell.
constexpr int kRowLength = 16;
constexpr QPoint kFirstCell(52, 20);
constexpr QSize kCellSize(22, 18);
// Every cell is drawn with a two-character text; a selection covers most of it.
constexpr int kSelectionPixels = 40;
// The cells' own selection colour: light, so that the text keeps its colour.
constexpr int kSelectionRgb[3] = {204, 228, 255};
// Slack per colour channel: a red of 196 to 212 passes for 204. White stays outside, as its red is
// 51 and its green 27 above the selection colour.
constexpr int kSelectionTolerance = 8;

bool near(int value, int target, int tolerance)
{
    return std::abs(value - target) <= tolerance;
}

QString cellList(const QList<int> &cells)
{
    QStringList texts;
    for (int cell : cells)
        texts << QString::number(cell);
    return texts.isEmpty() ? QStringLiteral("none") : texts.join(QStringLiteral(", "));
}

}

KorvanWindow::KorvanWindow(XSession &session)
    : session(session)
{
}

QString KorvanWindow::builtProgram()
{
    return QStringLiteral(KORVAN_BUILT_PROGRAM);
}

QString KorvanWindow::copyOfProgram(XSession &session)
{
    const QString folder = session.filePath(QStringLiteral("program"));
    const QString program = folder + QStringLiteral("/korvan");
    // QFile::copy() does not overwrite, so a second call for the same path returns empty text. The
    // permissions are set outright, so the copy can be run and replaced by its owner whatever mode
    // the built program has.
    if (!QDir().mkpath(folder) || !QFile::copy(builtProgram(), program)
        || !QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return program;
}

bool KorvanWindow::start(const QStringList &arguments, const QString &program, const QString &workingFolder)
{
    process = session.launch(program.isEmpty() ? builtProgram() : program, arguments, QStringLiteral("korvan"),
                             workingFolder);
    // True says only that the process has not ended yet; its window comes later. Another start
    // replaces the process but leaves windowId as it was until the next wait finds a window.
    return process->state() == QProcess::Running;
}

bool KorvanWindow::startOnFile(const QString &path, const QByteArray &bytes, const QStringList &options)
{
    if (!writeFile(path, bytes)) {
        lastSeen = QStringLiteral("could not write %1").arg(path);
        return false;
    }
    // The order matters: the focus check takes screenshots of windowId, which waitForWindow()
    // sets.
    return start(options + QStringList{path}) && waitForWindow() && waitForFocusedCell(0);
}

bool KorvanWindow::startNamingBytes(const QStringList &options, const QByteArray &path, const QString &locale)
{
    // The name goes through the shell's printf as octal escapes, so that the
    // program gets its bytes whatever they are.
    QString escaped;
    for (const char byte : path)
        escaped += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8, QLatin1Char('0'));
    const QString script =
        QStringLiteral("name=$(printf \"$1x\"); export LC_ALL=\"$2\"; shift 2; exec \"$@\" \"${name%x}\"");
    const QStringList words{QStringLiteral("-c"), script, QStringLiteral("sh"), escaped, locale, builtProgram()};
    return start(words + options, QStringLiteral("/bin/sh"));
}

bool KorvanWindow::waitForWindow()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartDeadlineMs && isRunning()) {
        const QStringList windows = session.visibleWindowsOf(process->processId());
        const QString active = session.activeWindow();
        lastSeen = QStringLiteral("visible windows [%1], active window %2")
                       .arg(windows.join(QStringLiteral(", ")), active);
        // A second visible window keeps the wait going, since the main one could not be told from
        // it.
        if (windows.size() == 1 && active == windows.first()) {
            windowId = windows.first();
            return true;
        }
        // qWait() runs the event loop, which lets QProcess notice that the program ended. With a
        // plain sleep, isRunning() could stay true until the deadline.
        QTest::qWait(kPollMs);
    }
    return waitFailed();
}

bool KorvanWindow::waitForShownWindow()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartDeadlineMs && isRunning()) {
        const QStringList windows = visibleWindows();
        lastSeen = QStringLiteral("visible windows [%1]").arg(windows.join(QStringLiteral(", ")));
        if (windows.size() == 1) {
            windowId = windows.first();
            return true;
        }
        QTest::qWait(kPollMs);
    }
    // Leaves out waitFailed(), so lastSeen ends with the window list; the active window plays no
    // part in this wait.
    return false;
}

QStringList KorvanWindow::visibleWindows()
{
    return isRunning() ? session.visibleWindowsOf(process->processId()) : QStringList();
}

QString KorvanWindow::waitForOwnWindow(const QString &name)
{
    // Leaves windowId alone: while a dialog is open, grab(), title() and closeWithWindowManager()
    // still mean the main window.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitDeadlineMs && isRunning()) {
        const QString active = session.activeWindow();
        QStringList names;
        for (const QString &window : session.visibleWindowsOf(process->processId())) {
            const QString shownName = session.windowName(window);
            if (shownName == name && window == active)
                return window;
            names << QStringLiteral("%1 \"%2\"").arg(window, shownName);
        }
        lastSeen = QStringLiteral("no active window \"%1\"; visible windows [%2], active window %3")
                       .arg(name, names.join(QStringLiteral(", ")), active);
        QTest::qWait(kPollMs);
    }
    waitFailed();
    return {};
}

QString KorvanWindow::mainWindow() const
{
    return windowId;
}

QString KorvanWindow::title()
{
    return session.windowName(windowId);
}

QImage KorvanWindow::grab()
{
    return session.grabWindow(windowId);
}

bool KorvanWindow::typeText(const QString &text)
{
    return session.typeText(text);
}

bool KorvanWindow::pressKeys(const QStringList &keys)
{
    return session.pressKeys(keys);
}

bool KorvanWindow::closeWithWindowManager()
{
    return session.closeWithWindowManager(windowId);
}

bool KorvanWindow::pressKeyAndWait(const QString &key, int focusedCell, bool pageMoves)
{
    // Taken before the key is sent. A later shot could already show the new page, and
    // waitForChange() would then wait for a change that is over.
    const QImage before = grab();
    // The labels are checked first because a page move can leave the focus in the same cell: with
    // cell 5 focused before and after, the focus check alone could pass on the old page.
    return pressKeys({key}) && (!pageMoves || waitForChange(rowLabelsArea(), before))
           && waitForFocusedCell(focusedCell);
}

bool KorvanWindow::waitForFocusedCell(int cell)
{
    const QList<int> expected{cell};
    int agreeing = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitDeadlineMs && isRunning()) {
        const QList<int> selected = cellsWith(grab(), isSelection, kSelectionPixels);
        lastSeen = QStringLiteral("selection in cells: %1").arg(cellList(selected));
        // One shot that disagrees starts the count again: match, miss, match, match passes at the
        // fourth shot. A failed grab gives an empty list and so counts as a miss.
        agreeing = selected == expected ? agreeing + 1 : 0;
        if (agreeing == 2)
            return true;
        QTest::qWait(kPollMs);
    }
    return waitFailed();
}

bool KorvanWindow::waitForChange(const QRect &area, const QImage &before)
{
    const QImage old = before.copy(area);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitDeadlineMs && isRunning()) {
        const QImage shot = grab();
        lastSeen = QStringLiteral("no change in (%1, %2) %3 x %4")
                       .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        // A null shot would differ from the old area and pass for a change, so it is skipped.
        if (!shot.isNull() && shot.copy(area) != old)
            return true;
        QTest::qWait(kPollMs);
    }
    return waitFailed();
}

QImage KorvanWindow::waitForScreen(const std::function<bool(const QImage &)> &passes)
{
    QElapsedTimer clock;
    clock.start();
    lastSeen = QStringLiteral("no screenshot passed");
    while (clock.elapsed() < kWaitDeadlineMs && isRunning()) {
        const QImage shot = grab();
        // The test may run many times, once for each shot that was grabbed, and never gets a null
        // image.
        if (!shot.isNull() && passes(shot))
            return shot;
        QTest::qWait(kPollMs);
    }
    waitFailed();
    return {};
}

bool KorvanWindow::waitFailed()
{
    // Adds to what the wait saw instead of replacing it, so call it once, after the last poll.
    lastSeen += QStringLiteral("; window manager: ") + session.windowManagerState();
    return false;
}

bool KorvanWindow::waitForExit(int deadlineMs)
{
    return process->waitForFinished(deadlineMs);
}

bool KorvanWindow::closesCleanly()
{
    // The exit code means something only after a normal exit, so exitedNormally() is asked before
    // it.
    return closeWithWindowManager() && waitForExit() && exitedNormally() && exitCode() == 0;
}

bool KorvanWindow::isRunning() const
{
    return process != nullptr && process->state() == QProcess::Running;
}

qint64 KorvanWindow::processId() const
{
    // 0 stands for no process, before the start as well as after the end, when QProcess forgets
    // the id.
    return process != nullptr ? process->processId() : 0;
}

int KorvanWindow::exitCode() const
{
    return process->exitCode();
}

bool KorvanWindow::exitedNormally() const
{
    // The state is needed too, because exitStatus() already says NormalExit while the process is
    // still running.
    return process->state() == QProcess::NotRunning && process->exitStatus() == QProcess::NormalExit;
}

QString KorvanWindow::diagnostics() const
{
    QString state = QStringLiteral("not started");
    if (isRunning())
        state = QStringLiteral("running");
    else if (process != nullptr)
        state = process->exitStatus() == QProcess::NormalExit
                    ? QStringLiteral("exited with %1").arg(process->exitCode())
                    : QStringLiteral("crashed or killed");
    QFile errors(session.filePath(QStringLiteral("korvan.err")));
    // Only the last 4000 bytes are kept, so a long log does not bury the rest of the message. A
    // file that cannot be opened counts as no output.
    const QString output = errors.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(errors.readAll().right(4000))
                                                            : QString();
    // A tool failure names the evidence folder itself.
    const QString toolFailure = session.failure();
    // One arg() call fills all five places at once. In a chain of calls, a "%1" inside the
    // program's error output would be taken for a place to fill.
    return QStringLiteral("korvan %1 on %2; seen: %3; last tool failure: %4; stderr: %5")
        .arg(state, session.display(), lastSeen,
             toolFailure.isEmpty() ? QStringLiteral("none (logs and screenshot: %1)").arg(session.evidenceFolder())
                                   : toolFailure,
             output);
}

QRect KorvanWindow::cellRect(int cell)
{
    // Cell 37 is column 5 of row 2, so its corner is at (52 + 110, 20 + 36) = (162, 56).
    const QPoint topLeft(kFirstCell.x() + kCellSize.width() * (cell % kRowLength),
                         kFirstCell.y() + kCellSize.height() * (cell / kRowLength));
    return {topLeft, kCellSize};
}

QRect KorvanWindow::rowLabelsArea()
{
    // The strip left of the cells, 52 wide and 4 rows of 18 = 72 high; it ends above the status
    // area, which starts at 96.
    return {0, kFirstCell.y(), kFirstCell.x(), kCellSize.height() * (kCells / kRowLength)};
}

QRect KorvanWindow::statusArea()
{
    return {0, 96, 427, 25};
}

QByteArrayList KorvanWindow::pageInk(const QImage &shot)
{
    // Labels come first, then the status line, so cell n is entry n + 2 of 66.
    QByteArrayList ink{glyphShape(shot, rowLabelsArea()), glyphShape(shot, statusArea())};
    for (int cell = 0; cell < kCells; ++cell)
        ink.append(glyphShape(shot, cellRect(cell)));
    return ink;
}

int KorvanWindow::countPixels(const QImage &shot, const QRect &area, PixelTest test)
{
    // Cuts off what lies outside the shot, where pixel() has no valid answer. If nothing is left,
    // bottom is less than top and the count is 0.
    const QRect inside = area & shot.rect();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(shot.pixel(x, y)) ? 1 : 0;
    return count;
}

QList<int> KorvanWindow::cellsWith(const QImage &shot, PixelTest test, int minimum)
{
    QList<int> cells;
    // Without this, a minimum of 0 would list all cells of a failed grab.
    if (shot.isNull())
        return cells;
    for (int cell = 0; cell < kCells; ++cell)
        if (countPixels(shot, cellRect(cell), test) >= minimum)
            cells.append(cell);
    return cells;
}

QByteArray KorvanWindow::glyphShape(const QImage &shot, const QRect &area)
{
    // Anti-aliased black, red and blue text on white darken green alike.
    QByteArray shape;
    // Rows follow each other without a separator, so compare only shapes of areas of equal size; a
    // whole cell gives 22 x 18 = 396 characters. The selection colour has a green of 228 and
    // counts as background, as white does.
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            shape.append(qGreen(shot.pixel(x, y)) < 128 ? '#' : '.');
    return shape;
}

bool KorvanWindow::isBlack(QRgb pixel)
{
    // The colour tests leave a gap between 60 and 200, so the blended edges of red or blue text
    // mostly fit none of them.
    return qRed(pixel) <= 60 && qGreen(pixel) <= 60 && qBlue(pixel) <= 60;
}

bool KorvanWindow::isRed(QRgb pixel)
{
    return qRed(pixel) >= 200 && qGreen(pixel) <= 60 && qBlue(pixel) <= 60;
}

bool KorvanWindow::isBlue(QRgb pixel)
{
    return qBlue(pixel) >= 200 && qRed(pixel) <= 60 && qGreen(pixel) <= 60;
}

bool KorvanWindow::isSelection(QRgb pixel)
{
    return near(qRed(pixel), kSelectionRgb[0], kSelectionTolerance)
           && near(qGreen(pixel), kSelectionRgb[1], kSelectionTolerance)
           && near(qBlue(pixel), kSelectionRgb[2], kSelectionTolerance);
}

QByteArray KorvanWindow::fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool KorvanWindow::writeElsewhere(const QString &path, qint64 offset, const QByteArray &bytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = ::pwrite(descriptor, bytes.constData(), static_cast<size_t>(bytes.size()), offset) == bytes.size();
    ::close(descriptor);
    return written;
}

QByteArray bytesAtName(const QByteArray &path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    QByteArray bytes;
    char chunk[4096];
    ssize_t length = 0;
    while ((length = ::read(descriptor, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, length);
    ::close(descriptor);
    return bytes;
}

bool writeFileAtName(const QByteArray &path, const QByteArray &bytes)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, bytes.constData(), bytes.size()) == bytes.size();
    return ::close(descriptor) == 0 && written;
}

bool existsAtName(const QByteArray &path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

QByteArray numberedPage()
{
    return numberedPages(1);
}

QByteArray numberedPages(int pages)
{
    QByteArray bytes;
    // Offset 127 gives FF and offset 128 starts again at 80, so two pages hold each of the 128
    // values once.
    for (int offset = 0; offset < pages * KorvanWindow::kCells; ++offset)
        bytes.append(static_cast<char>(0x80 + offset % 0x80));
    return bytes;
}

void addEndingSignalRows()
{
    // QTest accepts columns only while it collects data, so call this from a test's _data
    // function.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

bool isStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // After "pid (name) " comes the state letter.
    const QByteArray line = stat.readAll();
    // The name may itself hold spaces and brackets, so the last bracket is the one that counts:
    // "12 (a) b) T 1" gives T. A process stopped by a tracer shows a small t and does not match.
    return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool saveByRename(const QString &path, const QByteArray &bytes)
{
    const QString saved = path + QStringLiteral(".new");
    // std::rename() replaces an existing file in one step, where QFile::rename() would refuse. A
    // program that has the old file open keeps the old content.
    return writeFile(saved, bytes)
           && std::rename(QFile::encodeName(saved).constData(), QFile::encodeName(path).constData()) == 0;
}

bool writeBytesFromOutside(const QString &path, const QList<int> &offsets, const QByteArray &values)
{
    QFile file(path);
    // ReadWrite keeps the bytes between the offsets; WriteOnly alone would empty the file. A
    // failure midway leaves the earlier values written.
    if (offsets.size() != values.size() || !file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    for (qsizetype i = 0; i < offsets.size(); ++i)
        if (!file.seek(offsets[i]) || file.write(values.mid(i, 1)) != 1)
            return false;
    return true;
}

}
