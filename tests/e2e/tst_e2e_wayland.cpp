// The real program on a real Wayland compositor (sway headless, Qt's native
// Wayland platform): who it says it is, fast typing across page moves, digits
// right after the go-to box's Enter on a busy machine, F1, a window switch in
// the middle of a byte, the inspector beside the page without the keys, the
// find box below the page, leaving the keys to it once put away, the
// changes window inside the main window, with Enter on a row going there, the
// window's place kept for the next start on X11, and every close on a busy
// machine ending the program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <optional>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "korvanwindow.h"
#include "waylandsession.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::numberedPages;
using e2e::SwayWindow;
using e2e::WaylandKorvan;
using e2e::WaylandSession;

namespace {

const QString kApplicationId = QStringLiteral("io.github.korvan.Korvan");

// Another Wayland program's window, which prints each key it gets.
struct OtherProgram {
    QProcess *process;
    SwayWindow window;
};

std::optional<OtherProgram> startTypingTarget(WaylandSession &session)
{
    QProcess *process = session.launch(QStringLiteral(KORVAN_TYPING_TARGET), {}, QStringLiteral("target"));
    const std::optional<SwayWindow> window = session.waitForFocusedWindow(process->processId(),
                                                                          QStringLiteral("Typing target"));
    if (!window)
        return std::nullopt;
    return OtherProgram{process, *window};
}

QByteArray keysSeenBy(const WaylandSession &session)
{
    QFile printed(session.filePath(QStringLiteral("target.out")));
    return printed.open(QIODevice::ReadOnly) ? printed.readAll() : QByteArray();
}

// The last processor this test may use.
int lastOwnProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    int last = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            last = cpu;
    return last;
}

// Three programs that never wait, on one processor; its number.
QString startBusyLoops(WaylandSession &session)
{
    const QString processor = QString::number(lastOwnProcessor());
    for (int i = 0; i < 3; ++i)
        session.launch(QStringLiteral("taskset"),
                       {QStringLiteral("-c"), processor, QStringLiteral("sh"), QStringLiteral("-c"),
                        QStringLiteral("while :; do :; done")},
                       QStringLiteral("busy%1").arg(i));
    return processor;
}

// Every thread of the process on the processor.
bool runOn(WaylandSession &session, const QString &processor, qint64 pid)
{
    return session.run(QStringLiteral("taskset"), {QStringLiteral("--all-tasks"), QStringLiteral("--pid"),
                                                   QStringLiteral("--cpu-list"), processor, QString::number(pid)});
}

QString describe(const QList<SwayWindow> &windows)
{
    QStringList seen;
    for (const SwayWindow &window : windows)
        seen << QStringLiteral("\"%1\" at %2,%3 %4x%5%6")
                    .arg(window.title)
                    .arg(window.content.x())
                    .arg(window.content.y())
                    .arg(window.content.width())
                    .arg(window.content.height())
                    .arg(window.focused ? QStringLiteral(" (focused)") : QString());
    return seen.join(QStringLiteral("; "));
}

// The inspector is shown: in a window of its own, or inside the main window,
// which then is taller than it was.
bool inspectorShown(const QList<SwayWindow> &windows, qint64 pid, const SwayWindow &mainAlone)
{
    for (const SwayWindow &window : windows) {
        if (window.pid != pid)
            continue;
        if (window.title.startsWith(QLatin1String("Inspector")))
            return true;
        if (window.id == mainAlone.id && window.content.height() > mainAlone.content.height())
            return true;
    }
    return false;
}

// A busy machine: korvan shares one processor with three programs that never
// wait, so it answers late, as on a loaded machine.
bool makeBusy(WaylandSession &session, qint64 pid)
{
    return runOn(session, startBusyLoops(session), pid);
}

QString settingsPath(const QString &configFolder)
{
    return configFolder + QStringLiteral("/Korvan/Korvan.conf");
}

}

class tst_e2e_wayland : public QObject
{
    Q_OBJECT

private slots:
    void compositorKnowsKorvan();
    void fastTypingAcrossPageMoves();
    void digitsRightAfterGoToLandInCellZero();
    void keysForAnotherWindowAfterGoToStayThere();
    void windowSwitchInTheMiddleOfAByteKeepsTheDigit();
    void f1ShowsTheAboutWindow();
    void inspectorLeavesTheKeysAndThePageToTheMainWindow();
    void f6ToTheInspectorAndBackEndsTheHalfTypedByte();
    void findBoxLeavesThePageAndThenTheKeysToIt();
    void changesWindowInsideLeavesTheKeysToThePage();
    void placementKeptForTheNextStartOnX11();
    void everyCloseOnABusyMachineEndsTheProgram();
};

