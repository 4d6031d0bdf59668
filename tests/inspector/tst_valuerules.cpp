// The inspector's value rules without a display: what each row reads from
// the bytes, how many bytes from an offset a value may use, and which bytes a
// typed entry stands for or why it is refused.
#include <QtTest>

#include "inspector/valuerules.h"

using namespace korvan::inspector;

Q_DECLARE_METATYPE(korvan::inspector::Row)

namespace {

// The text a row shows when too few bytes are available, converted once so that the data rows can
// use it as a QString.
const QString kDash = QString::fromUtf8(kNoValue);

// Writes the first count bytes as upper-case pairs parted by blanks, such as "E8 03". A count of 0
// gives an empty string, which is how the parse tests recognise a refused entry. The count must
// not exceed the size of the array.
QString hexOf(const Bytes &bytes, std::size_t count)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(count)).toHex(' ').toUpper();
}

// Turns hex text into the fixed-size array the rules take. Bytes beyond kMaxWidth are dropped.
Bytes bytesFrom(const QByteArray &hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    // Zero-filled, so a short text such as "41" leaves the remaining bytes at 0 instead of
    // undefined.
    Bytes bytes{};
    for (int n = 0; n < raw.size() && n < static_cast<int>(kMaxWidth); ++n)
        bytes[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(raw[n]);
    return bytes;
}

}

// Four of the tests are driven by a data slot, which QTest pairs with its test by the "_data"
// ending; the names must be kept in step. The slots share no state, so each can run alone.
class TestValueRules : public QObject {
    Q_OBJECT
private slots:
    void rows();
    void rowText_data();
    void rowText();
    void integerValue_data();
    void integerValue();
    void bytesAvailable_data();
    void bytesAvailable();
    void parseEntry_data();
    void parseEntry();
};

// Checks the fixed facts of the rows: names, widths, which can be typed into, and their order. It
// runs once without data, and the first failed check ends it.
void TestValueRules::rows()
{
    QCOMPARE(allRows().size(), kRowCount);
    // The names matter beyond display: the refusals expected in parseEntry_data repeat them, as in
    // "does not fit 16-bit unsigned", there without the byte order.
    QCOMPARE(QString::fromStdString(rowName(Row::Unsigned16LE)), QStringLiteral("16-bit unsigned LE"));
    QCOMPARE(QString::fromStdString(rowName(Row::Signed8)), QStringLiteral("8-bit signed"));
    QCOMPARE(QString::fromStdString(rowName(Row::Float32BE)), QStringLiteral("32-bit float BE"));
    QCOMPARE(widthOf(Row::Binary), std::size_t(1));
    QCOMPARE(widthOf(Row::Signed16BE), std::size_t(2));
    QCOMPARE(widthOf(Row::Float32LE), std::size_t(4));
    // Rows that cannot be edited are the ones parseEntry refuses with "read only".
    QVERIFY(!isEditable(Row::Binary));
    QVERIFY(!isEditable(Row::Character));
    QVERIFY(isEditable(Row::Unsigned8));
    QVERIFY(isEditable(Row::Float32BE));
    QCOMPARE(QString::fromStdString(rowName(Row::Signed64BE)), QStringLiteral("64-bit signed BE"));
    QCOMPARE(QString::fromStdString(rowName(Row::Float64LE)), QStringLiteral("64-bit float LE"));
    QCOMPARE(QString::fromStdString(rowName(Row::Hex16BE)), QStringLiteral("16-bit hex BE"));
    QCOMPARE(QString::fromStdString(rowName(Row::Octal8)), QStringLiteral("8-bit octal"));
    QCOMPARE(QString::fromStdString(rowName(Row::Utf8)), QStringLiteral("UTF-8 character"));
    QCOMPARE(widthOf(Row::Unsigned64LE), std::size_t(8));
    QCOMPARE(widthOf(Row::Float64BE), std::size_t(8));
    QCOMPARE(widthOf(Row::Hex32LE), std::size_t(4));
    // One byte is only the least this row needs. A character may use up to four, and rowText works
    // out how many from the bytes themselves.
    QCOMPARE(widthOf(Row::Utf8), std::size_t(1));
    QVERIFY(!isEditable(Row::Utf8));
    QVERIFY(isEditable(Row::Octal8));
    QVERIFY(isEditable(Row::Hex32BE));
    QVERIFY(isEditable(Row::Signed64LE));
    QVERIFY(isEditable(Row::Float64BE));
    // The rows that were there first keep their places.
    QCOMPARE(allRows()[0], Row::Binary);
    // Places 0 to 13 are the fourteen rows of the 8, 16 and 32-bit groups, so a row added among
    // them would move this one.
    QCOMPARE(allRows()[13], Row::Float32BE);
    QCOMPARE(allRows()[kRowCount - 1], Row::Utf8);
}

