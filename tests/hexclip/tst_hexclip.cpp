// The page as hex text, and a pasted text read as bytes, with the reasons a
// paste writes nothing.
#include <QtTest>

#include "hexclip/hexclip.h"

#include <set>

using namespace korvan::hexclip;

using Bytes = std::vector<std::uint8_t>;
using Rows = std::vector<ShownRow>;
// addColumn and QFETCH carry each table value through QVariant, which needs its type declared as a
// metatype. The declarations stand at global scope, ahead of the first table that uses them.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(Hold)

namespace {

// Gives count bytes rising by one from first. The cast keeps the low eight bits, so a run that
// passes 0xFF goes on at 0x00.
Bytes counting(std::size_t count, std::uint8_t first = 0)
{
    Bytes bytes;
    for (std::size_t n = 0; n < count; ++n)
        bytes.push_back(static_cast<std::uint8_t>(first + n));
    return bytes;
}

}

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row.
class TestHexClip : public QObject
{
    Q_OBJECT

private slots:
    void pageText_data();
    void pageText();
    void parse_data();
    void parse();
    void copiedPageReadsBack();
    void plan_data();
    void plan();
    void everyRefusalIsSaid();
};

void TestHexClip::pageText_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("text");

    QTest::newRow("a whole row") << Rows{{"0000", counting(16, 0x41)}}
                                 << "0000  41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50\n";
    // Row 0020 ends after its second byte with no padding or trailing blank, and the two rows
    // without bytes give no line, not even their label.
    QTest::newRow("the end of the file inside a row")
        << Rows{{"0010", counting(16)}, {"0020", {0xFF, 0x0A}}, {"0030", {}}, {"0040", {}}}
        << "0010  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n0020  FF 0A\n";
    QTest::newRow("a page past the end gives nothing") << Rows{{"0100", {}}, {"0110", {}}} << "";
    // The label is copied at its own length, here eight digits, so the text has no fixed label
    // width.
    QTest::newRow("long labels as the page writes them") << Rows{{"7FFFFFF0", {0x00}}} << "7FFFFFF0  00\n";
}

void TestHexClip::pageText()
{
    QFETCH(Rows, rows);
    QFETCH(QString, text);

    // The full name is needed: inside the class, plain pageText means the test slot, which hides
    // the function under test.
    QCOMPARE(QString::fromStdString(korvan::hexclip::pageText(rows)), text);
}

