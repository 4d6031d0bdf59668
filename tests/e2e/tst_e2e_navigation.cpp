// The real program under Xvfb: movement keys decide where the next typed byte lands.
#include <QTest>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::XSession;

namespace {

// Drives the real program on a 64-byte numbered page and checks which byte of the file a typed
// pair of digits changes. The data rows build lists of key steps, each with the cell that must
// have the focus afterwards, and the test waits for one step to finish before it sends the next
// key. The file is then compared with a fresh page in which that one byte is replaced. A second
// test covers a key with nowhere to go, which must keep the cell and a half-typed byte as they
// were.
struct KeyStep
{
    QString key;      // xdotool key name
    int focusedCell;  // the cell that has the focus once the key is handled
    bool pageMoves;   // the row labels change
};
using KeySteps = QList<KeyStep>;

KeyStep move(const char *key, int focusedCell)
{
    return {QLatin1String(key), focusedCell, false};
}

// For a key that moves the page, the focused cell alone may prove nothing: Down in the last row
// has 48 focused before and after, so the labels must change too.
KeyStep movePage(const char *key, int focusedCell)
{
    return {QLatin1String(key), focusedCell, true};
}

// The page has four rows of 16 cells, so three Downs from cell 0 reach cell 48 with the page still
// in place.
KeySteps downToLastRow()
{
    return {move("Down", 16), move("Down", 32), move("Down", 48)};
}

}

// Lets the key list be a test data column. The macro specialises a Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(KeySteps)

class tst_e2e_navigation : public QObject
{
    Q_OBJECT

private slots:
    void typedByteLandsWhereKeysMoved_data();
    void typedByteLandsWhereKeysMoved();
    void keyThatMovesNothingLeavesTheCell_data();
    void keyThatMovesNothingLeavesTheCell();
};

void tst_e2e_navigation::typedByteLandsWhereKeysMoved_data()
{
    QTest::addColumn<KeySteps>("steps");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    // The file's length after typing: 65 where the byte lands one past the end, else 64.
    QTest::addColumn<int>("size");

    QTest::newRow("Right Right") << KeySteps{move("Right", 1), move("Right", 2)} << "ab" << 2 << 0xAB << 64;
    QTest::newRow("Down") << KeySteps{move("Down", 16)} << "cd" << 16 << 0xCD << 64;
    QTest::newRow("Down Left wraps to the row above")
        << KeySteps{move("Down", 16), move("Left", 15)} << "ef" << 15 << 0xEF << 64;
    QTest::newRow("Down Right Up")
        << KeySteps{move("Down", 16), move("Right", 17), move("Up", 1)} << "9a" << 1 << 0x9A << 64;
    QTest::newRow("Page Down moves one row")
        << KeySteps{move("Page_Down", 16), move("Page_Down", 32)} << "a5" << 32 << 0xA5 << 64;
    QTest::newRow("Page Up moves one row")
        << KeySteps{move("Page_Down", 16), move("Page_Down", 32), move("Page_Up", 16)} << "a6" << 16 << 0xA6 << 64;

    // The fourth Down makes the page start at offset 16, so cell 48 now stands for offset 16 + 48
    // = 64, just past the last byte.
    KeySteps pastLastRow = downToLastRow();
    pastLastRow << movePage("Down", 48);
    QTest::newRow("Down in the last row moves the page past the end")
        << pastLastRow << "c3" << 64 << 0xC3 << 65;

    // Three Ups reach cell 0, which is offset 16 on the moved page; only the fourth moves the page
    // back to offset 0.
    KeySteps backToTop = pastLastRow;
    backToTop << move("Up", 32) << move("Up", 16) << move("Up", 0) << movePage("Up", 0);
    QTest::newRow("Up in row 0 moves the page back") << backToTop << "7e" << 0 << 0x7E << 64;

    // From offset 16 in cell 0, Left leads to offset 15: the page goes back one row, where that
    // offset is cell 15.
    KeySteps leftFromFirstCell = pastLastRow;
    leftFromFirstCell << move("Up", 32) << move("Up", 16) << move("Up", 0) << movePage("Left", 15);
    QTest::newRow("Left in cell 0 moves the page back") << leftFromFirstCell << "b4" << 15 << 0xB4 << 64;

    // Cell 63 is offset 63. The next Right leads to offset 64, which the page, moved by one row,
    // shows in cell 64 - 16 = 48.
    KeySteps pastLastCell = downToLastRow();
    for (int cell = 49; cell <= 63; ++cell)
        pastLastCell << move("Right", cell);
    pastLastCell << movePage("Right", 48);
    QTest::newRow("Right in the last cell moves the page") << pastLastCell << "5d" << 64 << 0x5D << 65;
}

void tst_e2e_navigation::typedByteLandsWhereKeysMoved()
{
    QFETCH(KeySteps, steps);
    QFETCH(QString, digits);
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(int, size);

    // Declared before the window that uses it, so it is destroyed after it.
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    // One key at a time: a key that arrives while the previous one is still
    // being handled is not handled by itself.
    for (const KeyStep &step : steps)
        QVERIFY2(korvan.pressKeyAndWait(step.key, step.focusedCell, step.pageMoves),
                 qPrintable(QStringLiteral("%1: %2").arg(step.key, korvan.diagnostics())));

    QVERIFY2(korvan.typeText(digits), qPrintable(session.failure()));
    QByteArray expected = numberedPage();
    // Typing one past the end grows the file. The appended zero only makes index 64 valid and is
    // overwritten by the next statement.
    if (offset == expected.size())
        expected.append('\0');
    expected[offset] = static_cast<char>(value);
    QCOMPARE(expected.size(), size);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
}

void tst_e2e_navigation::keyThatMovesNothingLeavesTheCell_data()
{
    QTest::addColumn<QString>("before"); // typed into cell 0 before the key
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");  // typed once the key is handled
    QTest::addColumn<int>("value");      // the byte at offset 0 then

    QTest::newRow("Left in cell 0 at offset 0 keeps the byte selected") << "" << "Left" << "e5" << 0xE5;
    // The c is the high digit and f completes it to CF. If Left dropped the half-typed byte, f
    // would start a new one instead.
    QTest::newRow("Left in cell 0 at offset 0 keeps a half-typed byte") << "c" << "Left" << "f" << 0xCF;
}

void tst_e2e_navigation::keyThatMovesNothingLeavesTheCell()
{
    QFETCH(QString, before);
    QFETCH(QString, key);
    QFETCH(QString, after);
    QFETCH(int, value);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));

    if (!before.isEmpty())
        QVERIFY2(korvan.typeText(before), qPrintable(session.failure()));
    // Neither the focus nor the row labels change here, so there is no step to wait for as in the
    // other test.
    QVERIFY2(korvan.pressKeys({key}), qPrintable(session.failure()));
    QVERIFY2(korvan.typeText(after), qPrintable(session.failure()));

    // Only the byte of cell 0 changes, and the focus moves on to cell 1.
    QByteArray expected = numberedPage();
    expected[0] = static_cast<char>(value);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_navigation)
#include "tst_e2e_navigation.moc"