void tst_e2e_wayland::compositorKnowsKorvan()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    QCOMPARE(korvan.window().appId, kApplicationId);
    // The caption is the shortened path.
    QVERIFY2(korvan.window().title.endsWith(QStringLiteral("/page.bin")), qPrintable(korvan.window().title));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_wayland::fastTypingAcrossPageMoves()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(3);
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    // Two pages and a half of distinct bytes, a millisecond between keys.
    QByteArray typed;
    QString digits;
    for (int i = 0; i < 160; ++i) {
        const int value = (i * 37 + 11) % 256;
        typed.append(static_cast<char>(value));
        digits += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    QVERIFY2(session.type({QStringLiteral("-d"), QStringLiteral("1"), digits}), qPrintable(session.failure()));
    const QByteArray expected = typed + original.mid(typed.size());
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(160 - 2 * KorvanWindow::kCells), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_wayland::digitsRightAfterGoToLandInCellZero()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));
    QVERIFY2(makeBusy(session, korvan.processId()), qPrintable(session.failure()));

    // The keys come as the compositor gives the main window the keyboard back,
    // before Qt has activated it.
    constexpr int kTries = 30;
    // Qt 6.4's Wayland plugin drops a key press that the compositor sent to
    // the box after the box's surface was gone: korvan never gets it, and the
    // other digit stands alone in cell 0. Seen in one try in thirty or forty
    // on a heavily loaded machine.
    constexpr int kMostDigitsLost = 5;
    int digitsLost = 0;
    QByteArray expected = original;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const int page = attempt % 2 ? 0x40 : 0x20;
        // Two different digits, so that the first alone and the second alone differ.
        const int high = 1 + attempt % 9;
        const int low = (high + 1 + attempt % 8) % 10;
        const QString digits = QStringLiteral("%1%2").arg(high).arg(low);
        QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("g")), qPrintable(session.failure()));
        QVERIFY2(session.waitForFocusedWindow(korvan.processId(), QStringLiteral("Go To Offset")),
                 qPrintable(session.failure()));
        // The offset, Enter, and the two digits a millisecond apart.
        QVERIFY2(session.type({QString::number(page, 16), QStringLiteral("-k"), QStringLiteral("Return"),
                               QStringLiteral("-d"), QStringLiteral("1"), digits}),
                 qPrintable(session.failure()));
        // Both digits; or, when the plugin dropped one of the two presses, the other alone.
        QByteArray bytes;
        const char whole = char(high * 16 + low);
        const bool typedWhole = QTest::qWaitFor(
            [&] {
                bytes = KorvanWindow::fileBytes(path);
                return bytes[page] == whole;
            },
            e2e::kWaitDeadlineMs / 4);
        QVERIFY2(typedWhole || bytes[page] == char(high) || bytes[page] == char(low),
                 qPrintable(QStringLiteral("try %1: %2 typed at %3, the file holds %4 there")
                                .arg(attempt)
                                .arg(digits)
                                .arg(page, 0, 16)
                                .arg(QString::fromLatin1(bytes.mid(page, 2).toHex(' ')))));
        digitsLost += typedWhole ? 0 : 1;
        // Two digits move the focus on; a lone one stays half typed, with no selection to see.
        if (typedWhole)
            QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
        // Nothing anywhere else: not in the byte after the target, not on the old page.
        expected[page] = bytes[page];
        QCOMPARE(KorvanWindow::fileBytes(path), expected);
    }
    QVERIFY2(digitsLost <= kMostDigitsLost,
             qPrintable(QStringLiteral("a digit was lost in %1 of %2 tries").arg(digitsLost).arg(kTries)));
}

