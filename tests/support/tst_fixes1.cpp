// fixNegative: undoing the 16-bit reading of four-digit offsets.
#include <QtTest>

#include <limits>

#include "support/fixes1.h"

using namespace korvan;

// Qt Test pairs the test slot with the slot of the same name ending in _data and runs it once for
// each row.
class TestFixes1 : public QObject
{
    Q_OBJECT

private slots:
    void fixNegativeAdds65536ToNegatives_data();
    void fixNegativeAdds65536ToNegatives();
};

void TestFixes1::fixNegativeAdds65536ToNegatives_data()
{
    // Column names and types must match the QFETCH lines in the test.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("fixed");

    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("32767") << 32767 << 32767;
    QTest::newRow("65535 unchanged") << 65535 << 65535;
    QTest::newRow("65536 unchanged") << 65536 << 65536;
    QTest::newRow("top unchanged") << std::numeric_limits<int>::max() << 2147483647;
    QTest::newRow("-1 gives 65535") << -1 << 65535;
    QTest::newRow("-32768 gives 32768") << -32768 << 32768;
    QTest::newRow("-65536 gives 0") << -65536 << 0;
    // The addition is made once, not repeated until the result is positive: -65537 + 65536 = -1.
    QTest::newRow("-65537 stays negative") << -65537 << -1;
    QTest::newRow("-100000") << -100000 << -34464;
    QTest::newRow("lowest") << std::numeric_limits<int>::min() << -2147418112;
}

void TestFixes1::fixNegativeAdds65536ToNegatives()
{
    QFETCH(int, value);
    QFETCH(int, fixed);
    QCOMPARE(fixNegative(value), fixed);
}

// No application object is created, as the test needs neither events nor widgets.
QTEST_APPLESS_MAIN(TestFixes1)
#include "tst_fixes1.moc"
