#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

#include "xsession.h"

namespace e2e {

using PixelTest = bool (*)(QRgb);

// The real korvan program on an XSession, seen from outside: its process, its
// main window on screen and the page grid inside that window's client area.
class KorvanWindow
{
public:
    explicit KorvanWindow(XSession &session);

    // The program that this build made.
    static QString builtProgram();
    // A copy of it in a folder of its own in the session, where its scratch
    // file goes; empty when it cannot be made.
    static QString copyOfProgram(XSession &session);

    // Starts the program; with an empty program, the built one.
    bool start(const QStringList &arguments, const QString &program = {}, const QString &workingFolder = {});
    // Writes the bytes to the file, starts the built program on it (after the
    // options) and waits until its window is active with the focus in cell 0.
    bool startOnFile(const QString &path, const QByteArray &bytes, const QStringList &options = {});
    // Starts the built program with the options and then this very file name,
    // which need not be UTF-8 (as a shell passes it on), under LC_ALL=locale.
    bool startNamingBytes(const QStringList &options, const QByteArray &path, const QString &locale);
    // Waits until the program shows a window and the window manager made it active.
    bool waitForWindow();
    // Waits until the program shows one window, active or not.
    bool waitForShownWindow();
    // The program's windows that are mapped: its main window, dialogs, menus.
    QStringList visibleWindows();
    // Waits until the program shows a window of this name and that window is
    // active; its id, or empty text.
    QString waitForOwnWindow(const QString &name);
    // The main window found by the last waitForWindow().
    QString mainWindow() const;

    QString title();
    QImage grab();
    bool typeText(const QString &text);
    bool pressKeys(const QStringList &keys);
    bool closeWithWindowManager();

    // Presses the key and waits until it is handled: the row labels changed if
    // the page should move, and the focus is in this cell.
    bool pressKeyAndWait(const QString &key, int focusedCell, bool pageMoves);
    // Waits until two screenshots in a row show the selection in this cell and
    // in no other: the cell got the focus and its handlers have finished.
    bool waitForFocusedCell(int cell);
    // Waits until the area looks different from the same area in `before`.
    bool waitForChange(const QRect &area, const QImage &before);
    // Waits until a screenshot passes; that screenshot, or a null image.
    QImage waitForScreen(const std::function<bool(const QImage &)> &passes);
    // Waits for the process to end by itself.
    bool waitForExit(int deadlineMs = kWaitDeadlineMs);
    // Closes the main window through the window manager and waits for an exit
    // with 0: under the sanitizers a fault found at any time, or a leak at exit,
    // makes the exit code non-zero.
    bool closesCleanly();

    bool isRunning() const;
    qint64 processId() const;
    int exitCode() const;
    bool exitedNormally() const;
    // What the last wait saw (after a wait that failed, also the window
    // manager's state), the last tool failure, the exit state, the program's
    // error output and where a failed test leaves its logs and screenshot.
    QString diagnostics() const;

    // The grid in client coordinates: cell 16r + c is 22 x 18 px at (52 + 22c, 20 + 18r).
    static constexpr int kCells = 64;
    static QRect cellRect(int cell);
    static QRect rowLabelsArea();
    static QRect statusArea();
    // The ink of what the page shows: row labels, status line and cells, whatever their colours.
    static QByteArrayList pageInk(const QImage &shot);
    // The cells that hold at least `minimum` pixels passing the test.
    static QList<int> cellsWith(const QImage &shot, PixelTest test, int minimum = 4);
    static int countPixels(const QImage &shot, const QRect &area, PixelTest test);
    // Which pixels of the area are ink, whatever the text colour: the same text
    // gives the same shape in black, red or blue.
    static QByteArray glyphShape(const QImage &shot, const QRect &area);
    static bool isBlack(QRgb pixel);
    static bool isRed(QRgb pixel);
    static bool isBlue(QRgb pixel);
    static bool isSelection(QRgb pixel);

    static QByteArray fileBytes(const QString &path);
    // Another program's write, at the offset, in one pwrite.
    static bool writeElsewhere(const QString &path, qint64 offset, const QByteArray &bytes);

private:
    // A wait gave up: whether the window manager still serves the display goes with what it saw.
    bool waitFailed();

    XSession &session;
    QProcess *process = nullptr;
    QString windowId;
    QString lastSeen;
};

// One page of distinct bytes, 80 81 82 ... BF: none equals a byte that the tests type.
QByteArray numberedPage();
// `pages` pages of the bytes 80 81 ... FF, over again after FF.
QByteArray numberedPages(int pages);
bool writeFile(const QString &path, const QByteArray &bytes);
// The file at this very name, which need not be UTF-8 (QFile would read its
// bytes otherwise): its bytes, or empty; written, or whether it exists.
QByteArray bytesAtName(const QByteArray &path);
bool writeFileAtName(const QByteArray &path, const QByteArray &bytes);
bool existsAtName(const QByteArray &path);
// Puts a new file holding `bytes` under the name, as an editor's save by
// rename does: written beside it as PATH.new, then renamed over it.
bool saveByRename(const QString &path, const QByteArray &bytes);
// Another program's writes into the open file: values[i] at offsets[i], unbuffered,
// so each byte reaches the file at once.
bool writeBytesFromOutside(const QString &path, const QList<int> &offsets, const QByteArray &values);
// Whether the process is stopped (state T in /proc), as by SIGSTOP.
bool isStopped(qint64 pid);
// Rows of an int column "signalNumber": the signals that end korvan as its
// close box does (SIGTERM, SIGINT, SIGHUP).
void addEndingSignalRows();

}
