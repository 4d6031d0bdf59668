// The toolkit-free placement rules: twips, the on-screen clamp, what counts as a
// number, what a close stores.
#include <climits>
#include <limits>

#include <QTest>

#include "placement/placementrule.h"

// Checks the placement arithmetic with plain numbers, so no window or real screen is needed. Each
// rule has a pair of slots: Qt Test runs the one ending in _data first to fill a table, then calls
// its partner once for each row. The partner fetches the columns by name and compares one call's
// result with the expected value, so a column's name and type must agree in both. The rows share
// no state and can run in any order.
class TestPlacementRule : public QObject {
    Q_OBJECT

private slots:
    void clampToScreen_data();
    void clampToScreen();
    void countsAsNumber_data();
    void countsAsNumber();
    void twipsToPixels_data();
    void twipsToPixels();
    void pixelsToTwips_data();
    void pixelsToTwips();
    void keepInside_data();
    void keepInside();
    void placementToStore_data();
    void placementToStore();
    void besideWithoutCovering_data();
    void besideWithoutCovering();
};

// Coordinates are in twips. The upper limit is the extent less 1500, so a 12000 wide screen allows
// up to 10500, that value included.
void TestPlacementRule::clampToScreen_data()
{
    QTest::addColumn<float>("coordinate");
    QTest::addColumn<float>("screenExtent");
    QTest::addColumn<float>("expected");

    QTest::newRow("inside") << 1200.0f << 12000.0f << 1200.0f;
    QTest::newRow("zero") << 0.0f << 12000.0f << 0.0f;
    QTest::newRow("-45 restores 0") << -45.0f << 12000.0f << 0.0f;
    QTest::newRow("just below 0") << -0.5f << 12000.0f << 0.0f;
    QTest::newRow("equal to extent - 1500 is kept") << 10500.0f << 12000.0f << 10500.0f;
    QTest::newRow("just beyond extent - 1500") << 10500.5f << 12000.0f << 10500.0f;
    QTest::newRow("beyond the screen") << 20000.0f << 12000.0f << 10500.0f;
    QTest::newRow("huge") << 3.4e38f << 12000.0f << 10500.0f;
    QTest::newRow("huge negative") << -3.4e38f << 12000.0f << 0.0f;
    // The limit is 1000 - 1500 = -500 here, and 0 lies beyond it, so the result is negative.
    QTest::newRow("screen narrower than 1500, at 0") << 0.0f << 1000.0f << -500.0f;
    // A negative coordinate becomes 0 and is not then held to the limit of -500. Applying both
    // bounds in turn would give -500 and break this row.
    QTest::newRow("screen narrower than 1500, negative") << -45.0f << 1000.0f << 0.0f;
}

void TestPlacementRule::clampToScreen()
{
    QFETCH(float, coordinate);
    QFETCH(float, screenExtent);
    QFETCH(float, expected);
    // QCOMPARE allows floats a relative difference of about 1 in 100000. At 10500 that is roughly
    // 0.1, so the half twip in the row just beyond the limit still tells a clamped result from an
    // unclamped one.
    QCOMPARE(korvan::clampToScreen(coordinate, screenExtent), expected);
}

void TestPlacementRule::countsAsNumber_data()
{
    QTest::addColumn<bool>("converted");
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("whole") << true << 1200.0f << true;
    QTest::newRow("negative") << true << -45.0f << true;
    QTest::newRow("largest float") << true << std::numeric_limits<float>::max() << true;
    QTest::newRow("not converted") << false << 0.0f << false;
    // The flag decides alone: a plausible value does not rescue a failed conversion.
    QTest::newRow("not converted, value left over") << false << 1200.0f << false;
    // NaN compares false with every bound, so it has to be turned away by this rule and not by a
    // range check.
    QTest::newRow("nan") << true << std::numeric_limits<float>::quiet_NaN() << false;
    QTest::newRow("inf") << true << std::numeric_limits<float>::infinity() << false;
    QTest::newRow("-inf") << true << -std::numeric_limits<float>::infinity() << false;
}

void TestPlacementRule::countsAsNumber()
{
    QFETCH(bool, converted);
    QFETCH(float, value);
    QFETCH(bool, expected);
    QCOMPARE(korvan::countsAsNumber(converted, value), expected);
}

// One pixel is 15 twips, and the quotient is rounded to the nearest whole pixel: 1207 / 15 is
// about 80.47 and gives 80.
void TestPlacementRule::twipsToPixels_data()
{
    QTest::addColumn<float>("twips");
    QTest::addColumn<int>("expected");

    QTest::newRow("0") << 0.0f << 0;
    QTest::newRow("1200") << 1200.0f << 80;
    QTest::newRow("1207 rounds down") << 1207.0f << 80;
    QTest::newRow("1207.5 rounds half up") << 1207.5f << 81;
    QTest::newRow("1208 rounds up") << 1208.0f << 81;
    QTest::newRow("10500") << 10500.0f << 700;
    QTest::newRow("-45") << -45.0f << -3;
    // -52.5 / 15 is -3.5, which goes to -4. Rounding by adding a half and taking the floor would
    // give -3.
    QTest::newRow("-52.5 rounds half away from 0") << -52.5f << -4;
}

void TestPlacementRule::twipsToPixels()
{
    QFETCH(float, twips);
    QFETCH(int, expected);
    QCOMPARE(korvan::twipsToPixels(twips), expected);
}