// Bytes are given in file order, and "available" says how many of them may be used. The two are
// separate, so a row can hold a byte in the array that the rule must still treat as absent.
void TestValueRules::rowText_data()
{
    QTest::addColumn<Row>("row");
    // Needs an explicit QByteArray in each row, because QTest stores a plain string literal as a
    // QString.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("available");
    QTest::addColumn<QString>("text");

    QTest::newRow("binary") << Row::Binary << QByteArray("41") << 1 << "01000001";
    // More bytes than the width are available here; the surplus must not change the result.
    QTest::newRow("binary of 0") << Row::Binary << QByteArray("00") << 4 << "00000000";
    QTest::newRow("character") << Row::Character << QByteArray("41") << 1 << "A";
    QTest::newRow("character blank") << Row::Character << QByteArray("20") << 1 << " ";
    // Together with 1F and E9 this marks the edges: control codes, 7F and bytes above it are shown
    // as a dot, while 20 is still shown as itself.
    QTest::newRow("character 7F is a dot") << Row::Character << QByteArray("7F") << 1 << ".";
    QTest::newRow("character 1F is a dot") << Row::Character << QByteArray("1F") << 1 << ".";
    QTest::newRow("character E9 is a dot") << Row::Character << QByteArray("E9") << 1 << ".";
    QTest::newRow("8-bit unsigned") << Row::Unsigned8 << QByteArray("C8") << 1 << "200";
    // C8 is 200 unsigned; with the top bit set, the signed row reads 200 - 256 = -56.
    QTest::newRow("8-bit signed") << Row::Signed8 << QByteArray("C8") << 1 << "-56";
    QTest::newRow("8-bit signed 7F") << Row::Signed8 << QByteArray("7F") << 1 << "127";
    QTest::newRow("8-bit signed 80") << Row::Signed8 << QByteArray("80") << 1 << "-128";
    QTest::newRow("16-bit unsigned LE") << Row::Unsigned16LE << QByteArray("E803") << 2 << "1000";
    // The same two bytes as the row before: low byte first they make 0x03E8 = 1000, high byte
    // first 0xE803 = 59395.
    QTest::newRow("16-bit unsigned BE") << Row::Unsigned16BE << QByteArray("E803") << 2 << "59395";
    QTest::newRow("16-bit signed LE FFFF") << Row::Signed16LE << QByteArray("FFFF") << 2 << "-1";
    QTest::newRow("16-bit signed BE 8000") << Row::Signed16BE << QByteArray("8000") << 2 << "-32768";
    // Low byte first, 80 00 is 0x0080, so the sign bit is clear. The sign has to be taken after
    // the bytes are put in order, not from the first byte.
    QTest::newRow("16-bit signed LE 8000 is 128") << Row::Signed16LE << QByteArray("8000") << 2 << "128";
    // The bytes 78 56 34 12 make 0x12345678 in this order and 0x78563412 in the next row.
    QTest::newRow("32-bit unsigned LE") << Row::Unsigned32LE << QByteArray("78563412") << 4 << "305419896";
    QTest::newRow("32-bit unsigned BE") << Row::Unsigned32BE << QByteArray("78563412") << 4 << "2018915346";
    // Needs the full unsigned range; the same bytes in a signed row are -1.
    QTest::newRow("32-bit unsigned LE FFFFFFFF") << Row::Unsigned32LE << QByteArray("FFFFFFFF") << 4 << "4294967295";
    QTest::newRow("32-bit signed LE -1") << Row::Signed32LE << QByteArray("FFFFFFFF") << 4 << "-1";
    QTest::newRow("32-bit signed BE lowest") << Row::Signed32BE << QByteArray("80000000") << 4 << "-2147483648";
    QTest::newRow("32-bit signed LE highest") << Row::Signed32LE << QByteArray("FFFFFF7F") << 4 << "2147483647";
    QTest::newRow("float LE 1") << Row::Float32LE << QByteArray("0000803F") << 4 << "1";
    QTest::newRow("float BE 1") << Row::Float32BE << QByteArray("3F800000") << 4 << "1";
    // A 32-bit float is shown with six significant digits, so typing back the shown text need not
    // give the same bytes.
    QTest::newRow("float LE pi, six digits") << Row::Float32LE << QByteArray("DB0F4940") << 4 << "3.14159";
    QTest::newRow("float BE -2.5") << Row::Float32BE << QByteArray("C0200000") << 4 << "-2.5";
    // %g turns to exponent form once the exponent reaches the precision: 10 is not below 6.
    QTest::newRow("float LE 1e10 as %g") << Row::Float32LE << QByteArray("F9021550") << 4 << "1e+10";
    // The other edge of %g: an exponent of -4 is still written without an exponent.
    QTest::newRow("float LE 0.0001 as %g") << Row::Float32LE << QByteArray("17B7D138") << 4 << "0.0001";
    // The lowest bit alone is 2 to the power -149. It must not be flushed to zero.
    QTest::newRow("float LE smallest subnormal") << Row::Float32LE << QByteArray("01000000") << 4 << "1.4013e-45";
    // The sign of a zero is kept, since the bytes differ from those of plain 0.
    QTest::newRow("float LE -0") << Row::Float32LE << QByteArray("00000080") << 4 << "-0";
    QTest::newRow("float LE inf") << Row::Float32LE << QByteArray("0000807F") << 4 << "inf";
    QTest::newRow("float BE -inf") << Row::Float32BE << QByteArray("FF800000") << 4 << "-inf";
    QTest::newRow("float LE nan") << Row::Float32LE << QByteArray("0000C07F") << 4 << "nan";
    QTest::newRow("octal 41") << Row::Octal8 << QByteArray("41") << 1 << "101";
    // Octal is padded to three digits, enough for the highest byte, FF = 377.
    QTest::newRow("octal 0: three digits") << Row::Octal8 << QByteArray("00") << 1 << "000";
    QTest::newRow("octal FF") << Row::Octal8 << QByteArray("FF") << 1 << "377";
    QTest::newRow("hex 0A") << Row::Hex8 << QByteArray("0A") << 1 << "0A";
    // A multi-byte hex row shows the number, not the bytes as they lie in the file, so E8 03 reads
    // 03E8 with the low byte first.
    QTest::newRow("16-bit hex LE") << Row::Hex16LE << QByteArray("E803") << 2 << "03E8";
    QTest::newRow("16-bit hex BE") << Row::Hex16BE << QByteArray("E803") << 2 << "E803";
    QTest::newRow("32-bit hex LE") << Row::Hex32LE << QByteArray("78563412") << 4 << "12345678";
    // Padded to two digits for each byte, so the text length shows the width.
    QTest::newRow("32-bit hex BE leading zeros") << Row::Hex32BE << QByteArray("00000A00") << 4 << "00000A00";
    // Low byte first these bytes are 0x0102030405060708. No two bytes are alike, so any swapped
    // pair would change the number.
    QTest::newRow("64-bit unsigned LE") << Row::Unsigned64LE << QByteArray("0807060504030201") << 8
                                        << "72623859790382856";
    QTest::newRow("64-bit unsigned BE") << Row::Unsigned64BE << QByteArray("0807060504030201") << 8
                                        << "578437695752307201";
    // Beyond the signed 64-bit range, so the value has to stay unsigned all the way to the text.
    QTest::newRow("64-bit unsigned UINT64_MAX") << Row::Unsigned64BE << QByteArray("FFFFFFFFFFFFFFFF") << 8
                                                << "18446744073709551615";
    QTest::newRow("64-bit signed LE -1") << Row::Signed64LE << QByteArray("FFFFFFFFFFFFFFFF") << 8 << "-1";
    // The lowest value has no positive counterpart in 64 bits; negating it to print its digits
    // would overflow.
    QTest::newRow("64-bit signed BE INT64_MIN") << Row::Signed64BE << QByteArray("8000000000000000") << 8
                                                << "-9223372036854775808";
    QTest::newRow("64-bit signed LE INT64_MIN") << Row::Signed64LE << QByteArray("0000000000000080") << 8
                                                << "-9223372036854775808";
    QTest::newRow("64-bit signed LE INT64_MAX") << Row::Signed64LE << QByteArray("FFFFFFFFFFFFFF7F") << 8
                                                << "9223372036854775807";
    // The 80 is the lowest byte in this order, so it is worth 128 and carries no sign.
    QTest::newRow("64-bit signed BE 80 00.. read LE is 128") << Row::Signed64LE << QByteArray("8000000000000000") << 8
                                                             << "128";
    QTest::newRow("double LE 1") << Row::Float64LE << QByteArray("000000000000F03F") << 8 << "1";
    QTest::newRow("double BE 1") << Row::Float64BE << QByteArray("3FF0000000000000") << 8 << "1";
    // A double is shown with the fewest digits that read back to the same value. A fixed 17 digits
    // would give 0.10000000000000001.
    QTest::newRow("double LE 0.1, shortest round trip") << Row::Float64LE << QByteArray("9A9999999999B93F") << 8
                                                        << "0.1";
    QTest::newRow("double BE pi, 17 digits") << Row::Float64BE << QByteArray("400921FB54442D18") << 8
                                             << "3.141592653589793";
    QTest::newRow("double BE 1/3") << Row::Float64BE << QByteArray("3FD5555555555555") << 8 << "0.3333333333333333";
    QTest::newRow("double BE 1e100 as %g") << Row::Float64BE << QByteArray("54B249AD2594C37D") << 8 << "1e+100";
    // The decimal exponent is 12, below the limit of 17, so the number is written out in full
    // instead of as 2.198823237632e+12.
    QTest::newRow("double BE 13 digits fixed, as %.17g") << Row::Float64BE << QByteArray("427FFF413F800000") << 8
                                                         << "2198823237632";
    // Here the decimal exponent is 17 and reaches the limit, so exponent form is used.
    QTest::newRow("double BE 17 digits past 1e17 with exponent") << Row::Float64BE << QByteArray("437B69B4BA630F35")
                                                                 << 8 << "1.2345678901234568e+17";
    QTest::newRow("double BE -0") << Row::Float64BE << QByteArray("8000000000000000") << 8 << "-0";
    // One digit is enough, because no other double lies nearer to 5e-324 than this one.
    QTest::newRow("double LE smallest denormal") << Row::Float64LE << QByteArray("0100000000000000") << 8
                                                 << "5e-324";
    // The next double up is the smallest normal one, so all these digits are needed to tell the
    // two apart.
    QTest::newRow("double BE largest denormal") << Row::Float64BE << QByteArray("000FFFFFFFFFFFFF") << 8
                                                << "2.225073858507201e-308";
    QTest::newRow("double BE largest") << Row::Float64BE << QByteArray("7FEFFFFFFFFFFFFF") << 8
                                       << "1.7976931348623157e+308";
    QTest::newRow("double BE inf") << Row::Float64BE << QByteArray("7FF0000000000000") << 8 << "inf";
    QTest::newRow("double LE -inf") << Row::Float64LE << QByteArray("000000000000F0FF") << 8 << "-inf";
    QTest::newRow("double BE nan") << Row::Float64BE << QByteArray("7FF8000000000000") << 8 << "nan";
    // A NaN with its quiet bit clear is shown like any other; the payload is not displayed.
    QTest::newRow("double BE signalling nan") << Row::Float64BE << QByteArray("7FF0000000000001") << 8 << "nan";
    // The text has the character, its code with at least four hex digits, and the number of bytes
    // it uses, with "byte" in the singular for 1.
    QTest::newRow("UTF-8 A") << Row::Utf8 << QByteArray("41") << 1 << "\"A\" U+0041, 1 byte";
    QTest::newRow("UTF-8 e acute") << Row::Utf8 << QByteArray("C3A9") << 2 << QString::fromUtf8("\"\u00E9\" U+00E9, 2 bytes");
    // The lead byte E2 asks for three bytes, so the 41 that follows is left out although four are
    // available. The payload bits of E2 82 AC join to 0x20AC.
    QTest::newRow("UTF-8 euro") << Row::Utf8 << QByteArray("E282AC41") << 4
                                << QString::fromUtf8("\"\u20AC\" U+20AC, 3 bytes");
    // A code above FFFF takes four bytes in UTF-8 and two QChars in QString, so the text must not
    // be built from a single 16-bit unit.
    QTest::newRow("UTF-8 outside the BMP") << Row::Utf8 << QByteArray("F09F9880") << 4
                                           << QString::fromUtf8("\"\U0001F600\" U+1F600, 4 bytes");
    QTest::newRow("UTF-8 highest") << Row::Utf8 << QByteArray("F48FBFBF") << 4
                                   << QString::fromUtf8("\"\U0010FFFF\" U+10FFFF, 4 bytes");
    // Control characters are valid UTF-8 but have no visible form, so only the code and the length
    // are given.
    QTest::newRow("UTF-8 line feed by its code") << Row::Utf8 << QByteArray("0A") << 1 << "U+000A, 1 byte";
    QTest::newRow("UTF-8 NUL") << Row::Utf8 << QByteArray("00") << 8 << "U+0000, 1 byte";
    // The controls from U+0080 on are treated the same way, here with a two-byte sequence.
    QTest::newRow("UTF-8 C1 control") << Row::Utf8 << QByteArray("C285") << 2 << "U+0085, 2 bytes";
    // A9 has the bits 10xxxxxx and can only follow a lead byte. The row does not look backwards
    // for the start of a character.
    QTest::newRow("UTF-8 continuation first") << Row::Utf8 << QByteArray("A9") << 1 << "not UTF-8";
    // C0 80 would decode to 0, which fits one byte. UTF-8 allows only the shortest form, so this
    // and the next three rows are refused.
    QTest::newRow("UTF-8 overlong C0 80") << Row::Utf8 << QByteArray("C080") << 2 << "not UTF-8";
    QTest::newRow("UTF-8 overlong C1 BF") << Row::Utf8 << QByteArray("C1BF") << 2 << "not UTF-8";
    QTest::newRow("UTF-8 overlong E0 80 80") << Row::Utf8 << QByteArray("E08080") << 3 << "not UTF-8";
    // Would decode to U+FFFF, which three bytes can hold. After F0 the second byte must be at
    // least 90.
    QTest::newRow("UTF-8 overlong F0 8F BF BF") << Row::Utf8 << QByteArray("F08FBFBF") << 4 << "not UTF-8";
    // Would decode to U+D800, the first of the surrogates, which are no characters of their own.
    // The next row is the code just below them and is accepted.
    QTest::newRow("UTF-8 surrogate ED A0 80") << Row::Utf8 << QByteArray("EDA080") << 3 << "not UTF-8";
    QTest::newRow("UTF-8 last before surrogates") << Row::Utf8 << QByteArray("ED9FBF") << 3
                                                  << QString::fromUtf8("\"\uD7FF\" U+D7FF, 3 bytes");
    // Would decode to 0x110000, one past the highest code point. After F4 the second byte may not
    // exceed 8F.
    QTest::newRow("UTF-8 past U+10FFFF") << Row::Utf8 << QByteArray("F4908080") << 4 << "not UTF-8";
    QTest::newRow("UTF-8 F5") << Row::Utf8 << QByteArray("F5808080") << 4 << "not UTF-8";
    QTest::newRow("UTF-8 FF") << Row::Utf8 << QByteArray("FF") << 1 << "not UTF-8";
    // 41 is a valid character by itself but not a continuation byte, so the pair fails as a whole
    // instead of showing part of it.
    QTest::newRow("UTF-8 second byte not a continuation") << Row::Utf8 << QByteArray("C341") << 2 << "not UTF-8";
    QTest::newRow("UTF-8 third byte not a continuation") << Row::Utf8 << QByteArray("E282C0") << 3 << "not UTF-8";
    // The array holds the whole euro sign, but only two bytes are available. The count decides,
    // not what lies beyond it.
    QTest::newRow("UTF-8 cut short by the file") << Row::Utf8 << QByteArray("E282AC") << 2 << "not UTF-8";
    QTest::newRow("UTF-8 four-byte lead at the end") << Row::Utf8 << QByteArray("F09F9880") << 3 << "not UTF-8";
    // With no byte at all there is nothing to judge, so the dash is shown and not "not UTF-8".
    QTest::newRow("UTF-8 with no byte") << Row::Utf8 << QByteArray("41") << 0 << kDash;
    // A value that needs more bytes than are available shows the dash; the missing byte is never
    // taken as 0. The rows below repeat this for the other widths.
    QTest::newRow("64-bit with seven bytes") << Row::Signed64BE << QByteArray("0102030405060708") << 7 << kDash;
    QTest::newRow("double with seven bytes") << Row::Float64LE << QByteArray("0102030405060708") << 7 << kDash;
    QTest::newRow("8-bit with no byte") << Row::Unsigned8 << QByteArray("41") << 0 << kDash;
    QTest::newRow("binary with no byte") << Row::Binary << QByteArray("41") << 0 << kDash;
    QTest::newRow("16-bit with one byte") << Row::Signed16BE << QByteArray("4142") << 1 << kDash;
    QTest::newRow("32-bit with three bytes") << Row::Unsigned32LE << QByteArray("41424344") << 3 << kDash;
    QTest::newRow("float with three bytes") << Row::Float32BE << QByteArray("41424344") << 3 << kDash;
}

