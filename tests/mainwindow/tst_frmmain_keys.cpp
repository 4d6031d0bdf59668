// Arrow and page keys in the cells: the focus moves inside the page, and at
// its edges the page moves by one row.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/testkit.h"

using namespace testkit;

namespace {

// Shown in every cell before a key: a render replaces it, a write puts it in the file.
constexpr char kMarkerByte = '\xEE';
const QString kMarker = QStringLiteral("EE");
constexpr int kCells = 64;
// Long enough that every page of the table lies inside the marked file.
constexpr int kMarkedSize = 512;

// 200 bytes, byte k holding k, so that a cell's text names its offset.
QByteArray offsetBytes()
{
    return countingBytes(200, 0);
}

void appendOnDisk(const QString &path, char value)
{
    QFile out(path);
    if (!out.open(QIODevice::Append) || out.write(&value, 1) != 1)
        qFatal("cannot change the fixture %s", qPrintable(path));
}

}

class TestFrmMainKeys : public QObject {
    Q_OBJECT

private slots:
    void movementKeys_data();
    void movementKeys();
    void cmdFocusTakesTheFocusBelowTheClientArea();
    void tabGoesFromCellToCell();
    void leftThatMovesNothingLeavesTheCell();

private:
    // A window started on the fixture file at `startTop`, shown and active,
    // its live re-read kept away; empty when it does not come up.
    std::unique_ptr<frmMain> showWithFile(int startTop);
    // Every cell shows the marker in red, as a re-read paints what another
    // program wrote; then the file goes back to the offset bytes behind the
    // window's back, so that only a render can show them. Whether it did.
    [[nodiscard]] bool markEveryCell(const frmMain &window);

    QTemporaryDir folder;
    QString path;
};

std::unique_ptr<frmMain> TestFrmMainKeys::showWithFile(int startTop)
{
    path = writeFixture(folder, QStringLiteral("page.bin"), offsetBytes());
    return showOnCommandLineFile(path, startTop);
}

bool TestFrmMainKeys::markEveryCell(const frmMain &window)
{
    if (!writeBytes(path, QByteArray(kMarkedSize, kMarkerByte)))
        return false;
    tickReRead(window);
    return cellTexts(window) == QStringList(kCells, kMarker) && cellColours(window) == QList<QColor>(kCells, kRed)
           && writeBytes(path, offsetBytes());
}

