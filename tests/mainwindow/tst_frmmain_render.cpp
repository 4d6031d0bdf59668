// The main window as built at load, and the rendering of a page.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/controls.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

const QColor kHint(0, 192, 192);
constexpr int kFirstByte = 0xA0; // cell 0 shows A0, cell 5 A5
// The text both the label and the page model carry before a page has been rendered; a row move
// with no file open must leave it in place.
const QString kDesignStatus = QStringLiteral("selected: [off]    file size: [size] bytes");

// The page of the file named on the command line starts at `start`.
korvan::StartOptions startingAt(std::int32_t start)
{
    // Starting from withoutReRead() keeps a timed re-read from rendering the page again between an
    // action and its check.
    korvan::StartOptions options = withoutReRead();
    options.lStartOffset = start;
    return options;
}

// A click on the cell, as a user gives it the focus.
void clickCell(const frmMain &window, int index)
{
    // The index is unchecked, so it must lie in 0 to 63.
    QTest::mouseClick(txtByte(window)[static_cast<std::size_t>(index)], Qt::LeftButton);
}

// Keys go to the window, not to a cell, so they land in whichever cell has the focus: call
// clickCell first. The second digit of a byte moves the focus on, so typing "34" into cell 50
// leaves it in cell 51.
void typeDigits(const frmMain &window, const char *digits)
{
    for (const char *digit = digits; *digit != '\0'; ++digit)
        QTest::keyClick(window.windowHandle(), *digit);
}

}

class TestFrmMainRender : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void designWindow();
    void gridPositions();
    void hintTurnsRedWhileNoFileIsOpen();
    void twentyByteFile();
    void pageAtOffsetFive();
    void rowLabelFace_data();
    void rowLabelFace();
    void smallRowFaceLasts();
    void statusLine_data();
    void statusLine();
    void cellsPastThe32BitEdgeShowNoByte();

private:
    // Lives as long as the test object, so fixtures outlast the test that wrote them, and a later
    // test may write the same name again, as with face.bin. The directory goes with its contents
    // on destruction.
    QTemporaryDir folder;
};

void TestFrmMainRender::initTestCase()
{
    // A failure here stops the run before the other tests, which all but the windows without a
    // file need the folder for.
    QVERIFY(folder.isValid());
}

void TestFrmMainRender::designWindow()
{
    // The braces matter: with QString() in their place the line would declare a function instead
    // of a window.
    frmMain window(QString{});
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));
    QCOMPARE(window.size(), QSize(427, 121));
    QCOMPARE(window.minimumSize(), QSize(427, 121));
    QCOMPARE(window.maximumSize(), QSize(427, 121));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(255, 255, 255));
    // This window is not shown, so isVisible() would be false for each child; isHidden() tells
    // only whether the widget itself was hidden.
    QVERIFY(!picInfo(window)->isHidden());
    QCOMPARE(lblInfo(window)->text(), QStringLiteral("Drag a file onto Korvan to open it..."));
    QCOMPARE(textColorOf(lblInfo(window)), kHint);
    QVERIFY(!Image1(window)->pixmap().isNull());
    QCOMPARE(Image1(window)->pixmap().size(), QSize(19, 16));
    QCOMPARE(lblStatus1(window)->text(), kDesignStatus);
    QCOMPARE(QString::fromStdString(window.page().statusText()), kDesignStatus);

    QCOMPARE(txtByte(window).size(), std::size_t(64));
    for (CellBox *cell : txtByte(window)) {
        QCOMPARE(cell->text(), QStringLiteral("00"));
        QCOMPARE(textColorOf(cell), kLightGrey);
        QCOMPARE(cell->maxLength(), 2);
        QVERIFY(!cell->isHidden());
    }
    QCOMPARE(rowLabels(window), (QStringList{"0000", "0010", "0020", "0030"}));

    QVERIFY(cmdPrev(window)->isHidden());
    QVERIFY(cmdNext(window)->isHidden());
    QVERIFY(!cmdFocus(window)->isHidden());
    // The button counts as shown but sits at or below the bottom edge of the 121 px window, so the
    // user does not see it.
    QVERIFY(cmdFocus(window)->y() >= window.height());
    // The intervals are set at load, but neither timer runs while no file is open.
    QVERIFY(!timerReReadFile(window)->isActive());
    QVERIFY(!timerEnableReReadTimer(window)->isActive());
    QCOMPARE(timerReReadFile(window)->interval(), 1000);
    QCOMPARE(timerEnableReReadTimer(window)->interval(), 2000);
    QCOMPARE(VScroll1(window)->value(), 2);
    // The range ends far below offsets such as 7FFFFFC0, which other tests page from, so the bar's
    // value cannot be the page offset itself.
    QCOMPARE(VScroll1(window)->maximum(), 32767);
}

