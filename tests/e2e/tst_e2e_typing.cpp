// The real program under Xvfb: every typed digit lands where it was typed, and
// nothing is written that the user did not type: fast keys, keys queued behind
// a dialog or a wheel step, a window switch in the middle of a byte, clicks,
// keys that write the cell's byte again, and other keyboard layouts.
#include <QElapsedTimer>
#include <QTest>

#include <csignal>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::numberedPages;
using e2e::writeBytesFromOutside;
using e2e::XSession;

namespace {

// 128 distinct bytes written as 256 hexadecimal digits, mixed case.
QString manyDigits(QByteArray *bytes)
{
    QString digits;
    for (int i = 0; i < 128; ++i) {
        const int value = (i * 37 + 11) % 256;
        bytes->append(static_cast<char>(value));
        const QString pair = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
        digits += i % 2 ? pair.toUpper() : pair;
    }
    return digits;
}

bool xdotool(XSession &session, const QStringList &arguments)
{
    return session.run(QStringLiteral("xdotool"), arguments);
}

// The session on a keyboard layout, Korvan started there on a numbered page;
// the page's path. A failed step fails the test.
QString startOnLayout(XSession &session, KorvanWindow &korvan, const QString &layout)
{
    const QString path = session.filePath(QStringLiteral("page.bin"));
    [&] {
        QVERIFY2(session.start(), qPrintable(session.failure()));
        QVERIFY2(session.run(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), session.display(), layout}),
                 qPrintable(session.failure()));
        QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    }();
    return path;
}

// Korvan stopped, as a busy machine holds it: what the user does meanwhile
// waits in its queue. It goes on when this ends, also after a failed check.
class StoppedKorvan
{
public:
    explicit StoppedKorvan(qint64 pid) : pid(static_cast<pid_t>(pid))
    {
        stopped = ::kill(this->pid, SIGSTOP) == 0
                  && QTest::qWaitFor([this] { return e2e::isStopped(this->pid); }, e2e::kWaitDeadlineMs);
    }
    ~StoppedKorvan() { goOn(); }
    StoppedKorvan(const StoppedKorvan &) = delete;
    StoppedKorvan &operator=(const StoppedKorvan &) = delete;

    bool isStopped() const { return stopped; }
    bool goOn()
    {
        if (!stopped)
            return false;
        stopped = false;
        return ::kill(pid, SIGCONT) == 0;
    }

private:
    pid_t pid;
    bool stopped = false;
};

}

class tst_e2e_typing : public QObject
{
    Q_OBJECT

private slots:
    void fastTypingWritesExactlyTheTypedBytes();
    void digitRightAfterGoToLandsOnNewPage();
    void digitAfterGoToWhileWindowManagerIsSlow();
    void digitQueuedBeforeWheelStepLandsWhereTyped();
    void wheelStepQueuedWithADigitLeavesTheCellReady();
    void windowSwitchInTheMiddleOfAByteKeepsTheDigit();
    void secondClickInACellSelectsItAgain();
    void rewriteKeysWriteNothingUntyped_data();
    void rewriteKeysWriteNothingUntyped();
    void enterAlongRowKeepsAnotherProgramsByte();
    void enterAfterAReReadKeepsAnotherProgramsByte();
    void hexDigitsOnAnyLayout_data();
    void hexDigitsOnAnyLayout();
    void characterOutsideAsciiKeepsTheCell();
    void characterThatIsNoDigitIsRefused_data();
    void characterThatIsNoDigitIsRefused();
    void halfTypedByteWaitsForItsSecondDigit_data();
    void halfTypedByteWaitsForItsSecondDigit();
    void changedCellWaitsForThePause_data();
    void changedCellWaitsForThePause();
    void spaceCompletesAHalfTypedByte();
    void liveViewGoesOnWhileKeysKeepComing();
};