void tst_e2e_wayland::keysForAnotherWindowAfterGoToStayThere()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const std::optional<OtherProgram> other = startTypingTarget(session);
    QVERIFY2(other, qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("g")), qPrintable(session.failure()));
    QVERIFY2(session.waitForFocusedWindow(korvan.processId(), QStringLiteral("Go To Offset")),
             qPrintable(session.failure()));
    QVERIFY2(session.type({QStringLiteral("40"), QStringLiteral("-k"), QStringLiteral("Return")}),
             qPrintable(session.failure()));
    // At once the user goes to the other window and types there.
    QVERIFY2(session.focusWindow(other->window), qPrintable(session.failure()));
    QVERIFY2(session.type({QStringLiteral("57")}), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(keysSeenBy(session), QByteArray("5\n7\n"), e2e::kWaitDeadlineMs);

    // Back in korvan, the page moved and cell 0 waits for the user's digits.
    QVERIFY2(session.focusWindow(korvan.window()), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("3")}), qPrintable(session.failure()));
    QByteArray expected = original;
    expected[0x40] = '\x03';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QCOMPARE(keysSeenBy(session), QByteArray("5\n7\n"));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_wayland::windowSwitchInTheMiddleOfAByteKeepsTheDigit()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const std::optional<OtherProgram> other = startTypingTarget(session);
    QVERIFY2(other, qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("-k"), QStringLiteral("Right"), QStringLiteral("-k"),
                           QStringLiteral("Right"), QStringLiteral("-k"), QStringLiteral("Right")}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(3), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("4")}), qPrintable(session.failure()));

    // Another program's window takes the keyboard and gets a key; then the
    // user comes back and types the second digit.
    QVERIFY2(session.focusWindow(other->window), qPrintable(session.failure()));
    QVERIFY2(session.type({QStringLiteral("x")}), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(keysSeenBy(session), QByteArray("x\n"), e2e::kWaitDeadlineMs);
    QVERIFY2(session.focusWindow(korvan.window()), qPrintable(session.failure()));
    QVERIFY2(session.type({QStringLiteral("2")}), qPrintable(session.failure()));

    QByteArray expected = numberedPage();
    expected[3] = '\x42';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(4), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QCOMPARE(keysSeenBy(session), QByteArray("x\n"));
}

void tst_e2e_wayland::f1ShowsTheAboutWindow()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    QVERIFY2(session.type({QStringLiteral("-k"), QStringLiteral("F1")}), qPrintable(session.failure()));
    const std::optional<SwayWindow> about =
        session.waitForFocusedWindow(korvan.processId(), QStringLiteral("About Korvan"));
    QVERIFY2(about, qPrintable(session.failure()));
    QCOMPARE(about->appId, kApplicationId);
    QVERIFY2(session.closeWindow(*about), qPrintable(session.failure()));

    // The keyboard back in the main window; F1 alone is a plain key, which
    // moved on a cell.
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("12")}), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[1] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(2), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// Ctrl+I brings up the inspector; the keys stay with the page, nothing of
// the program covers it, and Ctrl+I puts the inspector away again.
void tst_e2e_wayland::inspectorLeavesTheKeysAndThePageToTheMainWindow()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const SwayWindow mainAlone = korvan.window();

    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("i")), qPrintable(session.failure()));
    QList<SwayWindow> seen;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = session.windows();
                     return inspectorShown(seen, korvan.processId(), mainAlone);
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("Ctrl+I showed no inspector; windows: %1").arg(describe(seen))));
    // The main window has the keyboard and nothing of the program lies over it.
    seen = session.windows();
    const auto mainNow = std::find_if(seen.begin(), seen.end(),
                                      [&](const SwayWindow &window) { return window.id == mainAlone.id; });
    QVERIFY2(mainNow != seen.end(), qPrintable(describe(seen)));
    QVERIFY2(mainNow->focused, qPrintable(QStringLiteral("the main window lost the keyboard; windows: %1").arg(describe(seen))));
    for (const SwayWindow &window : seen)
        QVERIFY2(window.pid != korvan.processId() || window.id == mainAlone.id
                     || !window.content.intersects(mainNow->content),
                 qPrintable(QStringLiteral("a window covers the page; windows: %1").arg(describe(seen))));
    QVERIFY2(session.type({QStringLiteral("42")}), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x42';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);

    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("i")), qPrintable(session.failure()));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = session.windows();
                     return !inspectorShown(seen, korvan.processId(), mainAlone);
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("Ctrl+I left the inspector shown; windows: %1").arg(describe(seen))));
    // The keys are still the page's: the next byte goes into cell 1.
    QVERIFY2(session.type({QStringLiteral("17")}), qPrintable(session.failure()));
    expected[1] = '\x17';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// F6 in the middle of a byte gives the keys to the inspector, inside the main
