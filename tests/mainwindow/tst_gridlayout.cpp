// The grid built at load from the design cell, in pixels.
#include <QtTest>

#include "mainwindow/gridlayout.h"

using namespace korvan;

namespace {

// The four numbers are left, top, width and height, as designCellPlaces reads them back. Cell 16 *
// r + c of this grid is expected at left 52 + 22 * c and top 20 + 18 * r, so column 15 stands at
// 382.
const Rect kDesignCell{52, 20, 22, 18};
// This value yields four rows: row 3 ends at 92, which is less than 101, while a fifth row would
// end at 110, which is not.
constexpr int kDesignStatusTop = 101;

// The builder takes one width per column. Giving all sixteen the same width leaves the column's
// left edge as the one thing that varies between the expected header places.
std::array<int, 16> headerWidths(int width)
{
    std::array<int, 16> widths{};
    widths.fill(width);
    return widths;
}

GridLayout designGrid()
{
    return buildGridLayout(kDesignCell, kDesignStatusTop, headerWidths(9));
}

}

// Qt Test runs the private slots as tests and calls a slot named with _data first, running its
// partner once for each row of the table. The tests share no state: each builds its grid anew,
// from the design cell or with one input changed (cell size, header width, status top), so they
// can run in any order. The last pair checks the choice of the row label face and needs no grid.
class TestGridLayout : public QObject
{
    Q_OBJECT

private slots:
    void designLayoutHasFourRowsOf16();
    void designCellPlaces_data();
    void designCellPlaces();
    void everyDesignCellSitsOnItsRowAndColumn();
    void designRowLabels();
    void designHeadersSitThreeLeftOfCentre();
    void headerNudgeTruncatesHalves_data();
    void headerNudgeTruncatesHalves();
    void rowsStopBeforeTheStatusLine_data();
    void rowsStopBeforeTheStatusLine();
    void secondRowThatDoesNotFitLeavesTheDesignRowAlone();
    void rowsOverflowingTheCountersStopIncomplete();
    void longestLabelChoosesTheFace_data();
    void longestLabelChoosesTheFace();
};

void TestGridLayout::designLayoutHasFourRowsOf16()
{
    const GridLayout grid = designGrid();
    QVERIFY(grid.complete);
    QCOMPARE(grid.cells.size(), std::size_t(64));
    // Four rows give three labels, because row 0 has no entry in rowLabels: rowLabels[0] belongs
    // to row 1.
    QCOMPARE(grid.rowLabels.size(), std::size_t(3));
}

void TestGridLayout::designCellPlaces_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");

    QTest::newRow("cell 0 keeps its design place") << 0 << 52 << 20;
    QTest::newRow("cell 1") << 1 << 74 << 20;
    QTest::newRow("cell 15") << 15 << 382 << 20;
    QTest::newRow("cell 16 starts row 1") << 16 << 52 << 38;
    QTest::newRow("cell 17") << 17 << 74 << 38;
    QTest::newRow("cell 31") << 31 << 382 << 38;
    QTest::newRow("cell 32 starts row 2") << 32 << 52 << 56;
    // An index splits into 16 * row + column. Cell 40 is row 2, column 8, so its left is 52 + 8 *
    // 22 = 228 and its top 20 + 2 * 18 = 56.
    QTest::newRow("cell 40") << 40 << 228 << 56;
    QTest::newRow("cell 47") << 47 << 382 << 56;
    QTest::newRow("cell 48 starts row 3") << 48 << 52 << 74;
    QTest::newRow("cell 63") << 63 << 382 << 74;
}

void TestGridLayout::designCellPlaces()
{
    QFETCH(int, index);
    QFETCH(int, left);
    QFETCH(int, top);

    const GridLayout grid = designGrid();
    // QVERIFY leaves the slot when it fails, so a grid with too few cells is reported here and the
    // indexing below never reads past its end.
    QVERIFY(std::size_t(index) < grid.cells.size());
    const Rect &cell = grid.cells[std::size_t(index)];
    QCOMPARE(cell.left, left);
    QCOMPARE(cell.top, top);
    QCOMPARE(cell.width, 22);
    QCOMPARE(cell.height, 18);
}

