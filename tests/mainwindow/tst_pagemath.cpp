// Page offset arithmetic: signed 32-bit offsets and 16-bit grid counters.
#include <QtTest>

#include <limits>

#include "mainwindow/pagemath.h"

using namespace korvan;

namespace {
// These are the two ends of the signed 32-bit range, 2147483647 and -2147483648. The rows use them
// to stand exactly where one more step would overflow.
constexpr int kMaxOffset = std::numeric_limits<std::int32_t>::max();
constexpr int kMinOffset = std::numeric_limits<std::int32_t>::min();
}

// Qt Test finds the tests through the private slots: the slot ending in _data fills a table, then
// the slot of the same name without that ending runs once per row. The two names must be changed
// together, or the test loses its rows.
class TestPageMath : public QObject
{
    Q_OBJECT

private slots:
    void cellOffsetFailsOnOverflow_data();
    void cellOffsetFailsOnOverflow();
    void rowBackNeverGoesBelowZero_data();
    void rowBackNeverGoesBelowZero();
    void rowOnStaysWhereItWouldOverflow_data();
    void rowOnStaysWhereItWouldOverflow();
    void insideFileOnlyFromZeroToBeforeTheEnd_data();
    void insideFileOnlyFromZeroToBeforeTheEnd();
    void add16FailsOnOverflow_data();
    void add16FailsOnOverflow();
};

void TestPageMath::cellOffsetFailsOnOverflow_data()
{
    // The column types must match the streamed values and the QFETCH types exactly. Qt Test checks
    // this at run time, not when compiling.
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("offset");

    QTest::newRow("cell 0 at 0") << 0 << 0 << true << 0;
    QTest::newRow("cell 63 at 5") << 5 << 63 << true << 68;
    QTest::newRow("cell 15 at 16") << 16 << 15 << true << 31;
    // 2147483584 + 63 is exactly 2147483647, so this still fits; the next row starts one higher
    // and must give no value.
    QTest::newRow("last cell reaches the top") << 2147483584 << 63 << true << kMaxOffset;
    QTest::newRow("last cell passes the top") << 2147483585 << 63 << false << 0;
    QTest::newRow("cell 0 at the top") << kMaxOffset << 0 << true << kMaxOffset;
    QTest::newRow("cell 1 at the top") << kMaxOffset << 1 << false << 0;
    QTest::newRow("negative page start") << -2147418112 << 63 << true << -2147418049;
    // The lower limit needs its own check: -2147483648 - 1 has no 32-bit result either.
    QTest::newRow("below the bottom") << kMinOffset << -1 << false << 0;
}

void TestPageMath::cellOffsetFailsOnOverflow()
{
    QFETCH(int, topOffset);
    QFETCH(int, index);
    QFETCH(bool, fits);
    QFETCH(int, offset);

    const auto result = cellOffset(topOffset, index);
    QCOMPARE(result.has_value(), fits);
    // Rows that don't fit carry 0 as a mere filler. A mismatch in the QCOMPARE above leaves the
    // function, so an empty result is not dereferenced here.
    if (fits)
        QCOMPARE(*result, offset);
}

void TestPageMath::rowBackNeverGoesBelowZero_data()
{
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<int>("after");

    QTest::newRow("0 stays 0") << 0 << 0;
    // A step back is 16 bytes and stops at 0: 5 - 16 = -11 becomes 0, while 17 - 16 = 1 is kept.
    QTest::newRow("5 lands on 0") << 5 << 0;
    QTest::newRow("15 lands on 0") << 15 << 0;
    QTest::newRow("16 gives 0") << 16 << 0;
    QTest::newRow("17 gives 1") << 17 << 1;
    QTest::newRow("21 gives 5") << 21 << 5;
    QTest::newRow("32 gives 16") << 32 << 16;
    QTest::newRow("top of range") << kMaxOffset << 2147483631;
    QTest::newRow("negative goes to 0") << -5 << 0;
    QTest::newRow("negative page start goes to 0") << -2147418112 << 0;
    // Subtracting 16 from this value in 32 bits would itself overflow, so clamping a 32-bit
    // difference afterwards is not enough.
    QTest::newRow("lowest goes to 0") << kMinOffset << 0;
}