void TestValueRules::rowText()
{
    QFETCH(Row, row);
    QFETCH(QByteArray, bytes);
    QFETCH(int, available);
    QFETCH(QString, text);
    // The qualified name reaches the rule itself, which this slot of the same name would otherwise
    // hide.
    QCOMPARE(QString::fromStdString(korvan::inspector::rowText(row, bytesFrom(bytes), static_cast<std::size_t>(available))),
             text);
}

// The result is the smallest of three limits: eight bytes, the bytes left before the end of the
// file, and the bytes left up to the last usable offset 7FFFFFFE.
void TestValueRules::bytesAvailable_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("available");

    // A size beyond the 32-bit signed range, so that near 7FFFFFFF the last usable offset sets the
    // limit and not the end of the file.
    const qint64 big = 0x80000010;
    QTest::newRow("empty file") << qint64(0) << qint64(0) << 0;
    QTest::newRow("inside") << qint64(0) << qint64(10) << 8;
    // 9 - 1 = 8 bytes are left, which just meets the cap; the next row has 10 - 3 = 7 and falls
    // below it.
    QTest::newRow("eight of nine") << qint64(1) << qint64(9) << 8;
    QTest::newRow("seven before the end") << qint64(3) << qint64(10) << 7;
    // 7FFFFFF7 + 7 = 7FFFFFFE, so eight bytes just fit. One offset further, only seven do.
    QTest::newRow("7FFFFFF7: eight bytes") << qint64(0x7FFFFFF7) << qint64(0x80000010) << 8;
    QTest::newRow("7FFFFFF8: seven") << qint64(0x7FFFFFF8) << qint64(0x80000010) << 7;
    QTest::newRow("two before the end") << qint64(8) << qint64(10) << 2;
    QTest::newRow("the last byte") << qint64(9) << qint64(10) << 1;
    // An offset equal to the size is already outside the file. This and the row below must give 0,
    // not a negative difference turned into a huge unsigned count.
    QTest::newRow("at the end") << qint64(10) << qint64(10) << 0;
    QTest::newRow("past the end") << qint64(1000) << qint64(10) << 0;
    QTest::newRow("below 0") << qint64(-1) << qint64(10) << 0;
    // Subtracting the lowest 32-bit value in 32 bits would overflow, so an offset below 0 has to
    // be handled without that.
    QTest::newRow("lowest offset") << qint64(INT32_MIN) << big << 0;
    QTest::newRow("7FFFFFFB: four bytes") << qint64(0x7FFFFFFB) << big << 4;
    // 7FFFFFFC, 7FFFFFFD and 7FFFFFFE remain, which makes three. The file does have a byte at
    // 7FFFFFFF, but it is not counted.
    QTest::newRow("7FFFFFFC: 7FFFFFFF has no record") << qint64(0x7FFFFFFC) << big << 3;
    QTest::newRow("7FFFFFFD") << qint64(0x7FFFFFFD) << big << 2;
    QTest::newRow("7FFFFFFE") << qint64(0x7FFFFFFE) << big << 1;
    QTest::newRow("7FFFFFFF") << qint64(0x7FFFFFFF) << big << 0;
    // Both limits meet here: the last byte of the file is also the last usable offset.
    QTest::newRow("7FFFFFFE in a file ending there") << qint64(0x7FFFFFFE) << qint64(0x7FFFFFFF) << 1;
}