void TestGridLayout::everyDesignCellSitsOnItsRowAndColumn()
{
    const GridLayout grid = designGrid();
    QCOMPARE(grid.cells.size(), std::size_t(64));
    const int rowTops[4] = {20, 38, 56, 74};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 16; ++c) {
            const Rect &cell = grid.cells[std::size_t(16 * r + c)];
            QCOMPARE(cell.left, 52 + 22 * c);
            QCOMPARE(cell.top, rowTops[r]);
            QCOMPARE(cell.width, 22);
            QCOMPARE(cell.height, 18);
        }
    }
}

void TestGridLayout::designRowLabels()
{
    const GridLayout grid = designGrid();
    QCOMPARE(grid.rowLabels.size(), std::size_t(3));
    QCOMPARE(grid.rowLabels[0].top, 38);
    QCOMPARE(grid.rowLabels[0].offset, 16);
    QCOMPARE(grid.rowLabels[1].top, 56);
    QCOMPARE(grid.rowLabels[1].offset, 32);
    QCOMPARE(grid.rowLabels[2].top, 74);
    QCOMPARE(grid.rowLabels[2].offset, 48);
}

// A header's left is the cell's left plus half the cell width, minus half the header width, minus
// 3. With 22 and 9 that is 52 + 11 - 4 - 3 = 56, and the next columns follow 22 apart.
void TestGridLayout::designHeadersSitThreeLeftOfCentre()
{
    const std::array<int, 16> expected{56, 78, 100, 122, 144, 166, 188, 210,
                                       232, 254, 276, 298, 320, 342, 364, 386};
    const GridLayout grid = designGrid();
    for (int j = 0; j < 16; ++j)
        QCOMPARE(grid.headerLefts[std::size_t(j)], expected[std::size_t(j)]);
}

void TestGridLayout::headerNudgeTruncatesHalves_data()
{
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<int>("headerWidth");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("left");

    QTest::newRow("even cell, odd header") << 22 << 9 << 0 << 56;
    QTest::newRow("even cell, even header") << 22 << 10 << 0 << 55;
    QTest::newRow("even cell, even header, column F") << 22 << 10 << 15 << 385;
    // The two halves are cut separately: 23 / 2 = 11 and 9 / 2 = 4 give 52 + 11 - 4 - 3 = 56.
    // Halving the difference instead would give 7 - 3 = 4 here as well, but 6 - 3 = 3 for the 22
    // and 9 case above, which expects 4.
    QTest::newRow("odd cell, odd header") << 23 << 9 << 0 << 56;
    QTest::newRow("odd cell, odd header, column F") << 23 << 9 << 15 << 401;
    QTest::newRow("header as wide as the cell") << 22 << 22 << 3 << 115;
    QTest::newRow("header of no width") << 22 << 0 << 0 << 60;
}

void TestGridLayout::headerNudgeTruncatesHalves()
{
    QFETCH(int, cellWidth);
    QFETCH(int, headerWidth);
    QFETCH(int, column);
    QFETCH(int, left);

    const Rect cell0{52, 20, cellWidth, 18};
    const GridLayout grid = buildGridLayout(cell0, kDesignStatusTop, headerWidths(headerWidth));
    QVERIFY(grid.complete);
    QCOMPARE(grid.headerLefts[std::size_t(column)], left);
}

void TestGridLayout::rowsStopBeforeTheStatusLine_data()
{
    QTest::addColumn<int>("statusTop");
    QTest::addColumn<int>("cellCount");
    QTest::addColumn<int>("lastRowTop");
    QTest::addColumn<int>("rowLabelCount");
    QTest::addColumn<int>("lastLabelOffset");

    // Bottom of the next row after rows 0, 1, 2, 3: 56, 74, 92, 110.
    QTest::newRow("design status top") << 101 << 64 << 74 << 3 << 48;
    QTest::newRow("equal after row 2 stops") << 92 << 48 << 56 << 2 << 32;
    // A row is added while its bottom is strictly less than the status top. Row 3 ends at 92, so a
    // status top of 92 leaves it out and 93 lets it in.
    QTest::newRow("one above equal adds the row") << 93 << 64 << 74 << 3 << 48;
    QTest::newRow("equal after row 3 stops") << 110 << 64 << 74 << 3 << 48;
    QTest::newRow("one above after row 3") << 111 << 80 << 92 << 4 << 64;
    QTest::newRow("room for one more row") << 57 << 32 << 38 << 1 << 16;
    QTest::newRow("equal after row 0 stops") << 56 << 16 << 20 << 0 << 0;
}