// window, and F6 there gives them back to the same cell: the half-typed byte
// ends as at any move away from the page (04 stays written), and the next two
// digits are a byte of their own in the same cell.
void tst_e2e_wayland::f6ToTheInspectorAndBackEndsTheHalfTypedByte()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()) && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    const SwayWindow mainAlone = korvan.window();
    QVERIFY2(session.type({QStringLiteral("4")}), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path).left(2), QByteArray("\x04\x81"), e2e::kWaitDeadlineMs);

    QVERIFY2(session.type({QStringLiteral("-k"), QStringLiteral("F6")}), qPrintable(session.failure()));
    QList<SwayWindow> seen;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = session.windows();
                     return inspectorShown(seen, korvan.processId(), mainAlone);
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("F6 showed no inspector; windows: %1").arg(describe(seen))));
    // The keys have left the page: no cell shows its byte selected.
    QVERIFY2(QTest::qWaitFor([&] { return KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isSelection, 40).isEmpty(); },
                             e2e::kWaitDeadlineMs),
             "a cell still shows the focus after F6");
    QVERIFY2(session.type({QStringLiteral("-k"), QStringLiteral("F6")}), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    QVERIFY2(session.type({QStringLiteral("23")}), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x23';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

// Ctrl+F opens the find box inside the main window, below the page (no
// window of its own that the compositor could put over the page or give the
// keys); Enter goes to the match, and once Escape puts the box away the
// keys are the page's again.
void tst_e2e_wayland::findBoxLeavesThePageAndThenTheKeysToIt()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    QByteArray bytes = numberedPages(2);
    bytes.replace(0x50, 3, QByteArray("\xC0\xFF\xEE"));
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, bytes), qPrintable(korvan.diagnostics()));
    const SwayWindow mainAlone = korvan.window();

    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("f")), qPrintable(session.failure()));
    QList<SwayWindow> seen;
    const auto mainOf = [&](const QList<SwayWindow> &windows) {
        return std::find_if(windows.begin(), windows.end(), [&](const SwayWindow &window) { return window.id == mainAlone.id; });
    };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = session.windows();
                     const auto main = mainOf(seen);
                     return main != seen.end() && main->content.height() > mainAlone.content.height();
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("Ctrl+F grew no box below the page; windows: %1").arg(describe(seen))));
    for (const SwayWindow &window : seen)
        QVERIFY2(window.pid != korvan.processId() || window.id == mainAlone.id,
                 qPrintable(QStringLiteral("a window of its own; windows: %1").arg(describe(seen))));
    const QImage before = korvan.grab();
    QVERIFY2(session.type({QStringLiteral("C0FFEE"), QStringLiteral("-k"), QStringLiteral("Return")}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("12")}), qPrintable(session.failure()));
    QByteArray expected = bytes;
    expected[0x50] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);

    // Back into the box, and Escape: the box goes, the window is as before,
    // and the next byte goes into the cell after the one typed.
    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("f")), qPrintable(session.failure()));
    QVERIFY2(session.type({QStringLiteral("-k"), QStringLiteral("Escape")}), qPrintable(session.failure()));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = session.windows();
                     const auto main = mainOf(seen);
                     return main != seen.end() && main->content.height() == mainAlone.content.height();
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("Escape left the box; windows: %1").arg(describe(seen))));
    QVERIFY2(session.type({QStringLiteral("34")}), qPrintable(session.failure()));
    expected[0x51] = '\x34';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// Ctrl+J shows the changes window inside the main window, below the page (a
