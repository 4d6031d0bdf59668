// Hexadecimal text of numbers: the digits with their leading zeros, offsets, and a digit's value.
#include <QtTest>

#include <limits>

#include "support/hexnumbers.h"

using namespace korvan;

// Table-driven checks of hexDigits, offsetToHex and hexDigitValue. Each slot ending in _data fills
// a table, and Qt Test runs the slot of the same name without that suffix once per row, fetching
// the columns by name. A column's name and type must therefore agree between the two slots. The
// rows share no state, so a new case needs a new row with a name of its own and no other change.
class TestHexNumbers : public QObject
{
    Q_OBJECT

private slots:
    void hexDigitsFillsToTheWidthOnly_data();
    void hexDigitsFillsToTheWidthOnly();
    void offsetToHexFillsToFourDigitsOnly_data();
    void offsetToHexFillsToFourDigitsOnly();
    void hexDigitValueKnowsOnlyHexDigits_data();
    void hexDigitValueKnowsOnlyHexDigits();
};

void TestHexNumbers::hexDigitsFillsToTheWidthOnly_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<QByteArray>("text");

    // Zero still has one digit when no width is asked for; the text is not empty.
    QTest::newRow("0, no width") << quint32(0) << 0 << QByteArray("0");
    QTest::newRow("0, two") << quint32(0) << 2 << QByteArray("00");
    QTest::newRow("F, two") << quint32(15) << 2 << QByteArray("0F");
    QTest::newRow("FF, two") << quint32(255) << 2 << QByteArray("FF");
    // The width is a minimum: 0x1234 asked for with two digits keeps all four, since cutting it
    // would change the number.
    QTest::newRow("wider than asked") << quint32(0x1234) << 2 << QByteArray("1234");
    QTest::newRow("upper case") << quint32(0xabcdef) << 8 << QByteArray("00ABCDEF");
    QTest::newRow("largest") << std::numeric_limits<quint32>::max() << 4 << QByteArray("FFFFFFFF");
}

void TestHexNumbers::hexDigitsFillsToTheWidthOnly()
{
    QFETCH(quint32, value);
    QFETCH(int, atLeast);
    QFETCH(QByteArray, text);
    // The table holds the width as int, and the cast makes it unsigned, so a row must not give a
    // negative one: -1 would ask for an enormous width.
    QCOMPARE(QByteArray::fromStdString(hexDigits(value, static_cast<std::size_t>(atLeast))), text);
}

void TestHexNumbers::offsetToHexFillsToFourDigitsOnly_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("0") << 0 << QByteArray("0000");
    QTest::newRow("15") << 15 << QByteArray("000F");
    QTest::newRow("16") << 16 << QByteArray("0010");
    QTest::newRow("256") << 256 << QByteArray("0100");
    QTest::newRow("4095") << 4095 << QByteArray("0FFF");
    QTest::newRow("43981 upper case") << 43981 << QByteArray("ABCD");
    QTest::newRow("65535") << 65535 << QByteArray("FFFF");
    // 65536 is 0x10000, the first offset that outgrows the four-digit fill.
    QTest::newRow("65536 five digits") << 65536 << QByteArray("10000");
    QTest::newRow("16777215 six digits") << 16777215 << QByteArray("FFFFFF");
    QTest::newRow("16777216 seven digits") << 16777216 << QByteArray("1000000");
    QTest::newRow("2147483647") << 2147483647 << QByteArray("7FFFFFFF");
    // A negative offset is written as its 32-bit pattern: -16 is 4294967296 - 16, which gives
    // FFFFFFF0.
    QTest::newRow("-1 two's complement") << -1 << QByteArray("FFFFFFFF");
    QTest::newRow("-16") << -16 << QByteArray("FFFFFFF0");
    // -2147483648 + 65536, so the pattern is 80000000 plus 10000; the zeros inside the number must
    // stay.
    QTest::newRow("-2147418112") << -2147418112 << QByteArray("80010000");
    QTest::newRow("lowest") << std::numeric_limits<int>::min() << QByteArray("80000000");
}

void TestHexNumbers::offsetToHexFillsToFourDigitsOnly()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(offsetToHex(offset)), text);
}

void TestHexNumbers::hexDigitValueKnowsOnlyHexDigits_data()
{
    QTest::addColumn<char>("character");
    QTest::addColumn<int>("value");

    QTest::newRow("0") << '0' << 0;
    QTest::newRow("9") << '9' << 9;
    QTest::newRow("A") << 'A' << 10;
    QTest::newRow("F") << 'F' << 15;
    QTest::newRow("a") << 'a' << 10;
    QTest::newRow("f") << 'f' << 15;
    // This row and the next five take characters just outside the three ranges 0-9, A-F and a-f,
    // where a comparison off by one would show.
    QTest::newRow("slash, before 0") << '/' << -1;
    QTest::newRow("colon, after 9") << ':' << -1;
    QTest::newRow("at sign, before A") << '@' << -1;
    QTest::newRow("G") << 'G' << -1;
    QTest::newRow("backquote, before a") << '`' << -1;
    QTest::newRow("g") << 'g' << -1;
    QTest::newRow("blank") << ' ' << -1;
    QTest::newRow("nul") << '\0' << -1;
    // Where char is signed this is -61, so the row also covers a negative character.
    QTest::newRow("high byte") << static_cast<char>(0xC3) << -1;
}

void TestHexNumbers::hexDigitValueKnowsOnlyHexDigits()
{
    QFETCH(char, character);
    QFETCH(int, value);
    QCOMPARE(hexDigitValue(character), value);
}

QTEST_APPLESS_MAIN(TestHexNumbers)
#include "tst_hexnumbers.moc"