void TestHexClip::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("bytes parted by blanks") << QByteArray("41 42 43") << Bytes{0x41, 0x42, 0x43} << Refusal::None;
    QTest::newRow("a run of bytes") << QByteArray("414243") << Bytes{0x41, 0x42, 0x43} << Refusal::None;
    QTest::newRow("lower case") << QByteArray("ab cD") << Bytes{0xAB, 0xCD} << Refusal::None;
    QTest::newRow("0x prefixes and commas") << QByteArray("0x41, 0X42,0x43") << Bytes{0x41, 0x42, 0x43} << Refusal::None;
    QTest::newRow("line breaks, tabs and CRLF") << QByteArray("\t41\r\n42\n\n43\n") << Bytes{0x41, 0x42, 0x43}
                                                << Refusal::None;
    QTest::newRow("a 0x run of bytes") << QByteArray("0x4142") << Bytes{0x41, 0x42} << Refusal::None;
    // Were the labels read as bytes, this would give 00 10 41 42 00 20 FF instead of 41 42 FF.
    QTest::newRow("a copied row gives its bytes, not its label")
        << QByteArray("0010  41 42\n0020  FF\n") << Bytes{0x41, 0x42, 0xFF} << Refusal::None;
    // Four digits and two blanks also open a copied row, so that shape alone must not make a
    // label: here 4142 stays as two bytes.
    QTest::newRow("runs parted by two blanks are bytes") << QByteArray("4142  4344") << Bytes{0x41, 0x42, 0x43, 0x44}
                                                         << Refusal::None;
    QTest::newRow("a short label is a byte") << QByteArray("00  41") << Bytes{0x00, 0x41} << Refusal::None;
    QTest::newRow("an odd digit") << QByteArray("41 4") << Bytes{} << Refusal::NotHex;
    QTest::newRow("an odd run") << QByteArray("414") << Bytes{} << Refusal::NotHex;
    QTest::newRow("0x with one digit") << QByteArray("0x1") << Bytes{} << Refusal::NotHex;
    QTest::newRow("0x alone") << QByteArray("0x") << Bytes{} << Refusal::NotHex;
    QTest::newRow("a letter past F") << QByteArray("41 4G") << Bytes{} << Refusal::NotHex;
    QTest::newRow("a word") << QByteArray("hello") << Bytes{} << Refusal::NotHex;
    QTest::newRow("a semicolon") << QByteArray("41;42") << Bytes{} << Refusal::NotHex;
    // A 0x counts only at the start of a run. After the digits 41 the x is just a character that
    // is not hex.
    QTest::newRow("0x inside a run") << QByteArray("410x42") << Bytes{} << Refusal::NotHex;
    QTest::newRow("a character outside ASCII") << QByteArray("41 \xc3\xa9") << Bytes{} << Refusal::NotHex;
    // The literal is split because \042 would be read as one octal escape. The length 5 keeps the
    // NUL and the 42 after it; without it the array would end at 41 and parse as a good byte.
    QTest::newRow("a NUL") << QByteArray("41\0" "42", 5) << Bytes{} << Refusal::NotHex;
    QTest::newRow("nothing") << QByteArray("") << Bytes{} << Refusal::Empty;
    QTest::newRow("blanks and commas only") << QByteArray(" ,\n ") << Bytes{} << Refusal::Empty;
    // The limit is inclusive: 131072 digits make 65536 bytes, each 0xAA, and the next row adds one
    // byte to be refused.
    QTest::newRow("65536 bytes") << QByteArray(65536 * 2, 'a') << Bytes(65536, 0xAA) << Refusal::None;
    QTest::newRow("65537 bytes") << QByteArray(65537 * 2, 'a') << Bytes{} << Refusal::TooMany;
    // Blanks between the bytes change nothing, as the limit counts bytes and not characters.
    QTest::newRow("65537 bytes in runs") << QByteArray("aa ").repeated(65537) << Bytes{} << Refusal::TooMany;
}

void TestHexClip::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(Bytes, bytes);
    QFETCH(Refusal, refusal);

    // The view takes its length from the array, so a NUL inside the text reaches the parser.
    const Parsed parsed = parseHexBytes(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    // The refusal is compared first, since a failed QCOMPARE leaves the slot and the reason says
    // more than a difference in bytes.
    QCOMPARE(parsed.refusal, refusal);
    QCOMPARE(parsed.bytes, bytes);
}

// What Ctrl+Shift+C copies, Ctrl+Shift+V writes back: the bytes, never the labels.
void TestHexClip::copiedPageReadsBack()
{
    // 35 bytes, 0x80 to 0xA2, over two full rows, a short one and an empty one.
    const Rows rows{{"0000", counting(16, 0x80)}, {"0010", counting(16, 0x90)}, {"0020", counting(3, 0xA0)}, {"0030", {}}};
    Bytes all = counting(16, 0x80);
    // Kept in a variable because begin and end must come from the same vector; two calls to
    // counting would give two.
    const Bytes second = counting(16, 0x90);
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), {0xA0, 0xA1, 0xA2});

    const Parsed parsed = parseHexBytes(korvan::hexclip::pageText(rows));
    QCOMPARE(parsed.refusal, Refusal::None);
    QCOMPARE(parsed.bytes, all);
}