// window of its own would be given the keys, or put over the page, by the
// compositor): digits typed next go to the page. A half-typed byte, Tab
// into the list and Enter on another program's change: the page goes there,
// the first digit stays as it was written, and the next digits are a new
// byte at the change. Ctrl+J then puts it away, the byte half typed going on.
void tst_e2e_wayland::changesWindowInsideLeavesTheKeysToThePage()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray bytes = numberedPages(4);
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(path, bytes), qPrintable(korvan.diagnostics()));
    const SwayWindow mainAlone = korvan.window();

    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("j")), qPrintable(session.failure()));
    QList<SwayWindow> seen;
    const auto mainOf = [&](const QList<SwayWindow> &windows) {
        return std::find_if(windows.begin(), windows.end(), [&](const SwayWindow &window) { return window.id == mainAlone.id; });
    };
    const auto shown = [&] {
        seen = session.windows();
        const auto own = std::count_if(seen.begin(), seen.end(),
                                       [&](const SwayWindow &window) { return window.pid == korvan.processId(); });
        const auto main = mainOf(seen);
        return own > 1 || (main != seen.end() && main->content.height() > mainAlone.content.height());
    };
    QVERIFY2(QTest::qWaitFor(shown, e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("Ctrl+J showed no changes window; windows: %1").arg(describe(seen))));
    for (const SwayWindow &window : seen)
        QVERIFY2(window.pid != korvan.processId() || window.id == mainAlone.id,
                 qPrintable(QStringLiteral("a window of its own; windows: %1").arg(describe(seen))));
    QVERIFY2(mainOf(seen)->focused, qPrintable(QStringLiteral("the main window lost the keyboard; windows: %1").arg(describe(seen))));
    QVERIFY2(session.type({QStringLiteral("42")}), qPrintable(session.failure()));
    QByteArray expected = bytes;
    expected[0] = '\x42';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);

    // The list of changes lies below the page, 6 to 446 across and 28 to 230
    // down in the changes window; a click low in it falls below its rows.
    const int below = mainAlone.content.height();
    const QRect changeRows(6, below + 28, 440, 202);
    // Drawn and still before the write: what changes next is the row.
    QImage before;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     const QImage last = before;
                     QTest::qWait(200);
                     before = korvan.grab();
                     const QImage rows = before.copy(changeRows);
                     return !last.isNull() && last.copy(changeRows) == rows && rows.pixel(200, 5) != rows.pixel(200, 100);
                 },
                 e2e::kWaitDeadlineMs),
             "the changes window's list was never drawn");
    QVERIFY(KorvanWindow::writeElsewhere(path, 0xC0, QByteArray(1, '\x99')));
    expected[0xC0] = '\x99';
    QVERIFY2(korvan.waitForChange(changeRows, before), qPrintable(korvan.diagnostics()));
    // To the page's last cell, half a byte there, and Tab on into the list.
    QStringList toLastCell;
    for (int n = 0; n < 3; ++n)
        toLastCell << QStringLiteral("-k") << QStringLiteral("Down");
    for (int n = 0; n < 14; ++n)
        toLastCell << QStringLiteral("-k") << QStringLiteral("Right");
    QVERIFY2(session.type(toLastCell), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(63), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("5")}), qPrintable(session.failure()));
    expected[0x3F] = '\x05';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    const QImage onFirstPage = korvan.grab();
    QVERIFY2(session.type({QStringLiteral("-k"), QStringLiteral("Tab"), QStringLiteral("-k"), QStringLiteral("Home"),
                           QStringLiteral("-k"), QStringLiteral("Return")}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), onFirstPage), qPrintable(korvan.diagnostics()));
    // The status line tells the cell selected, 00C0. (The last cell left by
    // Tab may still look selected: the bytes below tell where the keys go.)
    QVERIFY2(korvan.waitForChange(KorvanWindow::statusArea(), onFirstPage), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("27")}), qPrintable(session.failure()));
    expected[0xC0] = '\x27';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(session.type({QStringLiteral("3")}), qPrintable(session.failure()));
    expected[0xC1] = '\x03';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);

    // Ctrl+J puts it away: the window is as before, and the half-typed byte goes on.
    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("j")), qPrintable(session.failure()));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = session.windows();
                     const auto main = mainOf(seen);
                     return main != seen.end() && main->content.height() == mainAlone.content.height();
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("Ctrl+J left the changes window; windows: %1").arg(describe(seen))));
    QVERIFY2(session.type({QStringLiteral("4")}), qPrintable(session.failure()));
    expected[0xC1] = '\x34';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);

    // Shown again, Tab from the last cell into the list, and Ctrl+J there:
    // the keys are the page's again, in the cell left.
    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("j")), qPrintable(session.failure()));
    QVERIFY2(QTest::qWaitFor(shown, e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("Ctrl+J showed no changes window again; windows: %1").arg(describe(seen))));
    QStringList toLastCellAgain;
    for (int n = 0; n < 3; ++n)
        toLastCellAgain << QStringLiteral("-k") << QStringLiteral("Down");
    for (int n = 0; n < 13; ++n)
        toLastCellAgain << QStringLiteral("-k") << QStringLiteral("Right");
    QVERIFY2(session.type(toLastCellAgain), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(63), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.type({QStringLiteral("-k"), QStringLiteral("Tab")}), qPrintable(session.failure()));
    QVERIFY2(session.pressHolding(QStringLiteral("ctrl"), QStringLiteral("j")), qPrintable(session.failure()));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     seen = session.windows();
                     const auto main = mainOf(seen);
                     return main != seen.end() && main->content.height() == mainAlone.content.height();
                 },
                 e2e::kWaitDeadlineMs),
             qPrintable(QStringLiteral("Ctrl+J in the list left the changes window; windows: %1").arg(describe(seen))));
    QVERIFY2(session.type({QStringLiteral("56")}), qPrintable(session.failure()));
    expected[0xFF] = '\x56';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_wayland::placementKeptForTheNextStartOnX11()
{
    // The place the window had on X11, 300 x 200 px in twips.
    const QPoint place(300, 200);
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString settings = settingsPath(session.configFolder());
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QVERIFY(e2e::writeFile(settings, "[WinStates]\nfrmMain_LEFT=4500\nfrmMain_TOP=3000\n"
                                     "frmMain_WIDTH=1\nfrmMain_HEIGHT=1\n"));
    WaylandKorvan korvan(session);
    QVERIFY2(korvan.startOnFile(session.filePath(QStringLiteral("page.bin")), numberedPage()),
             qPrintable(korvan.diagnostics()));
    const QSize shownSize = korvan.window().content.size();
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));

    // Wayland tells no client where its window is: the place stays, the size is stored.
    {
        QSettings store(settings, QSettings::IniFormat);
        store.beginGroup(QStringLiteral("WinStates"));
        QCOMPARE(store.value(QStringLiteral("frmMain_LEFT")).toString(), QStringLiteral("4500"));
        QCOMPARE(store.value(QStringLiteral("frmMain_TOP")).toString(), QStringLiteral("3000"));
        QCOMPARE(store.value(QStringLiteral("frmMain_WIDTH")).toString(), QString::number(shownSize.width() * 15));
        QCOMPARE(store.value(QStringLiteral("frmMain_HEIGHT")).toString(), QString::number(shownSize.height() * 15));
    }

    // The next start, on X11, opens at the place.
    e2e::XSession x11;
    QVERIFY2(x11.start(), qPrintable(x11.failure()));
    const QString x11Settings = settingsPath(x11.filePath(QStringLiteral("config")));
    QVERIFY(QDir().mkpath(QFileInfo(x11Settings).path()));
    QVERIFY(QFile::copy(settings, x11Settings));
    KorvanWindow onX11(x11);
    QVERIFY2(onX11.start({}) && onX11.waitForWindow(), qPrintable(onX11.diagnostics()));
    // Openbox may settle a frame a pixel or two off the asked place.
    QPoint frame;
    QTRY_VERIFY2_WITH_TIMEOUT((frame = x11.frameGeometry(onX11.mainWindow()).topLeft(), (frame - place).manhattanLength() <= 4),
                              qPrintable(QStringLiteral("frame at %1, %2").arg(frame.x()).arg(frame.y())),
                              e2e::kWaitDeadlineMs);
    QVERIFY2(onX11.closesCleanly(), qPrintable(onX11.diagnostics()));
}