void TestPageMath::rowBackNeverGoesBelowZero()
{
    QFETCH(int, topOffset);
    QFETCH(int, after);
    QCOMPARE(offsetAfterRowBack(topOffset), after);
}

void TestPageMath::rowOnStaysWhereItWouldOverflow_data()
{
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<int>("after");

    QTest::newRow("0 gives 16") << 0 << 16;
    QTest::newRow("5 gives 21") << 5 << 21;
    QTest::newRow("negative page start moves on") << -2147418112 << -2147418096;
    QTest::newRow("-16 gives 0") << -16 << 0;
    QTest::newRow("last step that fits") << 2147483631 << kMaxOffset;
    // One more than the row above, and adding 16 no longer fits. The offset then stays put instead
    // of being cut to the top, which 2147483640 in the next row shows as well.
    QTest::newRow("2147483632 unchanged") << 2147483632 << 2147483632;
    QTest::newRow("2147483640 unchanged") << 2147483640 << 2147483640;
    QTest::newRow("top unchanged") << kMaxOffset << kMaxOffset;
}

void TestPageMath::rowOnStaysWhereItWouldOverflow()
{
    QFETCH(int, topOffset);
    QFETCH(int, after);
    QCOMPARE(offsetAfterRowOn(topOffset), after);
}

void TestPageMath::insideFileOnlyFromZeroToBeforeTheEnd_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<qlonglong>("fileSize");
    QTest::addColumn<bool>("inside");

    QTest::newRow("first byte") << 0 << 10LL << true;
    QTest::newRow("last byte") << 9 << 10LL << true;
    QTest::newRow("at the end") << 10 << 10LL << false;
    QTest::newRow("past the end") << 16 << 10LL << false;
    QTest::newRow("empty file") << 0 << 0LL << false;
    QTest::newRow("-1 is outside") << -1 << 10LL << false;
    // The sign must be tested on its own: read as unsigned, this offset is 2147549184, which is
    // below 4294967296 and would pass for inside.
    QTest::newRow("negative page start is outside") << -2147418112 << 4294967296LL << false;
    QTest::newRow("lowest is outside") << kMinOffset << 10LL << false;
    // The file size is 64-bit because 2147483648 does not fit in a signed 32-bit number.
    QTest::newRow("top offset in a file past 2 GiB") << kMaxOffset << 2147483648LL << true;
    QTest::newRow("top offset at the end") << kMaxOffset << 2147483647LL << false;
}

void TestPageMath::insideFileOnlyFromZeroToBeforeTheEnd()
{
    QFETCH(int, offset);
    QFETCH(qlonglong, fileSize);
    QFETCH(bool, inside);
    QCOMPARE(isInsideFile(offset, fileSize), inside);
}

void TestPageMath::add16FailsOnOverflow_data()
{
    // The table holds plain int and the test narrows both operands to 16 bits, so a and b must
    // stay within -32768 to 32767.
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("sum");

    QTest::newRow("row base plus column") << 48 << 15 << true << 63;
    QTest::newRow("last index") << 32752 << 15 << true << 32767;
    QTest::newRow("next row base overflows") << 32752 << 16 << false << 0;
    QTest::newRow("top plus 1") << 32767 << 1 << false << 0;
    QTest::newRow("negative result") << 5 << -16 << true << -11;
    QTest::newRow("bottom minus 1") << -32768 << -1 << false << 0;
}

void TestPageMath::add16FailsOnOverflow()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, fits);
    QFETCH(int, sum);

    const auto result = add16(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
    QCOMPARE(result.has_value(), fits);
    if (fits)
        QCOMPARE(int(*result), sum);
}

QTEST_APPLESS_MAIN(TestPageMath)
#include "tst_pagemath.moc"
