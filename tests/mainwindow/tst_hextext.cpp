// Hexadecimal text of bytes, and the reading of a typed cell.
#include <QtTest>

#include "mainwindow/hextext.h"

using namespace korvan;

// Four functions are checked, each with its own table and no state in common: byteToHex writes a
// byte, parseCellByte reads a cell's text back, isCellText tells which texts a cell may hold, and
// characterCount measures a text. The reader is more lenient than the rule for cell texts: "4G"
// reads as 04 although isCellText refuses it, so neither can stand in for the other.
class TestHexText : public QObject
{
    Q_OBJECT

private slots:
    void byteToHexGivesTwoUpperCaseDigits_data();
    void byteToHexGivesTwoUpperCaseDigits();
    void parseCellByteReadsLeadingDigits_data();
    void parseCellByteReadsLeadingDigits();
    void cellTextIsAtMostTwoHexDigits_data();
    void cellTextIsAtMostTwoHexDigits();
    void characterCountCountsCharactersNotBytes_data();
    void characterCountCountsCharactersNotBytes();
};

void TestHexText::byteToHexGivesTwoUpperCaseDigits_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("0") << 0 << QByteArray("00");
    QTest::newRow("1") << 1 << QByteArray("01");
    QTest::newRow("10") << 10 << QByteArray("0A");
    QTest::newRow("15") << 15 << QByteArray("0F");
    QTest::newRow("16") << 16 << QByteArray("10");
    // 171 is 10 * 16 + 11, so both digits are letters and a lower-case result in either place
    // would show.
    QTest::newRow("171 never lower case") << 171 << QByteArray("AB");
    QTest::newRow("255") << 255 << QByteArray("FF");
}

void TestHexText::byteToHexGivesTwoUpperCaseDigits()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(byteToHex(static_cast<std::uint8_t>(value))), text);
}

void TestHexText::parseCellByteReadsLeadingDigits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("byte");

    QTest::newRow("7f lower case") << QByteArray("7f") << true << 0x7F;
    QTest::newRow("7F") << QByteArray("7F") << true << 0x7F;
    QTest::newRow("ab lower case") << QByteArray("ab") << true << 0xAB;
    QTest::newRow("aB mixed case") << QByteArray("aB") << true << 0xAB;
    QTest::newRow("FF") << QByteArray("FF") << true << 0xFF;
    QTest::newRow("00") << QByteArray("00") << true << 0x00;
    QTest::newRow("one digit 7") << QByteArray("7") << true << 0x07;
    QTest::newRow("one digit 4") << QByteArray("4") << true << 0x04;
    QTest::newRow("G alone gives 0") << QByteArray("G") << true << 0x00;
    QTest::newRow("4G stops at G") << QByteArray("4G") << true << 0x04;
    // A text without a leading digit still gives a value, namely 0. An absent result is kept for
    // numbers that are too large, so a caller can't use it to detect text that is not hexadecimal.
    QTest::newRow("G4 reads nothing") << QByteArray("G4") << true << 0x00;
    QTest::newRow("empty gives 0") << QByteArray("") << true << 0x00;
    QTest::newRow("blank ends the number") << QByteArray("4 ") << true << 0x04;
    QTest::newRow("leading blank reads nothing") << QByteArray(" 4") << true << 0x00;
    // The limit is on the value and not on the length: three digits worth 255 are accepted, while
    // "100" is 256 and gives no value.
    QTest::newRow("leading zero still a byte") << QByteArray("0FF") << true << 0xFF;
    QTest::newRow("digits after a stop do not count") << QByteArray("FGFF") << true << 0x0F;
    QTest::newRow("100 exceeds a byte") << QByteArray("100") << false << 0;
    QTest::newRow("fff exceeds a byte") << QByteArray("fff") << false << 0;
    // Fifteen digits would overflow a 32-bit sum, so a reader that added everything up first and
    // compared afterwards could wrap round to a small number and accept it.
    QTest::newRow("long run exceeds a byte") << QByteArray("123456789ABCDEF") << false << 0;
}

void TestHexText::parseCellByteReadsLeadingDigits()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, fits);
    QFETCH(int, byte);

    const auto parsed = parseCellByte(text.toStdString());
    QCOMPARE(parsed.has_value(), fits);
    // An empty optional must not be dereferenced. For texts that do not fit, the 0 in the byte
    // column is a filler that is never compared.
    if (fits)
        QCOMPARE(int(*parsed), byte);
}

void TestHexText::cellTextIsAtMostTwoHexDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cellText");

    QTest::newRow("empty") << QString() << true;
    QTest::newRow("4") << QStringLiteral("4") << true;
    QTest::newRow("aF") << QStringLiteral("aF") << true;
    QTest::newRow("09") << QStringLiteral("09") << true;
    QTest::newRow("three digits") << QStringLiteral("123") << false;
    QTest::newRow("G") << QStringLiteral("G") << false;
    QTest::newRow("4g") << QStringLiteral("4g") << false;
    QTest::newRow("g4") << QStringLiteral("g4") << false;
    QTest::newRow("a blank") << QStringLiteral(" ") << false;
    QTest::newRow("4 and a blank") << QStringLiteral("4 ") << false;
    QTest::newRow("a sign") << QStringLiteral("-1") << false;
    QTest::newRow("0x") << QStringLiteral("0x") << false;
    QTest::newRow("\u00e9, two bytes of UTF-8") << QStringLiteral("\u00e9") << false;
    QTest::newRow("U+1D11E") << QString::fromUcs4(U"\U0001D11E") << false;
    QTest::newRow("fullwidth A") << QStringLiteral("\uff21") << false;
    // The NUL is one character that is no digit, so the answer must be false, unlike that for the
    // empty text.
    QTest::newRow("a NUL") << QString(QChar(0)) << false;
}

void TestHexText::cellTextIsAtMostTwoHexDigits()
{
    QFETCH(QString, text);
    QFETCH(bool, cellText);
    // The string is built from pointer and length because a NUL may be part of the text. Built
    // from the pointer alone it would end at the NUL, become empty and pass as a cell text.
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(isCellText(std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()))), cellText);
}

// Lengths are counted in code points of the UTF-8 text. U+1D11E takes four bytes there and two
// units in a QString, yet counts as one, so neither std::string::size nor QString::size would give
// these results.
void TestHexText::characterCountCountsCharactersNotBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("4") << QStringLiteral("4") << 1;
    QTest::newRow("4F") << QStringLiteral("4F") << 2;
    QTest::newRow("\u00e9, two bytes") << QStringLiteral("\u00e9") << 1;
    QTest::newRow("\u20ac, three bytes") << QStringLiteral("\u20ac") << 1;
    QTest::newRow("U+1D11E, four bytes") << QString::fromUcs4(U"\U0001D11E") << 1;
    QTest::newRow("4 and \u00df") << QStringLiteral("4\u00df") << 2;
    QTest::newRow("\u00e9 and U+1D11E") << QString::fromUcs4(U"\u00e9\U0001D11E") << 2;
}

void TestHexText::characterCountCountsCharactersNotBytes()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QCOMPARE(characterCount(text.toStdString()), std::size_t(count));
}

QTEST_APPLESS_MAIN(TestHexText)
#include "tst_hextext.moc"