void tst_e2e_typing::fastTypingWritesExactlyTheTypedBytes()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(3);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    QByteArray typed;
    const QString digits = manyDigits(&typed);
    // A millisecond between keys: far faster than each key is handled.
    QVERIFY2(xdotool(session, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), digits}),
             qPrintable(session.failure()));
    const QByteArray expected = typed + original.mid(typed.size());
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    // Two whole pages typed: the focus is in cell 0 of the third.
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_typing::digitRightAfterGoToLandsOnNewPage()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    QByteArray expected = original;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int page = attempt % 2 ? 0x40 : 0x20;
        QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}),
                 qPrintable(session.failure()));
        QVERIFY2(!korvan.waitForOwnWindow(QStringLiteral("Go To Offset")).isEmpty(), qPrintable(korvan.diagnostics()));
        QVERIFY2(korvan.typeText(QString::number(page, 16)), qPrintable(session.failure()));
        // Enter and the digit ten milliseconds apart: the digit waits behind the box's close.
        const QString digit = QString::number(attempt % 10);
        QVERIFY2(xdotool(session, {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("10"),
                                   QStringLiteral("Return"), digit}),
                 qPrintable(session.failure()));
        expected[page] = static_cast<char>(attempt % 10);
        QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
        // Completes the byte, so that the next attempt starts from a whole one.
        QVERIFY2(korvan.typeText(QStringLiteral("a")), qPrintable(session.failure()));
        expected[page] = static_cast<char>((attempt % 10) * 16 + 10);
        QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
        QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    }
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_typing::digitAfterGoToWhileWindowManagerIsSlow()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}), qPrintable(session.failure()));
    QVERIFY2(!korvan.waitForOwnWindow(QStringLiteral("Go To Offset")).isEmpty(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("40")), qPrintable(session.failure()));
    // The pointer where no window is: a key that no window holds goes nowhere.
    QVERIFY2(xdotool(session, {QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("750")}),
             qPrintable(session.failure()));

    // The window manager gives the main window the focus back only later;
    // the digit comes meanwhile.
    QVERIFY2(session.holdWindowManager(), qPrintable(session.failure()));
    const bool typed = xdotool(session, {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"),
                                         QStringLiteral("Return"), QStringLiteral("7")});
    QVERIFY2(session.releaseWindowManager(), qPrintable(session.failure()));
    QVERIFY2(typed, qPrintable(session.failure()));

    QByteArray expected = original;
    expected[0x40] = '\x07';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_typing::digitQueuedBeforeWheelStepLandsWhereTyped()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    const QImage before = korvan.grab();
    // The pointer over the scroll bar; the digit and a wheel step down together.
    QVERIFY2(xdotool(session, {QStringLiteral("mousemove"), QStringLiteral("--window"), korvan.mainWindow(),
                               QStringLiteral("415"), QStringLiteral("50"), QStringLiteral("key"),
                               QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("4"),
                               QStringLiteral("click"), QStringLiteral("5")}),
             qPrintable(session.failure()));
    QByteArray expected = original;
    expected[0] = '\x04';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    // The wheel step moved the page a row on, after the digit.
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    QTest::qWait(500);
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QVERIFY(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue).isEmpty());
}