void TestFrmMainRender::gridPositions()
{
    frmMain window(QString{});
    const std::vector<CellBox *> cells = txtByte(window);
    const std::vector<QLabel *> rows = lblOFFSET(window);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 16; ++column) {
            const QRect cell = cells[static_cast<std::size_t>(16 * row + column)]->geometry();
            // Cells touch, since the pitch equals their size. Cell 63, in row 3 and column 15,
            // starts at x = 52 + 330 = 382 and y = 20 + 54 = 74.
            QCOMPARE(cell, QRect(52 + 22 * column, 20 + 18 * row, 22, 18));
        }
        // The width of 33 is four characters of 8 px plus 1, the same sum that rowLabelFace
        // expects for six.
        QCOMPARE(rows[static_cast<std::size_t>(row)]->geometry(), QRect(8, 20 + 18 * row, 33, 15));
    }
    const QString digits = QStringLiteral("0123456789ABCDEF");
    const std::vector<QLabel *> headers = lblOFFSET_UP(window);
    for (int column = 0; column < 16; ++column) {
        const QLabel *header = headers[static_cast<std::size_t>(column)];
        QCOMPARE(header->text(), QString(digits[column]));
        QCOMPARE(header->geometry(), QRect(56 + 22 * column, 4, 9, 15));
    }
    // The hint strip covers the status line but for its lowest 3 px.
    QCOMPARE(picInfo(window)->geometry(), QRect(3, 96, 416, 22));
    QCOMPARE(lblStatus1(window)->geometry(), QRect(9, 101, 416, 20));
}

void TestFrmMainRender::hintTurnsRedWhileNoFileIsOpen()
{
    // Not shown: a focus arrival would fill the status line.
    frmMain window(QString{}, withoutReRead());
    // A row move renders the page; with no file that only turns the hint red.
    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.page().topOffset(), 16);
    QCOMPARE(textColorOf(lblInfo(window)), kRed);
    QVERIFY(!picInfo(window)->isHidden());
    QCOMPARE(cellTexts(window), QStringList(64, QStringLiteral("00")));
    // The page start is already 16, yet the labels still begin at 0000: without a file the move
    // reaches no label and no cell.
    QCOMPARE(rowLabels(window), (QStringList{"0000", "0010", "0020", "0030"}));
    QCOMPARE(lblStatus1(window)->text(), kDesignStatus);
}

void TestFrmMainRender::twentyByteFile()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    openFixture(window, folder, QStringLiteral("twenty.bin"), countingBytes(20, kFirstByte));
    QCOMPARE(cellTexts(window), pageTexts(countingBytes(20, kFirstByte)));
    QCOMPARE(cellTexts(window)[0], QStringLiteral("A0"));
    // Cell 19 holds the last byte: A0 + 13 hex = B3. The 44 cells after it show 00, and only their
    // grey tells them from real zero bytes.
    QCOMPARE(cellTexts(window)[19], QStringLiteral("B3"));
    QCOMPARE(cellColours(window), blackThenGrey(20));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
}

void TestFrmMainRender::pageAtOffsetFive()
{
    const QString path = writeFixture(folder, QStringLiteral("five.bin"), countingBytes(20, kFirstByte));
    frmMain window(path, startingAt(5));
    QVERIFY(showActive(window));
    QCOMPARE(window.page().topOffset(), 5);
    // The start is not rounded down to a row of 16. Cell 14 is offset 19, the last byte, and cell
    // 15 is offset 20, the first past the end.
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("A5"));
    QCOMPARE(txtByte(window)[14]->text(), QStringLiteral("B3"));
    QCOMPARE(txtByte(window)[15]->text(), QStringLiteral("00"));
    QCOMPARE(rowLabels(window), (QStringList{"0005", "0015", "0025", "0035"}));
}

