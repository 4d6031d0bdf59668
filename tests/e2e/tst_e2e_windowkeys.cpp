// The real program under Xvfb and openbox: Ctrl+G however its keys are let
// go, and the scroll bar's right click.
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::XSession;

namespace {

// The box is found by this title, so it must match the program's own caption exactly as
// waitForOwnWindow sees it.
const QString kGoToTitle = QStringLiteral("Go To Offset");
const QString kAboutTitle = QStringLiteral("About Korvan");

// Two pages of distinct bytes, 80 81 ... FF: none equals a byte that the tests type.
QByteArray twoPages()
{
    // The byte at offset n is 0x80 + n, so offset 0x20 holds A0. A typed 12 therefore differs from
    // whatever it replaces, and a byte landing at a wrong offset shows in the comparison of the
    // whole file.
    QByteArray bytes;
    for (int offset = 0; offset < 2 * KorvanWindow::kCells; ++offset)
        bytes.append(static_cast<char>(0x80 + offset));
    return bytes;
}

}

class tst_e2e_windowkeys : public QObject
{
    Q_OBJECT

private slots:
    void ctrlGOpensTheBoxOnce_data();
    void ctrlGOpensTheBoxOnce();
    void ctrlGWithMoreModifiersOpensNothing_data();
    void ctrlGWithMoreModifiersOpensNothing();
    void scrollBarHasNoContextMenu();
};

void tst_e2e_windowkeys::ctrlGOpensTheBoxOnce_data()
{
    // xdotool's own words for the keys.
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("Ctrl held until G is let go")
        << QStringList{"keydown", "ctrl", "keydown", "g", "keyup", "g", "keyup", "ctrl"};
    // G's release arrives here with Ctrl already up, unlike in the row above. The box must open
    // once in either order.
    QTest::newRow("Ctrl let go before G") << QStringList{"keydown", "ctrl", "keydown", "g", "keyup", "ctrl", "keyup", "g"};
    QTest::newRow("xdotool key ctrl+g") << QStringList{"key", "ctrl+g"};
    // Held long enough for the server to repeat G.
    QTest::newRow("G held")
        << QStringList{"keydown", "ctrl", "keydown", "g", "sleep", "1.5", "keyup", "g", "keyup", "ctrl"};
}

// Runs one way of pressing Ctrl+G, jumps to an offset through the box, then types into the page to
// show that no further box is in the way. The key list goes to a single xdotool run, which plays
// its words in order.
void tst_e2e_windowkeys::ctrlGOpensTheBoxOnce()
{
    QFETCH(QStringList, keys);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, twoPages()), qPrintable(korvan.diagnostics()));

    // Taken before any key is sent, because the jump is later recognised by the row labels
    // differing from this picture.
    const QImage before = korvan.grab();
    QVERIFY2(session.run(QStringLiteral("xdotool"), keys), qPrintable(session.failure()));
    // The digits may only follow once the box exists; sent earlier, they would be typed into the
    // page.
    QVERIFY2(!korvan.waitForOwnWindow(kGoToTitle).isEmpty(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("20")) && korvan.pressKeys({QStringLiteral("Return")}),
             qPrintable(session.failure()));
    // The box reads its input as hex, so 20 means offset 32. The labels must change first: cell 0
    // may have had the focus before the jump too, so the focus alone proves nothing.
    QVERIFY2(korvan.waitForWindow(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForChange(KorvanWindow::rowLabelsArea(), before), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    // A second box would take these digits; the cell must get them.
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    // After the jump cell 0 stands for offset 0x20, so the digits 1 and 2 turn A0 into 12 there
    // and leave the other 127 bytes alone.
    QByteArray expected = twoPages();
    expected[0x20] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    // Checked last, so that a second box which opened late without taking the digits is still
    // found.
    QCOMPARE(korvan.visibleWindows(), QStringList{korvan.mainWindow()});
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_windowkeys::ctrlGWithMoreModifiersOpensNothing_data()
{
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("Ctrl+Shift+G") << QStringList{"key", "ctrl+shift+g"};
    QTest::newRow("Ctrl+Alt+G") << QStringList{"key", "ctrl+alt+g"};
    QTest::newRow("Ctrl+Shift+G, fingers")
        << QStringList{"keydown", "ctrl", "keydown", "shift", "key", "g", "keyup", "shift", "keyup", "ctrl"};
}

// Nothing visible is expected, so there is nothing to wait for after the keys. The digits typed
// next are the probe: if a box took them, the file would never change and the comparison would
// time out.
void tst_e2e_windowkeys::ctrlGWithMoreModifiersOpensNothing()
{
    QFETCH(QStringList, keys);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, twoPages()), qPrintable(korvan.diagnostics()));

    QVERIFY2(session.run(QStringLiteral("xdotool"), keys), qPrintable(session.failure()));
    // A box would take these digits; with none, cell 0 gets them.
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    // No jump has happened, so cell 0 is still offset 0 and its 80 becomes 12.
    QByteArray expected = twoPages();
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QCOMPARE(korvan.visibleWindows(), QStringList{korvan.mainWindow()});
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_windowkeys::scrollBarHasNoContextMenu()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("pages.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, twoPages()), qPrintable(korvan.diagnostics()));

    // The scroll bar lies at (407, 21), 16 x 65 px: a right click on its trough.
    QVERIFY2(session.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                                     korvan.mainWindow(), QStringLiteral("415"), QStringLiteral("50"),
                                                     QStringLiteral("click"), QStringLiteral("3")}),
             qPrintable(session.failure()));
    // An open menu would take the key; the window must get it and show About.
    QVERIFY2(korvan.pressKeys({QStringLiteral("F1")}), qPrintable(session.failure()));
    // The window's id is kept, since the list of visible windows is compared by id below.
    const QString about = korvan.waitForOwnWindow(kAboutTitle);
    QVERIFY2(!about.isEmpty(), qPrintable(korvan.diagnostics()));
    QStringList expected{korvan.mainWindow(), about};
    QStringList shown = korvan.visibleWindows();
    // Both lists are sorted so that the order in which the windows are reported does not matter. A
    // menu left open as a window of its own would make the shown list longer.
    expected.sort();
    shown.sort();
    QCOMPARE(shown, expected);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_windowkeys)
#include "tst_e2e_windowkeys.moc"