void TestGridLayout::rowsStopBeforeTheStatusLine()
{
    QFETCH(int, statusTop);
    QFETCH(int, cellCount);
    QFETCH(int, lastRowTop);
    QFETCH(int, rowLabelCount);
    QFETCH(int, lastLabelOffset);

    const GridLayout grid = buildGridLayout(kDesignCell, statusTop, headerWidths(9));
    QVERIFY(grid.complete);
    QCOMPARE(grid.cells.size(), std::size_t(cellCount));
    QCOMPARE(grid.rowLabels.size(), std::size_t(rowLabelCount));
    QCOMPARE(grid.cells.back().top, lastRowTop);
    QCOMPARE(grid.cells.back().left, 382);
    // With the design row alone there are no labels, and back() on an empty vector is undefined.
    // The zero in that row's lastLabelOffset column is therefore never compared.
    if (!grid.rowLabels.empty()) {
        QCOMPARE(grid.rowLabels.back().top, lastRowTop);
        QCOMPARE(grid.rowLabels.back().offset, lastLabelOffset);
    }
}

void TestGridLayout::secondRowThatDoesNotFitLeavesTheDesignRowAlone()
{
    // 20 + 2 * 18 = 56 is not below 50: only the design row.
    const GridLayout grid = buildGridLayout(kDesignCell, 50, headerWidths(9));
    QVERIFY(grid.complete);
    QCOMPARE(grid.cells.size(), std::size_t(16));
    QVERIFY(grid.rowLabels.empty());
    QCOMPARE(grid.cells[0].left, 52);
    QCOMPARE(grid.cells[0].top, 20);
    QCOMPARE(grid.cells[15].left, 382);
    QCOMPARE(grid.cells[15].top, 20);
    QCOMPARE(grid.headerLefts[0], 56);
    QCOMPARE(grid.headerLefts[15], 386);
}

void TestGridLayout::rowsOverflowingTheCountersStopIncomplete()
{
    // With no height every row would fit: the row base overflows 16 bits first.
    const Rect flatCell{52, 20, 22, 0};
    const GridLayout grid = buildGridLayout(flatCell, kDesignStatusTop, headerWidths(9));
    QVERIFY(!grid.complete);
    // 32768 cells are 2048 rows of 16. The last row starts at 16 * 2047 = 32752, and the next
    // base, 32768, is one more than a signed 16-bit number holds, so the builder stops there and
    // leaves complete false.
    QCOMPARE(grid.cells.size(), std::size_t(32768));
    QCOMPARE(grid.rowLabels.size(), std::size_t(2047));
    QCOMPARE(grid.rowLabels.back().offset, 32752);
    QCOMPARE(grid.cells.back().left, 382);
    QCOMPARE(grid.cells.back().top, 20);
}

void TestGridLayout::longestLabelChoosesTheFace_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("small");

    QTest::newRow("four digits") << QStringList{"0000", "0010", "0020", "0030"} << false;
    // Six characters are the longest that keep the design face and seven already need the small
    // one. The longest label decides wherever it stands in the list, and empty labels count as
    // length 0.
    QTest::newRow("six digits keep the design face") << QStringList{"FFFFCF", "FFFFDF", "FFFFEF", "FFFFFF"} << false;
    QTest::newRow("seven in the last row") << QStringList{"FFFFD0", "FFFFE0", "FFFFF0", "1000000"} << true;
    QTest::newRow("eight, the last row past the 32-bit edge")
        << QStringList{"7FFFFFD0", "7FFFFFE0", "7FFFFFF0", ""} << true;
    QTest::newRow("eight in the first row only") << QStringList{"7FFFFFFF", "", "", ""} << true;
    QTest::newRow("no label at all") << QStringList{"", "", "", ""} << false;
}

void TestGridLayout::longestLabelChoosesTheFace()
{
    QFETCH(QStringList, labels);
    QFETCH(bool, small);
    std::vector<std::string> texts;
    for (const QString &label : labels)
        texts.push_back(label.toStdString());
    QCOMPARE(needsSmallRowFace(texts), small);
}

// This main creates no application object, which is enough for tests that need no event loop. The
// include below it brings in the meta-object code for a Q_OBJECT class declared in a .cpp file,
// without which the program would not link.
QTEST_APPLESS_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