void TestValueRules::bytesAvailable()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, fileSize);
    QFETCH(int, available);
    // The column is wider than the parameter so the data can be written as plain hex; each offset
    // listed fits in 32 bits.
    QCOMPARE(korvan::inspector::bytesAvailable(static_cast<std::int32_t>(offset), fileSize),
             static_cast<std::size_t>(available));
}

// Each row fills either the bytes or the refusal and leaves the other empty.
void TestValueRules::parseEntry_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("bytes"); // empty: refused
    QTest::addColumn<QString>("refusal");

    // Accepted: the bytes in file order.
    QTest::newRow("1000 in 16-bit LE") << Row::Unsigned16LE << "1000" << qint64(0) << "E8 03" << "";
    // 1000 is 0x03E8, so the high byte 03 comes first here and last in the row before.
    QTest::newRow("1000 in 16-bit BE") << Row::Unsigned16BE << "1000" << qint64(0) << "03 E8" << "";
    QTest::newRow("255 in 8-bit") << Row::Unsigned8 << "255" << qint64(0) << "FF" << "";
    QTest::newRow("0xff in 8-bit") << Row::Unsigned8 << "0xff" << qint64(0) << "FF" << "";
    // The prefix is taken in either case, as are the digits after it.
    QTest::newRow("0X1F in 8-bit") << Row::Unsigned8 << "0X1F" << qint64(0) << "1F" << "";
    // Blanks and tabs are dropped at both ends only; a blank between digits is refused further
    // down.
    QTest::newRow("blanks around") << Row::Unsigned8 << " \t42 " << qint64(0) << "2A" << "";
    // An unsigned row refuses negative values, not the minus sign: -0 is 0.
    QTest::newRow("-0 in unsigned") << Row::Unsigned8 << "-0" << qint64(0) << "00" << "";
    // Size is judged by the value, so any number of leading zeros is allowed.
    QTest::newRow("leading zeros") << Row::Unsigned8 << "000000000000000000007" << qint64(0) << "07" << "";
    QTest::newRow("-128 in 8-bit signed") << Row::Signed8 << "-128" << qint64(0) << "80" << "";
    QTest::newRow("+127 in 8-bit signed") << Row::Signed8 << "+127" << qint64(0) << "7F" << "";
    // Both bytes are FF, so this row cannot show the byte order; -2 two rows below can, with FF
    // FE.
    QTest::newRow("-1 in 16-bit signed LE") << Row::Signed16LE << "-1" << qint64(0) << "FF FF" << "";
    // The sign comes before the prefix and applies to the whole number. A magnitude of 0x8000 is
    // allowed only with the minus, as the positive limit is 0x7FFF.
    QTest::newRow("-0x8000 in 16-bit signed BE") << Row::Signed16BE << "-0x8000" << qint64(0) << "80 00" << "";
    QTest::newRow("-2 in 16-bit signed BE") << Row::Signed16BE << "-2" << qint64(0) << "FF FE" << "";
    QTest::newRow("0x12345678 in 32-bit BE") << Row::Unsigned32BE << "0x12345678" << qint64(0) << "12 34 56 78" << "";
    QTest::newRow("0x12345678 in 32-bit LE") << Row::Unsigned32LE << "0x12345678" << qint64(0) << "78 56 34 12" << "";
    QTest::newRow("highest 32-bit unsigned") << Row::Unsigned32LE << "4294967295" << qint64(0) << "FF FF FF FF" << "";
    QTest::newRow("lowest 32-bit signed") << Row::Signed32LE << "-2147483648" << qint64(0) << "00 00 00 80" << "";
    QTest::newRow("highest 32-bit signed BE") << Row::Signed32BE << "2147483647" << qint64(0) << "7F FF FF FF" << "";
    QTest::newRow("float 1 LE") << Row::Float32LE << "1" << qint64(0) << "00 00 80 3F" << "";
    QTest::newRow("float -2.5 BE") << Row::Float32BE << "-2.5" << qint64(0) << "C0 20 00 00" << "";
    // 1e10 gives the bytes that rowText shows as 1e+10, so the shown text can be typed back.
    QTest::newRow("float +1e10 LE") << Row::Float32LE << "+1e10" << qint64(0) << "F9 02 15 50" << "";
    QTest::newRow("float inf LE") << Row::Float32LE << "inf" << qint64(0) << "00 00 80 7F" << "";
    QTest::newRow("float -inf BE") << Row::Float32BE << "-inf" << qint64(0) << "FF 80 00 00" << "";
    // The last byte is at offset + width - 1: 7FFFFFFD + 1 = 7FFFFFFE, which is still allowed.
    QTest::newRow("16-bit at 7FFFFFFD: last byte 7FFFFFFE")
        << Row::Unsigned16LE << "1" << qint64(0x7FFFFFFD) << "01 00" << "";
    QTest::newRow("8-bit at 7FFFFFFE") << Row::Unsigned8 << "1" << qint64(0x7FFFFFFE) << "01" << "";
    // 7FFFFFFB + 3 = 7FFFFFFE, the highest start for a four-byte value.
    QTest::newRow("32-bit at 7FFFFFFB") << Row::Unsigned32LE << "1" << qint64(0x7FFFFFFB) << "01 00 00 00" << "";

    QTest::newRow("octal 377") << Row::Octal8 << "377" << qint64(0) << "FF" << "";
    // The octal row has no prefix; x is not an octal digit, so the text is refused as a whole.
    QTest::newRow("octal 0x10 is no octal") << Row::Octal8 << "0x10" << qint64(0) << "" << "not a number";
    // A hex row reads bare digits in base 16, unlike the integer rows, where 10 is ten. The 0x is
    // optional, as the next row shows.
    QTest::newRow("hex 10 is 16") << Row::Hex8 << "10" << qint64(0) << "10" << "";
    QTest::newRow("hex 0xff") << Row::Hex8 << "0xff" << qint64(0) << "FF" << "";
    // An odd number of digits is fine because the text is read as a number, 0x03E8, and not as
    // byte pairs.
    QTest::newRow("hex 3E8 in 16-bit LE") << Row::Hex16LE << "3E8" << qint64(0) << "E8 03" << "";
    QTest::newRow("hex 12345678 in 32-bit BE") << Row::Hex32BE << "12345678" << qint64(0) << "12 34 56 78" << "";
    // The highest value must pass, while one more, further down, is refused; the overflow check
    // has to be exact at this edge.
    QTest::newRow("UINT64_MAX in 64-bit LE") << Row::Unsigned64LE << "18446744073709551615" << qint64(0)
                                             << "FF FF FF FF FF FF FF FF" << "";
    // Each byte differs, so the result shows the place of every one; the next row expects the
    // exact reverse.
    QTest::newRow("0x0102030405060708 in 64-bit BE") << Row::Unsigned64BE << "0x0102030405060708" << qint64(0)
                                                     << "01 02 03 04 05 06 07 08" << "";
    QTest::newRow("0x0102030405060708 in 64-bit LE") << Row::Unsigned64LE << "0x0102030405060708" << qint64(0)
                                                     << "08 07 06 05 04 03 02 01" << "";
    // The magnitude is 2 to the power 63, one more than a positive signed value can hold, so it
    // cannot be read as positive first and then negated in a signed type.
    QTest::newRow("INT64_MIN in 64-bit signed BE") << Row::Signed64BE << "-9223372036854775808" << qint64(0)
                                                   << "80 00 00 00 00 00 00 00" << "";
    QTest::newRow("INT64_MAX in 64-bit signed LE") << Row::Signed64LE << "9223372036854775807" << qint64(0)
                                                   << "FF FF FF FF FF FF FF 7F" << "";
    QTest::newRow("-1 in 64-bit signed LE") << Row::Signed64LE << "-1" << qint64(0) << "FF FF FF FF FF FF FF FF"
                                            << "";
    QTest::newRow("-0x8000000000000000 in 64-bit signed BE") << Row::Signed64BE << "-0x8000000000000000" << qint64(0)
                                                             << "80 00 00 00 00 00 00 00" << "";
    QTest::newRow("double 1 LE") << Row::Float64LE << "1" << qint64(0) << "00 00 00 00 00 00 F0 3F" << "";
    // The exact fraction repeats 9 without end, so the last hex digit is rounded up to A.
    QTest::newRow("double 0.1 BE") << Row::Float64BE << "0.1" << qint64(0) << "3F B9 99 99 99 99 99 9A" << "";
    // The floating rows keep the sign of zero in the top bit, whereas an integer row turns -0 into
    // plain 0.
    QTest::newRow("double -0 BE") << Row::Float64BE << "-0" << qint64(0) << "80 00 00 00 00 00 00 00" << "";
    // A denormal result is accepted. Some number readers report a range error for these, so that
    // alone must not count as a refusal.
    QTest::newRow("double smallest denormal BE") << Row::Float64BE << "5e-324" << qint64(0)
                                                 << "00 00 00 00 00 00 00 01" << "";
    QTest::newRow("double largest denormal BE") << Row::Float64BE << "2.225073858507201e-308" << qint64(0)
                                                << "00 0F FF FF FF FF FF FF" << "";
    QTest::newRow("double inf BE") << Row::Float64BE << "inf" << qint64(0) << "7F F0 00 00 00 00 00 00" << "";
    QTest::newRow("double -inf LE") << Row::Float64LE << "-inf" << qint64(0) << "00 00 00 00 00 00 F0 FF" << "";
    // NaN has many bit patterns; the typed word stands for this one, with the sign clear and the
    // quiet bit set.
    QTest::newRow("double nan BE") << Row::Float64BE << "nan" << qint64(0) << "7F F8 00 00 00 00 00 00" << "";
    // The range follows the row's own type: the 32-bit float row refuses this same text below.
    QTest::newRow("double 1e39 fits") << Row::Float64BE << "1e39" << qint64(0) << "48 07 82 87 F4 9C 4A 1D" << "";
    // 7FFFFFF7 + 7 = 7FFFFFFE, the highest start for an eight-byte value.
    QTest::newRow("64-bit at 7FFFFFF7: last byte 7FFFFFFE") << Row::Unsigned64LE << "1" << qint64(0x7FFFFFF7)
                                                           << "01 00 00 00 00 00 00 00" << "";

    // Refused, with the reason shown beside the row.
    QTest::newRow("2^64 in 64-bit") << Row::Unsigned64BE << "18446744073709551616" << qint64(0) << ""
                                    << "does not fit 64-bit unsigned";
    // The same value as 2^64 above, reached through the hex digits, so the overflow check has to
    // work for both bases.
    QTest::newRow("0x1 and 16 zeros in 64-bit") << Row::Unsigned64LE << "0x10000000000000000" << qint64(0) << ""
                                                << "does not fit 64-bit unsigned";
    // Far too long for 64 bits. Reading must notice the overflow on the way, or the wrapped
    // remainder could look like a valid value.
    QTest::newRow("forty digits in 64-bit") << Row::Unsigned64LE << "9999999999999999999999999999999999999999"
                                            << qint64(0) << "" << "does not fit 64-bit unsigned";
    // One past the highest signed value. It fits an unsigned 64-bit number, so the sign of the row
    // has to be considered as well as the width.
    QTest::newRow("INT64_MAX + 1 in 64-bit signed") << Row::Signed64LE << "9223372036854775808" << qint64(0) << ""
                                                    << "does not fit 64-bit signed";
    QTest::newRow("INT64_MIN - 1 in 64-bit signed") << Row::Signed64BE << "-9223372036854775809" << qint64(0) << ""
                                                    << "does not fit 64-bit signed";
    // A negative number has its own reason, so the user learns that the sign is the trouble and
    // not the size.
    QTest::newRow("-1 in 64-bit unsigned") << Row::Unsigned64BE << "-1" << qint64(0) << ""
                                           << "negative in an unsigned row";
    // Hex rows count as unsigned for this rule, even though their names do not say so.
    QTest::newRow("-1 in hex") << Row::Hex16LE << "-1" << qint64(0) << "" << "negative in an unsigned row";
    // Typed without the prefix, 100 is read in base 16 as 256, one more than a byte holds. Octal
    // 400 in the next row is the same value.
    QTest::newRow("0x100 in 8-bit hex") << Row::Hex8 << "100" << qint64(0) << "" << "does not fit 8-bit hex";
    QTest::newRow("octal 400") << Row::Octal8 << "400" << qint64(0) << "" << "does not fit 8-bit octal";
    // Not an octal digit, so the text is malformed and not merely too large.
    QTest::newRow("octal 8") << Row::Octal8 << "8" << qint64(0) << "" << "not a number";
    QTest::newRow("hex G") << Row::Hex32LE << "G" << qint64(0) << "" << "not a number";
    QTest::newRow("a fraction in a 64-bit row") << Row::Signed64LE << "1.5" << qint64(0) << "" << "not a number";
    QTest::newRow("double 1e309") << Row::Float64LE << "1e309" << qint64(0) << "" << "does not fit 64-bit float";
    // Lies far below the smallest denormal and would become 0. Such a loss is refused, whereas a
    // typed 0 is a different matter.
    QTest::newRow("double 1e-400") << Row::Float64LE << "1e-400" << qint64(0) << "" << "does not fit 64-bit float";
    // The point is the only decimal mark, so the same text means the same bytes on every machine.
    QTest::newRow("double 1,5 whatever the locale") << Row::Float64BE << "1,5" << qint64(0) << "" << "not a number";
    QTest::newRow("double text") << Row::Float64BE << "pi" << qint64(0) << "" << "not a number";
    QTest::newRow("double nothing") << Row::Float64BE << "" << qint64(0) << "" << "not a number";
    // 7FFFFFF8 + 7 = 7FFFFFFF, one past the last usable offset, although the value itself is fine.
    QTest::newRow("64-bit at 7FFFFFF8 needs 7FFFFFFF") << Row::Signed64BE << "1" << qint64(0x7FFFFFF8) << ""
                                                        << "past the last offset 7FFFFFFE";
    // 7FFFFFFA + 7 = 80000001 does not fit a signed 32-bit number, so the end must not be worked
    // out in 32 bits, where it could pass for a low offset.
    QTest::newRow("double at 7FFFFFFA") << Row::Float64LE << "1" << qint64(0x7FFFFFFA) << ""
                                        << "past the last offset 7FFFFFFE";
    // Refused for the row itself, although "41" would be a valid number elsewhere.
    QTest::newRow("the UTF-8 row takes nothing") << Row::Utf8 << "41" << qint64(0) << "" << "read only";
    QTest::newRow("the binary row takes nothing") << Row::Binary << "1" << qint64(0) << "" << "read only";
    QTest::newRow("the character row takes nothing") << Row::Character << "65" << qint64(0) << "" << "read only";
    QTest::newRow("300 in 8-bit") << Row::Unsigned8 << "300" << qint64(0) << "" << "does not fit 8-bit unsigned";
    QTest::newRow("256 in 8-bit") << Row::Unsigned8 << "256" << qint64(0) << "" << "does not fit 8-bit unsigned";
    QTest::newRow("0x100 in 8-bit") << Row::Unsigned8 << "0x100" << qint64(0) << "" << "does not fit 8-bit unsigned";
    QTest::newRow("128 in 8-bit signed") << Row::Signed8 << "128" << qint64(0) << "" << "does not fit 8-bit signed";
    QTest::newRow("-129 in 8-bit signed") << Row::Signed8 << "-129" << qint64(0) << "" << "does not fit 8-bit signed";
    // 0xFFFF is taken as 65535, above the limit of 32767, and not as the bit pattern of -1.
    QTest::newRow("0xFFFF in 16-bit signed") << Row::Signed16LE << "0xFFFF" << qint64(0) << ""
                                              << "does not fit 16-bit signed";
    QTest::newRow("65536 in 16-bit") << Row::Unsigned16BE << "65536" << qint64(0) << "" << "does not fit 16-bit unsigned";
    QTest::newRow("2^32 in 32-bit") << Row::Unsigned32LE << "4294967296" << qint64(0) << ""
                                     << "does not fit 32-bit unsigned";
    QTest::newRow("2^31 in 32-bit signed") << Row::Signed32BE << "2147483648" << qint64(0) << ""
                                            << "does not fit 32-bit signed";
    // Exceeds even 64 bits, so it must be caught while reading and not by a later comparison with
    // the 32-bit limit.
    QTest::newRow("twenty digits") << Row::Unsigned32LE << "99999999999999999999" << qint64(0) << ""
                                    << "does not fit 32-bit unsigned";
    QTest::newRow("-1 in 8-bit unsigned") << Row::Unsigned8 << "-1" << qint64(0) << "" << "negative in an unsigned row";
    QTest::newRow("-0x10 in 32-bit unsigned") << Row::Unsigned32BE << "-0x10" << qint64(0) << ""
                                               << "negative in an unsigned row";
    QTest::newRow("text") << Row::Unsigned16LE << "abc" << qint64(0) << "" << "not a number";
    QTest::newRow("nothing") << Row::Unsigned16LE << "" << qint64(0) << "" << "not a number";
    QTest::newRow("blanks only") << Row::Signed8 << "   " << qint64(0) << "" << "not a number";
    // The whole text has to be used; a valid beginning is not enough.
    QTest::newRow("digits then text") << Row::Unsigned8 << "12abc" << qint64(0) << "" << "not a number";
    QTest::newRow("blank inside") << Row::Unsigned8 << "1 2" << qint64(0) << "" << "not a number";
    // The prefix needs at least one digit after it.
    QTest::newRow("0x alone") << Row::Unsigned8 << "0x" << qint64(0) << "" << "not a number";
    QTest::newRow("0xG") << Row::Unsigned8 << "0xG" << qint64(0) << "" << "not a number";
    QTest::newRow("a sign alone") << Row::Signed8 << "-" << qint64(0) << "" << "not a number";
    QTest::newRow("two signs") << Row::Signed8 << "--1" << qint64(0) << "" << "not a number";
    QTest::newRow("a fraction in an integer row") << Row::Unsigned8 << "1.5" << qint64(0) << "" << "not a number";
    // An integer row reads base 10 unless the prefix is there, so letters alone are no number.
    QTest::newRow("hex digits without 0x") << Row::Unsigned8 << "FF" << qint64(0) << "" << "not a number";
    // The highest 32-bit float is about 3.4e38. This is refused instead of being stored as
    // infinity.
    QTest::newRow("float 1e39") << Row::Float32LE << "1e39" << qint64(0) << "" << "does not fit 32-bit float";
    // The C number readers accept hex floats, but the float rows do not.
    QTest::newRow("float 0x10") << Row::Float32LE << "0x10" << qint64(0) << "" << "not a number";
    QTest::newRow("float text") << Row::Float32BE << "one" << qint64(0) << "" << "not a number";
    // Only one sign may be given. A reader that drops the plus and hands on the rest would let -1
    // through.
    QTest::newRow("float +-1") << Row::Float32BE << "+-1" << qint64(0) << "" << "not a number";
    QTest::newRow("float 1,5") << Row::Float32BE << "1,5" << qint64(0) << "" << "not a number";
    QTest::newRow("float nothing") << Row::Float32LE << "" << qint64(0) << "" << "not a number";
    QTest::newRow("16-bit at 7FFFFFFE needs 7FFFFFFF") << Row::Unsigned16LE << "1" << qint64(0x7FFFFFFE) << ""
                                                        << "past the last offset 7FFFFFFE";
    QTest::newRow("8-bit at 7FFFFFFF") << Row::Unsigned8 << "1" << qint64(0x7FFFFFFF) << ""
                                        << "past the last offset 7FFFFFFE";
    // 7FFFFFFC + 3 = 7FFFFFFF, so only the last of the four bytes is out of range, and that is
    // enough to refuse.
    QTest::newRow("32-bit at 7FFFFFFC") << Row::Signed32BE << "1" << qint64(0x7FFFFFFC) << ""
                                         << "past the last offset 7FFFFFFE";
    QTest::newRow("float at 7FFFFFFD") << Row::Float32LE << "1" << qint64(0x7FFFFFFD) << ""
                                        << "past the last offset 7FFFFFFE";
    // Both rules are broken here, and only the offset is reported, so it has to be checked before
    // the size of the number.
    QTest::newRow("the offset outweighs a bad number") << Row::Unsigned8 << "300" << qint64(0x7FFFFFFF) << ""
                                                        << "past the last offset 7FFFFFFE";
    // A negative offset has its own reason, distinct from the one for the upper end.
    QTest::newRow("below offset 0") << Row::Unsigned8 << "1" << qint64(-1) << "" << "before offset 0";
}

