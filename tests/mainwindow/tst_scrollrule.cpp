// The scroll bar as an up/down control with rest positions near its ends.
#include <QtTest>

#include "mainwindow/scrollrule.h"

using namespace korvan;

namespace {
// The moves are kept as int so that they can go into an int column and be compared and printed
// without registering the enum with Qt.
constexpr int kNone = static_cast<int>(RowMove::None);
constexpr int kBack = static_cast<int>(RowMove::Back);
constexpr int kOn = static_cast<int>(RowMove::On);
// Stands for "no rest position" in the tables; the rest values that occur are 2 and 32765, so -1
// cannot be mistaken for one.
constexpr int kNoRest = -1;
}

class TestScrollRule : public QObject
{
    Q_OBJECT

private slots:
    void changeMovesOneRowOrRests_data();
    void changeMovesOneRowOrRests();
    void upClicksThroughTheTopEnd();
};

void TestScrollRule::changeMovesOneRowOrRests_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("seenLast");
    QTest::addColumn<int>("rowMove");
    QTest::addColumn<int>("restValue");
    QTest::addColumn<int>("seen");

    QTest::newRow("2 to 3 moves on") << 3 << 2 << kOn << kNoRest << 3;
    QTest::newRow("3 to 2 moves back") << 2 << 3 << kBack << kNoRest << 2;
    QTest::newRow("2 to 1 moves back") << 1 << 2 << kBack << kNoRest << 1;
    // Only the direction counts: 100 against 2 is one row on, not 98.
    QTest::newRow("a big step still one row on") << 100 << 2 << kOn << kNoRest
                                                << 100;
    QTest::newRow("a big step still one row back") << 2 << 100 << kBack << kNoRest
                                                  << 2;
    QTest::newRow("equal value does not move") << 2 << 2 << kNone << kNoRest
                                              << 2;
    QTest::newRow("equal value near the bottom") << 32765 << 32765 << kNone << kNoRest
                                                << 32765;
    // At the end value 0 the bar is put back to 2 without moving a row, and 2 is also what counts
    // as seen. That leaves room for a further click down to 1.
    QTest::newRow("1 to 0 rests at 2") << 0 << 1 << kNone << 2 << 2;
    QTest::newRow("setup: 0 after 0 rests at 2") << 0 << 0 << kNone << 2
                                                   << 2;
    QTest::newRow("32765 to 32766 moves on") << 32766 << 32765 << kOn << kNoRest
                                            << 32766;
    // The upper end mirrors the lower one: 32767 rests at 32765, two steps short of the end.
    QTest::newRow("32766 to 32767 rests at 32765") << 32767 << 32766 << kNone << 32765
                                                  << 32765;
    QTest::newRow("32766 to 32765 moves back") << 32765 << 32766 << kBack << kNoRest
                                              << 32765;
}

void TestScrollRule::changeMovesOneRowOrRests()
{
    QFETCH(int, value);
    QFETCH(int, seenLast);
    QFETCH(int, rowMove);
    QFETCH(int, restValue);
    QFETCH(int, seen);

    const ScrollDecision decision = decideScroll(value, seenLast);
    QCOMPARE(static_cast<int>(decision.rowMove), rowMove);
    // Checks that a rest position is present exactly when the row names one, so the value is
    // compared only where it exists.
    QCOMPARE(decision.restValue.has_value(), restValue != kNoRest);
    if (decision.restValue)
        QCOMPARE(*decision.restValue, restValue);
    QCOMPARE(decision.seen, seen);
}

void TestScrollRule::upClicksThroughTheTopEnd()
{
    // Bar at 1, seen last 1: the click to 0 only rests, the next click moves back.
    const ScrollDecision atEnd = decideScroll(0, 1);
    QCOMPARE(static_cast<int>(atEnd.rowMove), kNone);
    QVERIFY(atEnd.restValue.has_value());
    QCOMPARE(*atEnd.restValue, 2);
    // The seen value of the first decision must be carried over: 1 against 2 is a move back,
    // whereas 1 against the raw 0 would be a move on.
    const ScrollDecision nextClick = decideScroll(1, atEnd.seen);
    QCOMPARE(static_cast<int>(nextClick.rowMove), kBack);
    QVERIFY(!nextClick.restValue.has_value());
    QCOMPARE(nextClick.seen, 1);
}

QTEST_APPLESS_MAIN(TestScrollRule)
#include "tst_scrollrule.moc"