// The compositor closes the window on a busy machine, time after time: each
// close ends the program, with 0, once it has saved its place. Qt's Wayland
// teardown was seen to wait for ever there for its event thread.
void tst_e2e_wayland::everyCloseOnABusyMachineEndsTheProgram()
{
    WaylandSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString processor = startBusyLoops(session);
    const QString path = session.filePath(QStringLiteral("page.bin"));
    const QString settings = settingsPath(session.configFolder());
    constexpr int kCloses = 60;
    for (int close = 1; close <= kCloses; ++close) {
        QFile::remove(settings);
        WaylandKorvan korvan(session);
        QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
        QVERIFY2(runOn(session, processor, korvan.processId()), qPrintable(session.failure()));
        const bool ended = korvan.closesCleanly();
        QVERIFY2(ended, qPrintable(QStringLiteral("close %1 of %2: %3; the place %4 saved")
                                       .arg(close)
                                       .arg(kCloses)
                                       .arg(korvan.diagnostics(),
                                            QFileInfo::exists(settings) ? QStringLiteral("was")
                                                                        : QStringLiteral("was not"))));
        QVERIFY2(QFileInfo::exists(settings), qPrintable(QStringLiteral("close %1: no place saved").arg(close)));
    }
}

QTEST_GUILESS_MAIN(tst_e2e_wayland)
#include "tst_e2e_wayland.moc"
