// The main window as built at load, and the rendering of a page.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

const QColor kHint(0, 192, 192);
constexpr int kFirstByte = 0xA0; // cell 0 shows A0, cell 5 A5

}

class TestFrmMainRender : public QObject {
    Q_OBJECT

private slots:
    void designWindow();
    void gridPositions();
    void hintTurnsRedWhileNoFileIsOpen();
    void twentyByteFile();
    void pageAtOffsetFive();
    void rowLabelsSwitchToSmallFaceOnce();
    void statusLine_data();
    void statusLine();
    void cellTextChangeIsSynchronous();
    void renderStopsWhereOffsetsOverflow();
    void negativePageStartIsOutsideTheFile();

private:
    // A window holding `bytes` as its file, with the hint strip gone.
    void openWith(frmMain &window, const QByteArray &bytes);

    QTemporaryDir folder;
};

void TestFrmMainRender::openWith(frmMain &window, const QByteArray &bytes)
{
    window.file.open_IO_FILE(writeFixture(folder, QStringLiteral("page.bin"), bytes));
    window.picInfo->hide();
}

void TestFrmMainRender::designWindow()
{
    frmMain window(QString{});
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));
    QCOMPARE(window.size(), QSize(427, 121));
    QCOMPARE(window.minimumSize(), QSize(427, 121));
    QCOMPARE(window.maximumSize(), QSize(427, 121));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(255, 255, 255));
    QVERIFY(!window.picInfo->isHidden());
    QCOMPARE(window.lblInfo->text(), QStringLiteral("Drag a file onto Zib to open it..."));
    QCOMPARE(textColorOf(window.lblInfo), kHint);
    QVERIFY(!window.Image1->pixmap().isNull());
    QCOMPARE(window.Image1->pixmap().size(), QSize(19, 16));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: [off]    file size: [size] bytes"));
    QCOMPARE(korvan::tagOf(window.lblStatus1), QStringLiteral("selected: [off]    file size: [size] bytes"));

    QCOMPARE(window.txtByte.size(), std::size_t(64));
    for (CellBox *cell : window.txtByte) {
        QCOMPARE(cell->text(), QStringLiteral("00"));
        QCOMPARE(textColorOf(cell), kLightGrey);
        QCOMPARE(cell->maxLength(), 2);
        QVERIFY(!cell->isHidden());
    }
    QCOMPARE(rowLabels(window), (QStringList{"0000", "0010", "0020", "0030"}));

    QVERIFY(window.cmdPrev->isHidden());
    QVERIFY(window.cmdNext->isHidden());
    QVERIFY(!window.cmdFocus->isHidden());
    QVERIFY(window.cmdFocus->y() >= window.height());
    QVERIFY(!window.timerReReadFile.isActive());
    QVERIFY(!window.timerEnableReReadTimer.isActive());
    QCOMPARE(window.timerReReadFile.interval(), 1000);
    QCOMPARE(window.timerEnableReReadTimer.interval(), 2000);
    QCOMPARE(window.VScroll1->value(), 2);
    QCOMPARE(korvan::tagOf(window.VScroll1), QStringLiteral("2"));
    QCOMPARE(window.VScroll1->maximum(), 32767);
}

void TestFrmMainRender::gridPositions()
{
    frmMain window(QString{});
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 16; ++column) {
            const QRect cell = window.txtByte[static_cast<std::size_t>(16 * row + column)]->geometry();
            QCOMPARE(cell, QRect(52 + 22 * column, 20 + 18 * row, 22, 18));
        }
        QCOMPARE(window.lblOFFSET[static_cast<std::size_t>(row)]->geometry(), QRect(8, 20 + 18 * row, 33, 15));
    }
    const QString digits = QStringLiteral("0123456789ABCDEF");
    for (int column = 0; column < 16; ++column) {
        const auto *header = window.lblOFFSET_UP[static_cast<std::size_t>(column)];
        QCOMPARE(header->text(), QString(digits[column]));
        QCOMPARE(header->geometry(), QRect(56 + 22 * column, 4, 9, 15));
    }
    // The hint strip covers the status line but for its lowest 3 px.
    QCOMPARE(window.picInfo->geometry(), QRect(3, 96, 416, 22));
    QCOMPARE(window.lblStatus1->geometry(), QRect(9, 101, 416, 20));
}

void TestFrmMainRender::hintTurnsRedWhileNoFileIsOpen()
{
    frmMain window(QString{});
    window.file.open_IO_FILE(writeFixture(folder, QStringLiteral("hint.bin"), countingBytes(8, kFirstByte)));
    window.showHex();
    QCOMPARE(textColorOf(window.lblInfo), kRed);
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(window.txtByte[0]), kLightGrey);
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: [off]    file size: [size] bytes"));
}

void TestFrmMainRender::twentyByteFile()
{
    frmMain window(QString{});
    openWith(window, countingBytes(20, kFirstByte));
    window.showHex();
    window.resetCellColors();
    QCOMPARE(cellTexts(window), pageTexts(countingBytes(20, kFirstByte)));
    QCOMPARE(cellTexts(window)[0], QStringLiteral("A0"));
    QCOMPARE(cellTexts(window)[19], QStringLiteral("B3"));
    QCOMPARE(cellColours(window), blackThenGrey(20));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
}

