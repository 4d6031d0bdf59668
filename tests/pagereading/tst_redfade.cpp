// When red cells fade back: a fixed time after each cell's last change, on a
// clock the test hands in; and the rule driving a page as the window does.
#include <QtTest>

#include "mainwindow/page.h"
#include "pagereading/redfade.h"
#include "support/memorybytes.h"

using namespace korvan;

namespace {

constexpr std::int64_t kFadeMs = 2000;

// Cells that turned red or changed while red at a time.
struct Note {
    qint64 atMs;
    QList<int> cells;
};
using Notes = QList<Note>;

std::vector<std::int16_t> cellList(const QList<int> &cells)
{
    return std::vector<std::int16_t>(cells.begin(), cells.end());
}

}

Q_DECLARE_METATYPE(Notes)

class TestRedFade : public QObject
{
    Q_OBJECT

private slots:
    void dueCells_data();
    void dueCells();
    void fadedCellChangedAgainFadesAgain();
    void drivesThePageAsTheWindowDoes();
};

void TestRedFade::dueCells_data()
{
    QTest::addColumn<Notes>("notes");
    QTest::addColumn<qint64>("askedAtMs");
    QTest::addColumn<QList<int>>("due");
    QTest::addColumn<qint64>("nextDueMs"); // -1: none waits

    QTest::newRow("nothing noted") << Notes{} << qint64(5000) << QList<int>{} << qint64(-1);
    QTest::newRow("changed once: not yet just before the time")
        << Notes{{100, {3}}} << qint64(2099) << QList<int>{} << qint64(2100);
    QTest::newRow("changed once: due at the time") << Notes{{100, {3}}} << qint64(2100) << QList<int>{3} << qint64(-1);
    QTest::newRow("changed again halfway: not due at the first time")
        << Notes{{0, {3}}, {1000, {3}}} << qint64(2000) << QList<int>{} << qint64(3000);
    QTest::newRow("changed again halfway: due the whole time after that")
        << Notes{{0, {3}}, {1000, {3}}} << qint64(3000) << QList<int>{3} << qint64(-1);
    QTest::newRow("of two, the one changed again waits")
        << Notes{{0, {3, 9}}, {1000, {9}}} << qint64(2000) << QList<int>{3} << qint64(3000);
    QTest::newRow("an empty note changes nothing")
        << Notes{{0, {5}}, {1500, {}}} << qint64(2000) << QList<int>{5} << qint64(-1);
    QTest::newRow("long after: every cell, ascending")
        << Notes{{0, {40, 2}}, {500, {17}}, {900, {63, 0}}} << qint64(100000) << QList<int>{0, 2, 17, 40, 63}
        << qint64(-1);
    QTest::newRow("the earliest still waiting is next")
        << Notes{{0, {1}}, {700, {8}}, {300, {4}}} << qint64(2000) << QList<int>{1} << qint64(2300);
}

void TestRedFade::dueCells()
{
    QFETCH(Notes, notes);
    QFETCH(qint64, askedAtMs);
    QFETCH(QList<int>, due);
    QFETCH(qint64, nextDueMs);

    RedFade fade(kFadeMs);
    for (const Note &note : notes)
        fade.noteChanged(cellList(note.cells), note.atMs);
    QCOMPARE(fade.takeDue(askedAtMs), cellList(due));
    QCOMPARE(fade.nextDueMs().value_or(-1), nextDueMs);
    // What was taken is forgotten.
    QCOMPARE(fade.takeDue(askedAtMs), std::vector<std::int16_t>{});
}

void TestRedFade::fadedCellChangedAgainFadesAgain()
{
    RedFade fade(kFadeMs);
    fade.noteChanged({3}, 0);
    QCOMPARE(fade.takeDue(2000), std::vector<std::int16_t>{3});
    QVERIFY(!fade.nextDueMs());
    fade.noteChanged({3}, 2500);
    QCOMPARE(fade.nextDueMs().value_or(-1), std::int64_t(4500));
    QCOMPARE(fade.takeDue(4499), std::vector<std::int16_t>{});
    QCOMPARE(fade.takeDue(4500), std::vector<std::int16_t>{3});
}

// Each re-read tells the rule which changed cells are red; a fade puts the
// due ones back through the page.
void TestRedFade::drivesThePageAsTheWindowDoes()
{
    std::vector<std::uint8_t> bytes(20, 0x40);
    testkit::MemoryBytes file(bytes);
    Page page(file, 64, 4);
    page.openFile(0);
    RedFade fade(kFadeMs);
    const auto reReadAt = [&](std::int64_t nowMs) {
        fade.noteChanged(page.redCellsAmong(page.timerReReadFile_Timer().cells), nowMs);
    };

    file.otherProgramWrites(3, 0x11);
    file.otherProgramWrites(9, 0x22);
    reReadAt(0);
    file.otherProgramWrites(9, 0x33);
    reReadAt(1000);
    // A re-read that leaves red cells as they are restarts nothing.
    reReadAt(1500);
    QCOMPARE(page.fadeRed(fade.takeDue(2000)).cells, std::vector<std::int16_t>{3});
    QCOMPARE(page.cell(3).colour, CellColour::Black);
    QCOMPARE(page.cell(3).text, std::string("11"));
    QCOMPARE(page.cell(9).colour, CellColour::Red);
    QCOMPARE(page.fadeRed(fade.takeDue(2999)).cells, std::vector<std::int16_t>{});
    QCOMPARE(page.fadeRed(fade.takeDue(3000)).cells, std::vector<std::int16_t>{9});
    QCOMPARE(page.cell(9).colour, CellColour::Black);
    QCOMPARE(page.cell(9).text, std::string("33"));
    QCOMPARE(file.writes().size(), std::size_t(0));

    // Changed again after its fade: red again, and fades again.
    file.otherProgramWrites(3, 0x44);
    reReadAt(3500);
    QCOMPARE(page.cell(3).colour, CellColour::Red);
    QCOMPARE(page.fadeRed(fade.takeDue(5500)).cells, std::vector<std::int16_t>{3});

    // A page move before the fade leaves nothing red to fade.
    file.otherProgramWrites(5, 0x55);
    reReadAt(6000);
    page.cmdNext_Click();
    page.cmdPrev_Click();
    QCOMPARE(page.fadeRed(fade.takeDue(8000)).cells, std::vector<std::int16_t>{});
    QVERIFY(!fade.nextDueMs());
}

QTEST_APPLESS_MAIN(TestRedFade)
#include "tst_redfade.moc"