void TestHexClip::plan_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("selected"); // -1: past the 32-bit edge
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("at the selected offset") << QByteArray("41 42") << qint64(0x25) << Hold::ReadWrite << qint64(0x25)
                                            << Bytes{0x41, 0x42} << Refusal::None;
    // The two bytes land on 7FFFFFFD and 7FFFFFFE, the last offset a paste may fill.
    QTest::newRow("up to 7FFFFFFE") << QByteArray("41 42") << qint64(0x7FFFFFFD) << Hold::ReadWrite
                                    << qint64(0x7FFFFFFD) << Bytes{0x41, 0x42} << Refusal::None;
    QTest::newRow("one byte on to 7FFFFFFF") << QByteArray("41 42 43") << qint64(0x7FFFFFFD) << Hold::ReadWrite
                                             << qint64(0) << Bytes{} << Refusal::PastLast;
    QTest::newRow("one byte at 7FFFFFFF") << QByteArray("41") << qint64(0x7FFFFFFF) << Hold::ReadWrite << qint64(0)
                                          << Bytes{} << Refusal::PastLast;
    // The count is just within the limit, so only the place refuses it: 7FFF0000 + FFFF is
    // 7FFFFFFF, one past the last.
    QTest::newRow("65536 bytes from 7FFF0000") << QByteArray(65536 * 2, '1') << qint64(0x7FFF0000) << Hold::ReadWrite
                                               << qint64(0) << Bytes{} << Refusal::PastLast;
    QTest::newRow("a cell past the 32-bit edge") << QByteArray("41") << qint64(-1) << Hold::ReadWrite << qint64(0)
                                                 << Bytes{} << Refusal::PastLast;
    QTest::newRow("read-only") << QByteArray("41") << qint64(0) << Hold::ReadOnly << qint64(0) << Bytes{}
                               << Refusal::ReadOnly;
    // The text is bad too, but the hold on the file decides the reason given.
    QTest::newRow("read-only, and no hex either") << QByteArray("zz") << qint64(0) << Hold::ReadOnly << qint64(0)
                                                  << Bytes{} << Refusal::ReadOnly;
    QTest::newRow("no file") << QByteArray("41") << qint64(0) << Hold::None << qint64(0) << Bytes{} << Refusal::NoFile;
    QTest::newRow("no hex") << QByteArray("4G") << qint64(0) << Hold::ReadWrite << qint64(0) << Bytes{}
                            << Refusal::NotHex;
    QTest::newRow("too many") << QByteArray(65537 * 2, '0') << qint64(0) << Hold::ReadWrite << qint64(0) << Bytes{}
                              << Refusal::TooMany;
}

void TestHexClip::plan()
{
    QFETCH(QByteArray, text);
    QFETCH(qint64, selected);
    QFETCH(Hold, hold);
    QFETCH(qint64, offset);
    QFETCH(Bytes, bytes);
    QFETCH(Refusal, refusal);

    // A table cell holds a plain number, so -1 stands for no offset. The other rows stop at
    // 7FFFFFFF, which still fits 32 bits.
    const std::optional<std::int32_t> selectedOffset =
        selected < 0 ? std::nullopt : std::optional<std::int32_t>(static_cast<std::int32_t>(selected));
    const Paste paste = planPaste(text.toStdString(), selectedOffset, hold);
    QCOMPARE(paste.refusal, refusal);
    // A refused paste must come back with offset 0 and no bytes. The conversion gives QCOMPARE the
    // same type on both sides.
    QCOMPARE(qint64(paste.offset), offset);
    QCOMPARE(paste.bytes, bytes);
}

void TestHexClip::everyRefusalIsSaid()
{
    QVERIFY(refusalText(Refusal::None).empty());
    std::set<std::string> said;
    // The list is written by hand: a new Refusal must be added here and the count below raised.
    for (const Refusal refusal : {Refusal::NoFile, Refusal::ReadOnly, Refusal::NotHex, Refusal::Empty, Refusal::TooMany,
                                  Refusal::PastLast, Refusal::NotWritten}) {
        const std::string text = refusalText(refusal);
        // Searching from position 0 finds the words only at the very start of the text.
        QVERIFY2(text.rfind("nothing pasted: ", 0) == 0, text.c_str());
        said.insert(text);
    }
    // The set drops equal texts, so seven entries mean that no two refusals read the same.
    QCOMPARE(said.size(), std::size_t(7));
}

// No application object is made; the tests call plain functions and need no event loop or window.
QTEST_APPLESS_MAIN(TestHexClip)
#include "tst_hexclip.moc"