void TestFrmMainKeys::movementKeys_data()
{
    QTest::addColumn<int>("startTop");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("topAfter");
    QTest::addColumn<int>("cellAfter");
    QTest::addColumn<bool>("rerendered");
    QTest::addColumn<int>("blackCells"); // after a render: cells 0 to blackCells-1 black, the rest grey
    QTest::addColumn<bool>("bounced");   // the focus went through cmdFocus
    QTest::addColumn<QString>("shown");     // text of the focused cell
    QTest::addColumn<QString>("selection"); // its selected text
    QTest::addColumn<QString>("status");

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;

    // Inside the page only the focus moves.
    QTest::newRow("Left") << 0 << 5 << int(Qt::Key_Left) << none
                          << 0 << 4 << false << 0 << false << "EE" << "EE" << "selected: 0004    file size: 200 bytes";
    QTest::newRow("Right") << 0 << 5 << int(Qt::Key_Right) << none
                           << 0 << 6 << false << 0 << false << "EE" << "EE" << "selected: 0006    file size: 200 bytes";
    QTest::newRow("Up") << 0 << 20 << int(Qt::Key_Up) << none
                        << 0 << 4 << false << 0 << false << "EE" << "EE" << "selected: 0004    file size: 200 bytes";
    QTest::newRow("Down") << 0 << 20 << int(Qt::Key_Down) << none
                          << 0 << 36 << false << 0 << false << "EE" << "EE" << "selected: 0024    file size: 200 bytes";
    QTest::newRow("PageUp") << 0 << 20 << int(Qt::Key_PageUp) << none
                            << 0 << 4 << false << 0 << false << "EE" << "EE" << "selected: 0004    file size: 200 bytes";
    QTest::newRow("PageDown in row 0 moves a row, not the page")
        << 0 << 3 << int(Qt::Key_PageDown) << none
        << 0 << 19 << false << 0 << false << "EE" << "EE" << "selected: 0013    file size: 200 bytes";
    QTest::newRow("Shift+Right") << 0 << 5 << int(Qt::Key_Right) << shift
                                 << 0 << 6 << false << 0 << false << "EE" << "EE" << "selected: 0006    file size: 200 bytes";
    QTest::newRow("Ctrl+Left") << 0 << 5 << int(Qt::Key_Left) << ctrl
                               << 0 << 4 << false << 0 << false << "EE" << "EE" << "selected: 0004    file size: 200 bytes";
    QTest::newRow("Alt+Down") << 0 << 20 << int(Qt::Key_Down) << alt
                              << 0 << 36 << false << 0 << false << "EE" << "EE" << "selected: 0024    file size: 200 bytes";
    QTest::newRow("Shift+PageUp") << 16 << 20 << int(Qt::Key_PageUp) << shift
                                  << 16 << 4 << false << 0 << false << "EE" << "EE" << "selected: 0014    file size: 200 bytes";
    QTest::newRow("Ctrl+Shift+Right") << 0 << 9 << int(Qt::Key_Right) << (ctrl | shift)
                                      << 0 << 10 << false << 0 << false << "EE" << "EE" << "selected: 000A    file size: 200 bytes";

    // Left from cell 0.
    QTest::newRow("Left on cell 0 at offset 0 does nothing")
        << 0 << 0 << int(Qt::Key_Left) << none
        << 0 << 0 << false << 0 << false << "EE" << "" << "selected: 0000    file size: 200 bytes";
    QTest::newRow("Left on cell 0 at offset 5")
        << 5 << 0 << int(Qt::Key_Left) << none
        << 0 << 15 << true << 64 << false << "0F" << "0F" << "selected: 000F    file size: 200 bytes";
    QTest::newRow("Left on cell 0 at offset 32")
        << 32 << 0 << int(Qt::Key_Left) << none
        << 16 << 15 << true << 64 << false << "1F" << "1F" << "selected: 001F    file size: 200 bytes";
    QTest::newRow("Alt+Left on cell 0 at offset 32")
        << 32 << 0 << int(Qt::Key_Left) << alt
        << 16 << 15 << true << 64 << false << "1F" << "1F" << "selected: 001F    file size: 200 bytes";

    // Right from the last cell.
    QTest::newRow("Right on cell 63 at offset 0")
        << 0 << 63 << int(Qt::Key_Right) << none
        << 16 << 48 << true << 64 << false << "40" << "40" << "selected: 0040    file size: 200 bytes";
    QTest::newRow("Right on cell 63 at offset 37")
        << 37 << 63 << int(Qt::Key_Right) << none
        << 53 << 48 << true << 64 << false << "65" << "65" << "selected: 0065    file size: 200 bytes";
    QTest::newRow("Right on cell 63 over the end of the file")
        << 160 << 63 << int(Qt::Key_Right) << none
        << 176 << 48 << true << 24 << false << "00" << "00" << "selected: 00E0    file size: 200 bytes";
    QTest::newRow("Ctrl+Right on cell 63")
        << 0 << 63 << int(Qt::Key_Right) << ctrl
        << 16 << 48 << true << 64 << false << "40" << "40" << "selected: 0040    file size: 200 bytes";

    // Up and Page Up in row 0.
    QTest::newRow("Up in row 0 at offset 0 renders again")
        << 0 << 7 << int(Qt::Key_Up) << none
        << 0 << 7 << true << 64 << true << "07" << "07" << "selected: 0007    file size: 200 bytes";
    QTest::newRow("PageUp on cell 0 at offset 0 renders again")
        << 0 << 0 << int(Qt::Key_PageUp) << none
        << 0 << 0 << true << 64 << true << "00" << "00" << "selected: 0000    file size: 200 bytes";
    QTest::newRow("Up in row 0 at offset 32")
        << 32 << 7 << int(Qt::Key_Up) << none
        << 16 << 7 << true << 64 << true << "17" << "17" << "selected: 0017    file size: 200 bytes";
    QTest::newRow("Up in row 0 at offset 5 lands on 0")
        << 5 << 2 << int(Qt::Key_Up) << none
        << 0 << 2 << true << 64 << true << "02" << "02" << "selected: 0002    file size: 200 bytes";
    QTest::newRow("Shift+Up in row 0 at offset 16")
        << 16 << 3 << int(Qt::Key_Up) << shift
        << 0 << 3 << true << 64 << true << "03" << "03" << "selected: 0003    file size: 200 bytes";

    // Down and Page Down in the last row.
    QTest::newRow("Down in the last row")
        << 0 << 50 << int(Qt::Key_Down) << none
        << 16 << 50 << true << 64 << true << "42" << "42" << "selected: 0042    file size: 200 bytes";
    QTest::newRow("PageDown in the last row moves one row")
        << 0 << 63 << int(Qt::Key_PageDown) << none
        << 16 << 63 << true << 64 << true << "4F" << "4F" << "selected: 004F    file size: 200 bytes";
    QTest::newRow("Shift+Down in the last row")
        << 0 << 52 << int(Qt::Key_Down) << shift
        << 16 << 52 << true << 64 << true << "44" << "44" << "selected: 0044    file size: 200 bytes";
    QTest::newRow("Down past the end of the file")
        << 192 << 60 << int(Qt::Key_Down) << none
        << 208 << 60 << true << 0 << true << "00" << "00" << "selected: 010C    file size: 200 bytes";
    QTest::newRow("Down far past the end of the file")
        << 400 << 48 << int(Qt::Key_Down) << none
        << 416 << 48 << true << 0 << true << "00" << "00" << "selected: 01D0    file size: 200 bytes";

    // Keys that leave the focus where it is; the text box still acts on them.
    QTest::newRow("Home") << 0 << 5 << int(Qt::Key_Home) << none
                          << 0 << 5 << false << 0 << false << "EE" << "" << "selected: 0005    file size: 200 bytes";
    QTest::newRow("End") << 0 << 5 << int(Qt::Key_End) << none
                         << 0 << 5 << false << 0 << false << "EE" << "" << "selected: 0005    file size: 200 bytes";
    QTest::newRow("Delete") << 0 << 5 << int(Qt::Key_Delete) << none
                            << 0 << 5 << false << 0 << false << "EE" << "" << "selected: 0005    file size: 200 bytes";
    QTest::newRow("Shift+Home") << 0 << 5 << int(Qt::Key_Home) << shift
                                << 0 << 5 << false << 0 << false << "EE" << "EE" << "selected: 0005    file size: 200 bytes";
    QTest::newRow("Ctrl+Home") << 0 << 5 << int(Qt::Key_Home) << ctrl
                               << 0 << 5 << false << 0 << false << "EE" << "" << "selected: 0005    file size: 200 bytes";
    QTest::newRow("Ctrl+End") << 0 << 5 << int(Qt::Key_End) << ctrl
                              << 0 << 5 << false << 0 << false << "EE" << "" << "selected: 0005    file size: 200 bytes";
    QTest::newRow("Shift+G writes nothing") << 0 << 5 << int(Qt::Key_G) << shift
                                            << 0 << 5 << false << 0 << false << "EE" << "" << "selected: 0005    file size: 200 bytes";
}