void TestValueRules::parseEntry()
{
    QFETCH(Row, row);
    QFETCH(QString, text);
    QFETCH(qint64, offset);
    QFETCH(QString, bytes);
    QFETCH(QString, refusal);
    const Entry entry = korvan::inspector::parseEntry(row, text.toStdString(), static_cast<std::int32_t>(offset));
    // An accepted entry has an empty refusal. It is compared first, so a wrong outcome is reported
    // with its reason and not as a mere difference in bytes.
    QCOMPARE(QString::fromStdString(entry.sRefusal), refusal);
    QCOMPARE(hexOf(entry.bytes, entry.count), bytes);
    // A refused entry has a count of 0, already proved by the empty hex text above, so the width
    // is only compared for accepted ones.
    if (!bytes.isEmpty())
        QCOMPARE(entry.count, widthOf(row));
}

void TestValueRules::integerValue_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasValue");
    // The values below carry LL because QTest wants the type of each datum to match its column,
    // and qint64 is long long.
    QTest::addColumn<qint64>("value");
    QTest::newRow("u8") << Row::Unsigned8 << QByteArray("ff") << true << 255LL;
    QTest::newRow("s8") << Row::Signed8 << QByteArray("ff") << true << -1LL;
    QTest::newRow("u16 le") << Row::Unsigned16LE << QByteArray("2c01") << true << 300LL;
    QTest::newRow("u16 be") << Row::Unsigned16BE << QByteArray("012c") << true << 300LL;
    QTest::newRow("s16 be") << Row::Signed16BE << QByteArray("8000") << true << -32768LL;
    // The highest unsigned 32-bit value still fits the signed 64-bit result, so it stays positive.
    QTest::newRow("u32 le") << Row::Unsigned32LE << QByteArray("ffffffff") << true << 4294967295LL;
    QTest::newRow("s32 le") << Row::Signed32LE << QByteArray("feffffff") << true << -2LL;
    QTest::newRow("s32 be") << Row::Signed32BE << QByteArray("7fffffff") << true << 2147483647LL;
    // The 0 in this and the following rows is only a filler; the test does not look at it.
    QTest::newRow("binary has none") << Row::Binary << QByteArray("01") << false << 0LL;
    QTest::newRow("character has none") << Row::Character << QByteArray("41") << false << 0LL;
    QTest::newRow("float has none") << Row::Float32LE << QByteArray("0000803f") << false << 0LL;
    // Left out although the bytes spell 1: a 64-bit unsigned value could exceed the signed 64-bit
    // result.
    QTest::newRow("64-bit has none") << Row::Unsigned64LE << QByteArray("0100000000000000") << false << 0LL;
    // The same bytes give 300 in the 16-bit unsigned row, so it is the kind of row that decides,
    // not the bytes.
    QTest::newRow("hex view has none") << Row::Hex16LE << QByteArray("2c01") << false << 0LL;
}

void TestValueRules::integerValue()
{
    QFETCH(Row, row);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasValue);
    QFETCH(qint64, value);
    // This rule takes no count of available bytes, so it cannot tell a zero-filled byte from a
    // real one; a caller has to know that the row's bytes are there.
    const std::optional<std::int64_t> read = korvan::inspector::integerValue(row, bytesFrom(bytes));
    QCOMPARE(read.has_value(), hasValue);
    // Reading an empty optional would be undefined. The conversion to qint64 gives QCOMPARE two
    // operands of one type, since std::int64_t may be long while qint64 is long long.
    if (hasValue)
        QCOMPARE(qint64{*read}, value);
}

// Makes a main() without an application object, so the tests need no display or event loop. The
// moc file is included because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_APPLESS_MAIN(TestValueRules)
#include "tst_valuerules.moc"