void TestFrmMainRender::pageAtOffsetFive()
{
    frmMain window(QString{});
    openWith(window, countingBytes(20, kFirstByte));
    window.lTopOffset = 5;
    window.showHex();
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("A5"));
    QCOMPARE(window.txtByte[14]->text(), QStringLiteral("B3"));
    QCOMPARE(window.txtByte[15]->text(), QStringLiteral("00"));
    QCOMPARE(rowLabels(window), (QStringList{"0005", "0015", "0025", "0035"}));
}

void TestFrmMainRender::rowLabelsSwitchToSmallFaceOnce()
{
    frmMain window(QString{});
    openWith(window, countingBytes(4, kFirstByte));
    const QFont design = window.lblOFFSET[0]->font();

    window.lTopOffset = 16777215 - 48; // last row at FFFFFF: six characters
    window.showHex();
    QCOMPARE(window.lblOFFSET[3]->text(), QStringLiteral("FFFFFF"));
    QCOMPARE(window.lblOFFSET[0]->font(), design);
    QCOMPARE(window.lblOFFSET[3]->width(), 8 * 6 + 1);

    window.lTopOffset = 16777216 - 48; // last row at 1000000: seven characters
    window.showHex();
    QCOMPARE(window.lblOFFSET[3]->text(), QStringLiteral("1000000"));
    for (const auto *label : window.lblOFFSET) {
        QCOMPARE(label->font().pointSize(), 7);
        QVERIFY(label->font() != design);
    }

    window.lTopOffset = 0;
    window.showHex();
    QCOMPARE(window.lblOFFSET[0]->text(), QStringLiteral("0000"));
    for (const auto *label : window.lblOFFSET)
        QCOMPARE(label->font().pointSize(), 7);
}

void TestFrmMainRender::statusLine_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("status");
    QTest::newRow("page 32, cell 3, a million bytes")
        << qint64(1000000) << 32 << 3 << QStringLiteral("selected: 0023    file size: 1000000 bytes");
    QTest::newRow("cell 17 at offset 0")
        << qint64(10) << 0 << 17 << QStringLiteral("selected: 0011    file size: 10 bytes");
    QTest::newRow("4 GiB sparse file")
        << qint64(4294967296) << 0x10000 << 0 << QStringLiteral("selected: 10000    file size: 4294967296 bytes");
    QTest::newRow("selected offset past the 32-bit range keeps its mark")
        << qint64(1) << 2147483647 << 1 << QStringLiteral("selected: [off]    file size: 1 bytes");
}

void TestFrmMainRender::statusLine()
{
    QFETCH(qint64, fileSize);
    QFETCH(int, topOffset);
    QFETCH(int, selected);
    QFETCH(QString, status);
    const QString path = writeFixture(folder, QStringLiteral("sized.bin"), QByteArray());
    QVERIFY(QFile::resize(path, fileSize));
    frmMain window(QString{});
    window.file.open_IO_FILE(path);
    window.lTopOffset = topOffset;
    window.iSelected = static_cast<std::int16_t>(selected);
    window.showStatus();
    QCOMPARE(window.lblStatus1->text(), status);
    if (fileSize > 0xFFFFFFFFLL) {
        window.picInfo->hide();
        window.resetCellColors();
        QCOMPARE(textColorOf(window.txtByte[63]), kBlack);
    }
    QVERIFY(QFile::remove(path));
}

void TestFrmMainRender::cellTextChangeIsSynchronous()
{
    frmMain window(QString{});
    CellBox *cell = window.txtByte[3];
    QSignalSpy changes(cell, &QLineEdit::textChanged);
    cell->setText(QStringLiteral("00"));
    QCOMPARE(changes.count(), 0);
    cell->setText(QStringLiteral("7F"));
    QCOMPARE(changes.count(), 1); // raised inside setText, not queued
    cell->setText(QStringLiteral("7F"));
    QCOMPARE(changes.count(), 1);
}

void TestFrmMainRender::renderStopsWhereOffsetsOverflow()
{
    frmMain window(QString{});
    openWith(window, countingBytes(4, kFirstByte));
    window.lTopOffset = 2147483640;
    for (CellBox *cell : window.txtByte)
        cell->setText(QStringLiteral("XX"));
    window.showHex();
    for (int index = 0; index < 8; ++index)
        QCOMPARE(window.txtByte[static_cast<std::size_t>(index)]->text(), QStringLiteral("00"));
    for (int index = 8; index < 64; ++index)
        QCOMPARE(window.txtByte[static_cast<std::size_t>(index)]->text(), QStringLiteral("XX"));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: [off]    file size: [size] bytes"));

    window.resetCellColors();
    QCOMPARE(textColorOf(window.txtByte[7]), kGrey);
    QCOMPARE(textColorOf(window.txtByte[8]), kLightGrey); // no offset: colour untouched
}

void TestFrmMainRender::negativePageStartIsOutsideTheFile()
{
    frmMain window(QString{});
    openWith(window, countingBytes(20, kFirstByte));
    window.lTopOffset = -8;
    window.showHex();
    window.resetCellColors();
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(window.txtByte[0]), kGrey);
    QCOMPARE(window.txtByte[8]->text(), QStringLiteral("A0"));
    QCOMPARE(textColorOf(window.txtByte[8]), kBlack);
    QCOMPARE(window.lblOFFSET[0]->text(), QStringLiteral("FFFFFFF8"));
}

QTEST_MAIN(TestFrmMainRender)
#include "tst_frmmain_render.moc"