void tst_e2e_typing::wheelStepQueuedWithADigitLeavesTheCellReady()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    const QByteArray original = numberedPages(2);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));
    QVERIFY2(xdotool(session, {QStringLiteral("mousemove"), QStringLiteral("--window"), korvan.mainWindow(),
                               QStringLiteral("415"), QStringLiteral("50")}),
             qPrintable(session.failure()));
    const QImage before = korvan.grab();

    // A digit and a wheel step down over the scroll bar, both queued while
    // Korvan is busy: the digit is handled first, the step moves the page.
    {
        StoppedKorvan busy(korvan.processId());
        QVERIFY2(busy.isStopped(), qPrintable(korvan.diagnostics()));
        QVERIFY2(xdotool(session, {QStringLiteral("key"), QStringLiteral("a"), QStringLiteral("click"),
                                   QStringLiteral("5")}),
                 qPrintable(session.failure()));
        QVERIFY(busy.goOn());
    }
    QByteArray expected = original;
    expected[0] = '\x0A';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));

    // Cell 0 of the moved page waits for a digit with its byte selected.
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("bc")), qPrintable(session.failure()));
    expected[16] = '\xBC';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_typing::windowSwitchInTheMiddleOfAByteKeepsTheDigit()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    // Another program's window, found by its title: xmessage names no process.
    session.launch(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("another program"),
                                                QStringLiteral("another program")},
                   QStringLiteral("xmessage"));
    QByteArray found;
    QVERIFY2(session.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                     QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                     QStringLiteral("^another program$")},
                         &found),
             qPrintable(session.failure()));
    const QString other = QString::fromLatin1(found).split(QLatin1Char('\n')).first().trimmed();
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(3).center()), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(3), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("4")), qPrintable(session.failure()));

    // Another program's window takes the focus; then the user comes back and
    // types the second digit, all well within the pause after the first one.
    QVERIFY2(xdotool(session, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), other}),
             qPrintable(session.failure()));
    QCOMPARE(session.activeWindow(), other);
    // Back with a click on the title bar, as a user does.
    const QPoint titleBar = session.frameGeometry(korvan.mainWindow()).topLeft() + QPoint(60, 8);
    QVERIFY2(xdotool(session, {QStringLiteral("mousemove"), QString::number(titleBar.x()),
                               QString::number(titleBar.y()), QStringLiteral("click"), QStringLiteral("1"),
                               QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("type"),
                               QStringLiteral("2")}),
             qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[3] = '\x42';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(4), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_typing::secondClickInACellSelectsItAgain()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const QPoint cell3 = KorvanWindow::cellRect(3).center();
    QVERIFY2(session.clickAt(korvan.mainWindow(), cell3), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(3), qPrintable(korvan.diagnostics()));
    // Far enough apart not to be a double click; the second lands right of the text.
    QTest::qWait(800);
    QVERIFY2(session.clickAt(korvan.mainWindow(), cell3 + QPoint(8, 0)), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(3), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("45")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[3] = '\x45';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(4), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_typing::rewriteKeysWriteNothingUntyped_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("focusedCell");

    // The file is 16 bytes: row 1 is grey, past its end.
    QTest::newRow("Escape, Space on grey cells")
        << QStringList{QStringLiteral("Down"), QStringLiteral("Escape"), QStringLiteral("space")} << 18;
    QTest::newRow("Enter, F2, Insert on grey cells")
        << QStringList{QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("F2"), QStringLiteral("Insert")}
        << 19;
    QTest::newRow("Enter along row 0") << QStringList{QStringLiteral("Return"), QStringLiteral("Return")} << 2;
}

void tst_e2e_typing::rewriteKeysWriteNothingUntyped()
{
    QFETCH(QStringList, keys);
    QFETCH(int, focusedCell);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("row.bin"));
    const QByteArray original = numberedPage().left(16);
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, original), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.pressKeys(keys), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(focusedCell), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), original);
    QVERIFY(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue).isEmpty());

    // What the user types into a cell is still written.
    QVERIFY2(korvan.typeText(QStringLiteral("5")), qPrintable(session.failure()));
    QVERIFY2(korvan.pressKeys({QStringLiteral("Return")}), qPrintable(session.failure()));
    QByteArray expected = original;
    if (focusedCell >= expected.size())
        expected.append(QByteArray(focusedCell + 1 - expected.size(), '\0'));
    expected[focusedCell] = '\x05';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
}

void tst_e2e_typing::enterAlongRowKeepsAnotherProgramsByte()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // A digit pauses the re-read; the other program writes while the cell
    // still shows the old byte, and Enter then passes over it.
    QVERIFY2(korvan.typeText(QStringLiteral("1")), qPrintable(session.failure()));
    QVERIFY(writeBytesFromOutside(path, {5}, QByteArray("\x99", 1)));
    QVERIFY2(xdotool(session, {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"),
                               QStringLiteral("1"), QStringLiteral("Return"), QStringLiteral("Return"),
                               QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return")}),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(6), qPrintable(korvan.diagnostics()));
    QByteArray expected = numberedPage();
    expected[0] = '\x11';
    expected[5] = '\x99';
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    // The re-read then shows the other program's byte, red.
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed), QList<int>{5},
                              e2e::kWaitDeadlineMs);
}