void TestPlacementRule::pixelsToTwips_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<qlonglong>("expected");

    QTest::newRow("0") << 0 << 0LL;
    QTest::newRow("80") << 80 << 1200LL;
    QTest::newRow("-3") << -3 << -45LL;
    // 2147483647 * 15 needs more than 32 bits, so the widening must come before the
    // multiplication.
    QTest::newRow("largest int does not overflow") << INT_MAX << 32212254705LL;
    QTest::newRow("smallest int does not overflow") << INT_MIN << -32212254720LL;
}

void TestPlacementRule::pixelsToTwips()
{
    QFETCH(int, pixels);
    QFETCH(qlonglong, expected);
    QCOMPARE(korvan::pixelsToTwips(pixels), expected);
}

void TestPlacementRule::keepInside_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("areaStart");
    QTest::addColumn<int>("areaLength");
    QTest::addColumn<int>("expected");

    QTest::newRow("inside, unchanged") << 100 << 167 << 0 << 768 << 100;
    QTest::newRow("above the top") << -11 << 167 << 0 << 768 << 0;
    // The end would be 700 + 167 = 867, past 768, so the start moves back to 768 - 167 = 601.
    QTest::newRow("below the bottom") << 700 << 167 << 0 << 768 << 601;
    QTest::newRow("flush with the bottom") << 601 << 167 << 0 << 768 << 601;
    QTest::newRow("area not at 0, before it") << 10 << 50 << 24 << 700 << 24;
    QTest::newRow("area not at 0, past it") << 700 << 50 << 24 << 700 << 674;
    // When both edges cannot fit, the start of the area wins: 0, not 768 - 900 = -132.
    QTest::newRow("longer than the area") << 300 << 900 << 0 << 768 << 0;
    // Here start + length does not fit in an int, though the answer does.
    QTest::newRow("extremes") << INT_MAX << 10 << INT_MAX - 100 << 100 << INT_MAX - 10;
}

void TestPlacementRule::keepInside()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, areaStart);
    QFETCH(int, areaLength);
    QFETCH(int, expected);
    QCOMPARE(korvan::keepInside(start, length, areaStart, areaLength), expected);
}

// Lets QVariant carry the enum as a test column. It must stand at global scope, ahead of the first
// use of the type in a column.
Q_DECLARE_METATYPE(korvan::StoredPlacement)

void TestPlacementRule::placementToStore_data()
{
    QTest::addColumn<bool>("shownByWindowSystem");
    QTest::addColumn<bool>("inNormalState");
    QTest::addColumn<bool>("platformReportsPosition");
    QTest::addColumn<korvan::StoredPlacement>("expected");

    using korvan::StoredPlacement;
    QTest::newRow("shown, normal") << true << true << true << StoredPlacement::PositionAndSize;
    // Its position is the one asked for, or 0, 0 when none was.
    QTest::newRow("not yet shown") << false << true << true << StoredPlacement::Nothing;
    QTest::newRow("minimized, maximized or full screen") << true << false << true << StoredPlacement::Nothing;
    // Native Wayland: the position reads 0, 0 whatever the compositor did.
    QTest::newRow("no positions reported") << true << true << false << StoredPlacement::SizeOnly;
    // Not being shown outweighs the missing position: not even the size is stored.
    QTest::newRow("no positions reported, not yet shown") << false << true << false << StoredPlacement::Nothing;
    QTest::newRow("no positions reported, maximized") << true << false << false << StoredPlacement::Nothing;
}

void TestPlacementRule::placementToStore()
{
    QFETCH(bool, shownByWindowSystem);
    QFETCH(bool, inNormalState);
    QFETCH(bool, platformReportsPosition);
    QFETCH(korvan::StoredPlacement, expected);
    QCOMPARE(korvan::placementToStore(shownByWindowSystem, inNormalState, platformReportsPosition), expected);
}

void TestPlacementRule::besideWithoutCovering_data()
{
    // The main window's frame 430 x 140; the tool window 566 x 450; the screen 1024 x 768.
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QPoint>("placed");
    // A gap of 8 pixels is left: 10 + 430 + 8 = 448, and 448 + 566 = 1014 still fits in 1024.
    QTest::newRow("room on the right") << QRect(10, 20, 430, 140) << QPoint(448, 20);
    // The right would end at 1028 + 566, off the screen, so the left is taken: 590 - 8 - 566 = 16.
    QTest::newRow("room on the left only") << QRect(590, 20, 430, 140) << QPoint(16, 20);
    QTest::newRow("in the middle: below") << QRect(297, 100, 430, 140) << QPoint(297, 248);
    // Below would start at 748 and run off the screen, so the window goes above: 600 - 8 - 450 =
    // 142.
    QTest::newRow("in the middle, low: above") << QRect(297, 600, 430, 140) << QPoint(297, 142);
    // The right side has room, but the owner's top of 700 is too low for a height of 450, so the
    // top becomes 768 - 450 = 318.
    QTest::newRow("top kept on the screen") << QRect(10, 700, 430, 60) << QPoint(448, 318);
    // All four sides fail, so the right-hand place, 735, is pulled back to 1024 - 566 = 458 and
    // overlaps the owner.
    QTest::newRow("no room anywhere: right, kept inside") << QRect(297, 314, 430, 140) << QPoint(458, 314);
}

void TestPlacementRule::besideWithoutCovering()
{
    QFETCH(QRect, owner);
    QFETCH(QPoint, placed);
    const korvan::Frame place = korvan::besideWithoutCovering({owner.x(), owner.y(), owner.width(), owner.height()}, 566,
                                                              450, {0, 0, 1024, 768});
    QCOMPARE(QPoint(place.left, place.top), placed);
    QCOMPARE(place.width, 566);
}

QTEST_APPLESS_MAIN(TestPlacementRule)
#include "tst_placementrule.moc"