void TestFrmMainRender::rowLabelFace_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("small");
    QTest::newRow("last row at FFFFFF: six characters keep the design face")
        << 16777215 - 48 << QStringList{"FFFFCF", "FFFFDF", "FFFFEF", "FFFFFF"} << false;
    QTest::newRow("last row at 1000000: seven characters switch every row")
        << 16777216 - 48 << QStringList{"FFFFD0", "FFFFE0", "FFFFF0", "1000000"} << true;
    // The rows past the 32-bit edge have no label: the longest one shown decides.
    QTest::newRow("last row past the edge: eight characters above it switch every row")
        << 0x7FFFFFD0 << QStringList{"7FFFFFD0", "7FFFFFE0", "7FFFFFF0", ""} << true;
    QTest::newRow("only the first row has a label, of eight characters")
        << 0x7FFFFFFF << QStringList{"7FFFFFFF", "", "", ""} << true;
}

void TestFrmMainRender::rowLabelFace()
{
    QFETCH(int, start);
    QFETCH(QStringList, labels);
    QFETCH(bool, small);
    // Four bytes are enough: the labels depend on the page start, not on the file's length.
    const QString path = writeFixture(folder, QStringLiteral("face.bin"), countingBytes(4, kFirstByte));
    frmMain window(path, startingAt(start));
    // Taken before the window is shown, because afterwards the labels may already have the small
    // face and the comparison would mean nothing.
    const QFont design = lblOFFSET(window)[0]->font();
    QVERIFY(showActive(window));

    QCOMPARE(rowLabels(window), labels);
    for (const QLabel *label : lblOFFSET(window)) {
        if (small) {
            QCOMPARE(label->font().pointSize(), 7);
            QVERIFY(label->font() != design);
        } else {
            QCOMPARE(label->font(), design);
        }
    }
    // In the design face the label widens with its text, from 33 px for four characters to 49 px
    // for six.
    if (!small)
        QCOMPARE(lblOFFSET(window)[3]->width(), 8 * 6 + 1);
}

void TestFrmMainRender::smallRowFaceLasts()
{
    const QString path = writeFixture(folder, QStringLiteral("face.bin"), countingBytes(4, kFirstByte));
    frmMain window(path, startingAt(16777216 - 48));
    QVERIFY(showActive(window));
    QCOMPARE(lblOFFSET(window)[3]->text(), QStringLiteral("1000000"));

    // One row up, every label is back to six characters, but the face does not return to the
    // design one; nor does it when another file opens at offset 0.
    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(rowLabels(window), (QStringList{"FFFFC0", "FFFFD0", "FFFFE0", "FFFFF0"}));
    for (const QLabel *label : lblOFFSET(window))
        QCOMPARE(label->font().pointSize(), 7);

    openFixture(window, folder, QStringLiteral("other.bin"), countingBytes(4, kFirstByte));
    QCOMPARE(rowLabels(window), (QStringList{"0000", "0010", "0020", "0030"}));
    for (const QLabel *label : lblOFFSET(window))
        QCOMPARE(label->font().pointSize(), 7);
}

void TestFrmMainRender::statusLine_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("rowsDown"); // clicks on the scroll bar's down arrow after the open
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("status");
    // 32 + 3 = 35, which is 23 hex, padded to four digits.
    QTest::newRow("page 32, cell 3, a million bytes")
        << qint64(1000000) << 32 << 0 << 3 << QStringLiteral("selected: 0023    file size: 1000000 bytes");
    // Offset 17 lies past the end of the 10-byte file and is still named; only the 32-bit limit
    // takes the number away.
    QTest::newRow("cell 17 at offset 0")
        << qint64(10) << 0 << 0 << 17 << QStringLiteral("selected: 0011    file size: 10 bytes");
    // The size needs 33 bits, hence the qint64 column. The offset shows five digits, so four is a
    // minimum width.
    QTest::newRow("4 GiB sparse file")
        << qint64(4294967296) << 0x10000 << 0 << 0 << QStringLiteral("selected: 10000    file size: 4294967296 bytes");
    // Three rows down put the page at 7FFFFFF0, and cell 16 is then 80000000, the first offset out
    // of range.
    QTest::newRow("selected cell past the 32-bit range names no offset")
        << qint64(1) << 0x7FFFFFC0 << 3 << 16 << QStringLiteral("selected: past 7FFFFFFF    file size: 1 bytes");
}