void tst_e2e_typing::enterAfterAReReadKeepsAnotherProgramsByte()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // A half-typed 4; once the pause is over, another program's 99 over it
    // shows in red, and the cell holds nothing typed any more.
    QVERIFY2(korvan.typeText(QStringLiteral("4")), qPrintable(session.failure()));
    QVERIFY(writeBytesFromOutside(path, {0}, QByteArray("\x99", 1)));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed), QList<int>{0},
                              e2e::kWaitDeadlineMs);
    // The other program writes again, and Enter comes before or after the
    // page shows it: either way it passes over the cell and writes nothing.
    QVERIFY(writeBytesFromOutside(path, {0}, QByteArray("\x98", 1)));
    QVERIFY2(korvan.pressKeys({QStringLiteral("Return")}), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QByteArray expected = numberedPage();
    expected[0] = '\x98';
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_typing::hexDigitsOnAnyLayout_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("xdotoolArguments");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("focusedCell");

    // On the French layout the digits need Shift.
    QTest::newRow("fr, 12ab") << QStringLiteral("fr") << QStringList{QStringLiteral("type"), QStringLiteral("12ab")}
                              << 0 << QByteArray("\x12\xAB", 2) << 2;
    QTest::newRow("us, Shift with the letters") << QStringLiteral("us")
                                                << QStringList{QStringLiteral("type"), QStringLiteral("ABcD")} << 0
                                                << QByteArray("\xAB\xCD", 2) << 2;
    // Caps Lock, a modifier key, neither moves nor writes: the capitals are digits.
    QTest::newRow("us, Caps Lock")
        << QStringLiteral("us")
        << QStringList{QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("e"), QStringLiteral("f"),
                       QStringLiteral("Caps_Lock")}
        << 0 << QByteArray("\xEF", 1) << 1;
    QTest::newRow("us, Ctrl writes nothing")
        << QStringLiteral("us")
        << QStringList{QStringLiteral("key"), QStringLiteral("ctrl+1"), QStringLiteral("3"), QStringLiteral("4")} << 0
        << QByteArray("\x34", 1) << 1;
}

void tst_e2e_typing::hexDigitsOnAnyLayout()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, xdotoolArguments);
    QFETCH(int, offset);
    QFETCH(QByteArray, written);
    QFETCH(int, focusedCell);

    XSession session;
    KorvanWindow korvan(session);
    const QString path = startOnLayout(session, korvan, layout);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(xdotool(session, xdotoolArguments), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected.replace(offset, written.size(), written);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(focusedCell), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    // What the cells show is what the file holds: nothing typed is left unwritten.
    QCOMPARE(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue).size(), written.size());
}

void tst_e2e_typing::characterOutsideAsciiKeepsTheCell()
{
    XSession session;
    KorvanWindow korvan(session);
    const QString path = startOnLayout(session, korvan, QStringLiteral("fr"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(5).center()), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(5), qPrintable(korvan.diagnostics()));

    // The unshifted key 2 of the French layout gives \u00e9, one character
    // that is no digit: the cell refuses it and keeps its byte and the
    // focus; Backspace then empties the cell, where 7e is typed next. One
    // run of xdotool, so every key comes well within the pause that the one
    // before started.
    QVERIFY2(xdotool(session, {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"),
                               QStringLiteral("eacute"), QStringLiteral("BackSpace"), QStringLiteral("type"),
                               QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("7e")}),
             qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[5] = '\x7E';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(6), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_typing::characterThatIsNoDigitIsRefused_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("focusedCell"); // once the keys are handled

    QTest::newRow("g") << QStringLiteral("us") << QStringList{QStringLiteral("g")} << 5;
    QTest::newRow("z, then a second z") << QStringLiteral("us") << QStringList{QStringLiteral("z"), QStringLiteral("z")}
                                        << 5;
    // Enter then finds the byte as the file holds it, untyped: it moves on.
    QTest::newRow("Shift+G, then Enter")
        << QStringLiteral("us") << QStringList{QStringLiteral("shift+g"), QStringLiteral("Return")} << 6;
    // The unshifted key 2 of the French layout.
    QTest::newRow("\u00e9 on the French layout") << QStringLiteral("fr") << QStringList{QStringLiteral("eacute")} << 5;
}

void tst_e2e_typing::characterThatIsNoDigitIsRefused()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, keys);
    QFETCH(int, focusedCell);

    XSession session;
    KorvanWindow korvan(session);
    const QString path = startOnLayout(session, korvan, layout);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(5).center()), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(5), qPrintable(korvan.diagnostics()));

    // The cell keeps its byte selected and the focus; nothing is written.
    QVERIFY2(xdotool(session, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + keys),
             qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(focusedCell), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), numberedPage());
    QVERIFY(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue).isEmpty());

    // The next digits make the byte there.
    QVERIFY2(korvan.typeText(QStringLiteral("7e")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[focusedCell] = '\x7E';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(focusedCell + 1), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_typing::halfTypedByteWaitsForItsSecondDigit_data()
{
    QTest::addColumn<bool>("otherProgramWritesIt");
    QTest::addColumn<QString>("digitsAfter");
    QTest::addColumn<QByteArray>("byteAfter"); // at offset 0

    QTest::newRow("nobody else writes it: 2, later 3") << false << "3" << QByteArray("\x23", 1);
    QTest::newRow("another program writes it: red, and 34 is a new byte") << true << "34" << QByteArray("\x34", 1);
}

void tst_e2e_typing::halfTypedByteWaitsForItsSecondDigit()
{
    QFETCH(bool, otherProgramWritesIt);
    QFETCH(QString, digitsAfter);
    QFETCH(QByteArray, byteAfter);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("2")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x02';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    // Another program's byte at 5 turns red at the first re-read after the
    // pause that the digit started: the re-read has come.
    const int changed = otherProgramWritesIt ? 0 : 5;
    QVERIFY(writeBytesFromOutside(path, {changed}, QByteArray("\x99", 1)));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed), QList<int>{changed},
                              e2e::kWaitDeadlineMs);
    expected[changed] = '\x99';
    if (!otherProgramWritesIt) {
        // The user's own half-typed byte stays blue, waiting for its second digit.
        QCOMPARE(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue), QList<int>{0});
    } else {
        // The other program's byte, selected: the next digit starts a new byte.
        QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    }
    QCOMPARE(KorvanWindow::fileBytes(path), expected);

    QVERIFY2(korvan.typeText(digitsAfter), qPrintable(session.failure()));
    expected.replace(0, 1, byteAfter);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_typing::changedCellWaitsForThePause_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("written"); // at offsets 5 and 6

    // Each key changes the text of cell 5 (its byte selected) without
    // writing a whole byte; the re-read must leave it be until 42 is typed.
    QTest::newRow("Delete, 42") << QStringList{QStringLiteral("Delete"), QStringLiteral("4"), QStringLiteral("2")}
                                << QByteArray("\x42\x86", 2);
    QTest::newRow("Ctrl+X, 42") << QStringList{QStringLiteral("ctrl+x"), QStringLiteral("4"), QStringLiteral("2")}
                                << QByteArray("\x42\x86", 2);
    // Shift+G changes nothing (the cell refuses G); 42 is typed next.
    QTest::newRow("Shift+G, 42") << QStringList{QStringLiteral("shift+g"), QStringLiteral("4"), QStringLiteral("2")}
                                 << QByteArray("\x42\x86", 2);
}

