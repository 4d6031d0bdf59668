// The wheel over the page: a row a notch, parts of notches added up, never
// more than one row an event; a step back at page 0 moves nothing.
#include <QtTest>

#include "mainwindow/wheelrows.h"

using namespace korvan;

namespace {
// The moves are held as plain ints so that they fit the QList<int> and int columns of the tables
// and can be compared directly.
constexpr int kNone = static_cast<int>(RowMove::None);
constexpr int kBack = static_cast<int>(RowMove::Back);
constexpr int kOn = static_cast<int>(RowMove::On);
}

class TestWheelRows : public QObject
{
    Q_OBJECT

private slots:
    void anglesGiveRows_data();
    void anglesGiveRows();
    void stepAtPageStart_data();
    void stepAtPageStart();
};

void TestWheelRows::anglesGiveRows_data()
{
    QTest::addColumn<QList<int>>("angles");
    QTest::addColumn<QList<int>>("moves"); // one a wheel event

    QTest::newRow("a notch up moves back") << QList<int>{120} << QList<int>{kBack};
    QTest::newRow("a notch down moves on") << QList<int>{-120} << QList<int>{kOn};
    QTest::newRow("notches one row each") << QList<int>{-120, -120, 120} << QList<int>{kOn, kOn, kBack};
    QTest::newRow("no vertical angle moves nothing") << QList<int>{0, 0} << QList<int>{kNone, kNone};
    // Four times -30 makes -120, a whole notch, so the fourth event moves on; the fifth starts a
    // new sum at -30.
    QTest::newRow("quarters add up to a row")
        << QList<int>{-30, -30, -30, -30, -30} << QList<int>{kNone, kNone, kNone, kOn, kNone};
    QTest::newRow("eighths up add up to a row")
        << QList<int>{15, 15, 15, 15, 15, 15, 15, 15} << QList<int>{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kBack};
    // The sum reaches -200 at the second event, which moves a row and leaves -80; the -40 after it
    // makes -120 and moves another.
    QTest::newRow("what is left of a notch counts towards the next")
        << QList<int>{-100, -100, -40} << QList<int>{kNone, kOn, kOn};
    QTest::newRow("two notches in one event move one row")
        << QList<int>{-240} << QList<int>{kOn};
    // -600 is five notches but gives one row. Were the other four kept, the -60 would move a row
    // as well.
    QTest::newRow("the excess of a big event is not kept")
        << QList<int>{-600, -60} << QList<int>{kOn, kNone};
    QTest::newRow("a big event up moves one row back") << QList<int>{960} << QList<int>{kBack};
    // The 30 clears the -100, so 30 and 90 add up to 120 and move back. With the -100 kept the sum
    // would end at 20 and move nothing.
    QTest::newRow("a turn back drops the part turned before")
        << QList<int>{-100, 30, 90} << QList<int>{kNone, kNone, kBack};
    // -150 moves a row and leaves -30, which the 100 clears; the -100 then clears that 100, and
    // neither reaches a notch.
    QTest::newRow("a turn back after a row starts anew")
        << QList<int>{-150, 100, -100} << QList<int>{kOn, kNone, kNone};
    // An angle of 0 does not count as a turn back, so the two -60 still add up to -120.
    QTest::newRow("a pause in the angle keeps the part turned")
        << QList<int>{-60, 0, -60} << QList<int>{kNone, kNone, kOn};
}

void TestWheelRows::anglesGiveRows()
{
    QFETCH(QList<int>, angles);
    QFETCH(QList<int>, moves);

    // One object takes all the angles of a row, since the part turned is carried from call to
    // call; a new one for each row keeps the rows apart.
    WheelRows wheel;
    QList<int> got;
    for (const int angle : angles)
        got << static_cast<int>(wheel.turned(angle));
    QCOMPARE(got, moves);
}

void TestWheelRows::stepAtPageStart_data()
{
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<int>("step");

    QTest::newRow("back at 0 is no move") << kBack << 0 << kNone;
    // Only a step back at exactly 0 is dropped; at any offset tried above it the move comes
    // through unchanged.
    QTest::newRow("back at 5 goes to 0") << kBack << 5 << kBack;
    QTest::newRow("back at 16") << kBack << 16 << kBack;
    QTest::newRow("on at 0") << kOn << 0 << kOn;
    QTest::newRow("none at 0") << kNone << 0 << kNone;
    QTest::newRow("on at the top of the range (the row move leaves it)") << kOn << 0x7FFFFFF0 << kOn;
}

void TestWheelRows::stepAtPageStart()
{
    QFETCH(int, move);
    QFETCH(int, topOffset);
    QFETCH(int, step);

    QCOMPARE(static_cast<int>(rowStepAt(static_cast<RowMove>(move), topOffset)), step);
}

QTEST_APPLESS_MAIN(TestWheelRows)
#include "tst_wheelrows.moc"