void TestFrmMainRender::statusLine()
{
    QFETCH(qint64, fileSize);
    QFETCH(int, start);
    QFETCH(int, rowsDown);
    QFETCH(int, selected);
    QFETCH(QString, status);
    const QString path = writeFixture(folder, QStringLiteral("sized.bin"), QByteArray());
    QVERIFY(QFile::resize(path, fileSize));
    {
        // The block destroys the window before the file is removed below, and the next data row
        // then starts from a new file.
        frmMain window(path, startingAt(start));
        QVERIFY(showActive(window));
        for (int row = 0; row < rowsDown; ++row)
            VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        clickCell(window, selected);
        QCOMPARE(QApplication::focusWidget(), txtByte(window)[static_cast<std::size_t>(selected)]);
        QCOMPARE(lblStatus1(window)->text(), status);
        // Offsets are compared with a length past 32 bits.
        if (fileSize > 0xFFFFFFFFLL)
            QCOMPARE(textColorOf(txtByte(window)[63]), kBlack);
    }
    QVERIFY(QFile::remove(path));
}

void TestFrmMainRender::cellsPastThe32BitEdgeShowNoByte()
{
    // 2 GiB, sparse: the last page of 32-bit offsets holds A0 to DF; its last
    // byte, at 7FFFFFFF, has no record number and reads 00.
    constexpr qint64 kLastPage = 0x7FFFFFC0;
    const QString path = folder.filePath(QStringLiteral("top.bin"));
    {
        // The block closes the file, so the bytes are written out before the window opens it.
        QFile top(path);
        QVERIFY(top.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(top.resize(kLastPage + 64));
        QVERIFY(top.seek(kLastPage));
        QCOMPARE(top.write(countingBytes(64, kFirstByte)), qint64(64));
    }
    frmMain window(path, startingAt(static_cast<std::int32_t>(kLastPage)));
    QVERIFY(showActive(window));
    QCOMPARE(cellTexts(window), pageTexts(countingBytes(63, kFirstByte)));
    // Blue marks, on both sides of the cell whose offset overflows after a row down.
    clickCell(window, 47);
    typeDigits(window, "12");
    clickCell(window, 50);
    typeDigits(window, "34");
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[51]);
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 7FFFFFF3    file size: 2147483648 bytes"));
    QCOMPARE(txtByte(window)[50]->text(), QStringLiteral("34"));

    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);

    QCOMPARE(window.page().topOffset(), 0x7FFFFFD0);
    // Cells 0 to 47 show the page from 7FFFFFD0 on; from cell 48 on the
    // offsets pass the 32-bit range: 00 in grey, as past the end of the file,
    // and no blue is left of what was typed into cell 50.
    QStringList texts = pageTexts(countingBytes(47, kFirstByte + 16));
    // A row down shifts the contents by 16 cells, so what was typed into cells 47 and 50 now shows
    // in 31 and 34.
    texts[31] = QStringLiteral("12");
    texts[34] = QStringLiteral("34");
    QCOMPARE(cellTexts(window), texts);
    // One more black cell than there are bytes shown: cell 47, at 7FFFFFFF, lies inside the file
    // and is black although it reads 00.
    QCOMPARE(cellColours(window), blackThenGrey(48));
    // The last row starts past the edge: its label names no offset.
    QCOMPARE(rowLabels(window), (QStringList{"7FFFFFD0", "7FFFFFE0", "7FFFFFF0", ""}));
    // The focus stayed on cell 51 through the scroll, and that cell is now 80000003.
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: past 7FFFFFFF    file size: 2147483648 bytes"));

    // A digit in a cell past the edge writes nothing and leaves 00 in grey.
    clickCell(window, 52);
    typeDigits(window, "5");
    QCOMPARE(txtByte(window)[52]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(txtByte(window)[52]), kGrey);
    // A write past the edge would have made the file longer, so an unchanged length shows that
    // nothing was added.
    QCOMPARE(QFileInfo(path).size(), kLastPage + 64);
}

// Creates the QApplication that the widgets need and runs the private slots. The moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestFrmMainRender)
#include "tst_frmmain_render.moc"