void tst_e2e_typing::changedCellWaitsForThePause()
{
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, written);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    QVERIFY(e2e::writeFile(path, numberedPage()));
    KorvanWindow korvan(session);
    // Re-read every 20 ms: without the pause a re-read comes between any two keys.
    QVERIFY2(korvan.start({QStringLiteral("--interval"), QStringLiteral("20"), path}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(5).center()), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(5), qPrintable(korvan.diagnostics()));

    // 300 ms between keys: fifteen re-read intervals, and far within the
    // 2 s pause that each key starts again.
    QVERIFY2(xdotool(session, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300")} + keys),
             qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected.replace(5, written.size(), written);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(6), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
}

void tst_e2e_typing::spaceCompletesAHalfTypedByte()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // 4 and Space write 04 and move on; 2a goes to the next cell.
    QVERIFY2(korvan.typeText(QStringLiteral("4 2a")), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    expected[0] = '\x04';
    expected[1] = '\x2A';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(2), qPrintable(korvan.diagnostics()));
    // Space on a byte not typed into moves on and writes nothing.
    QVERIFY2(korvan.typeText(QStringLiteral(" ")), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(3), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), expected);
    QCOMPARE(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue), (QList<int>{0, 1}));
}

void tst_e2e_typing::liveViewGoesOnWhileKeysKeepComing()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.pressKeys({QStringLiteral("Right")}), qPrintable(session.failure()));
    QVERIFY(writeBytesFromOutside(path, {40}, QByteArray("\x05", 1)));
    // A user pressing Right every one and a half seconds, less than the pause
    // after a key: the other program's byte must show, red, while the keys go on.
    bool shownWhileKeysCame = false;
    QElapsedTimer sinceKey;
    sinceKey.start();
    for (int press = 0; press < 8 && !shownWhileKeysCame; ++press) {
        while (sinceKey.elapsed() < 1500) {
            shownWhileKeysCame = KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isRed) == QList<int>{40};
            QTest::qWait(e2e::kPollMs);
        }
        sinceKey.restart();
        QVERIFY2(korvan.pressKeys({QStringLiteral("Right")}), qPrintable(session.failure()));
    }
    QVERIFY2(shownWhileKeysCame, qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path)[40], '\x05');
}

QTEST_GUILESS_MAIN(tst_e2e_typing)
#include "tst_e2e_typing.moc"