void TestFrmMainKeys::movementKeys()
{
    QFETCH(int, startTop);
    QFETCH(int, cell);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, topAfter);
    QFETCH(int, cellAfter);
    QFETCH(bool, rerendered);
    QFETCH(int, blackCells);
    QFETCH(bool, bounced);
    QFETCH(QString, shown);
    QFETCH(QString, selection);
    QFETCH(QString, status);

    const std::unique_ptr<frmMain> started = showWithFile(startTop);
    QVERIFY(started);
    frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    CellBox *const start = cells[static_cast<std::size_t>(cell)];
    QTest::mouseClick(start, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), start);
    QVERIFY(markEveryCell(window));
    // The caret at the end of the text and nothing selected, so that the
    // text box's own part of each key shows.
    QTest::keyClick(start, Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), start);
    QCOMPARE(start->selectedText(), QString());
    FocusInCounter holderFocus;
    cmdFocus(window)->installEventFilter(&holderFocus);

    // QTest presses the modifiers first, as X11 does; like the platform, the
    // release goes to the cell that has the focus by then.
    const auto held = Qt::KeyboardModifiers(modifiers);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key(key), held);
    QCOMPARE(lblStatus1(window)->text(), status);
    // Another program makes the file one byte longer: the release reads the
    // size again.
    appendOnDisk(path, '\x01');
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key), held);
    QCOMPARE(lblStatus1(window)->text(), status.replace(QStringLiteral("200 bytes"), QStringLiteral("201 bytes")));

    QCOMPARE(window.page().topOffset(), topAfter);
    CellBox *focused = cells[static_cast<std::size_t>(cellAfter)];
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(window.page().selectedCell(), cellAfter);
    QCOMPARE(holderFocus.count, bounced ? 1 : 0);
    QCOMPARE(focused->text(), shown);
    QCOMPARE(focused->selectedText(), selection);
    if (rerendered) {
        QCOMPARE(cellTexts(window).indexOf(kMarker), -1);
        QCOMPARE(cellColours(window), blackThenGrey(blackCells));
    } else {
        QCOMPARE(cellTexts(window), QStringList(kCells, kMarker));
        QCOMPARE(cellColours(window), QList<QColor>(kCells, kRed));
    }
    QCOMPARE(bytesOnDisk(path), offsetBytes() + '\x01');
    QVERIFY(!window.page().isKeyBusy());
}

void TestFrmMainKeys::cmdFocusTakesTheFocusBelowTheClientArea()
{
    const std::unique_ptr<frmMain> started = showWithFile(0);
    QVERIFY(started);
    frmMain &window = *started;
    QPushButton *holder = cmdFocus(window);
    QVERIFY(holder->geometry().top() >= window.height());
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);

    // Up in row 0 bounces the focus through the holder, unseen as it is.
    FocusInCounter holderFocus;
    holder->installEventFilter(&holderFocus);
    QTest::keyClick(window.windowHandle(), Qt::Key_Up);
    QCOMPARE(holderFocus.count, 1);
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);
}

void TestFrmMainKeys::tabGoesFromCellToCell()
{
    const std::unique_ptr<frmMain> started = showWithFile(0);
    QVERIFY(started);
    frmMain &window = *started;
    const std::vector<CellBox *> cells = txtByte(window);
    QCOMPARE(QApplication::focusWidget(), cells[0]);
    QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cells[1]); // never the unseen focus holder
    QCOMPARE(cells[1]->selectedText(), QStringLiteral("01"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), cells[0]);
}

void TestFrmMainKeys::leftThatMovesNothingLeavesTheCell()
{
    const std::unique_ptr<frmMain> started = showWithFile(0);
    QVERIFY(started);
    frmMain &window = *started;
    CellBox *const first = txtByte(window)[0];
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(first->selectedText(), QStringLiteral("00"));

    // Left in the first cell of the first page: the byte stays selected.
    QTest::keyClick(first, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(first->selectedText(), QStringLiteral("00"));

    // A half-typed byte keeps its caret after the digit and waits for the next one.
    QTest::keyClick(first, Qt::Key_C, Qt::NoModifier);
    QCOMPARE(first->text(), QStringLiteral("c"));
    QTest::keyClick(first, Qt::Key_Left);
    QCOMPARE(first->cursorPosition(), 1);
    QTest::keyClick(first, Qt::Key_F, Qt::NoModifier);
    QCOMPARE(bytesOnDisk(path).at(0), '\xCF');
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[1]);
}

QTEST_MAIN(TestFrmMainKeys)
#include "tst_frmmain_keys.moc"
