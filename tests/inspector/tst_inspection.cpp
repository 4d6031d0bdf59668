// The inspector's rules over a file in memory: the rows read at an offset
// inside, at the end of and past the end of the file and near the 32-bit
// edge; red for another program's change and not for this program's own
// writes; what a typed entry writes, and that a refused one writes nothing;
// which rows are shown again, the row the user is in left by readings, and an
// Enter without an edit writing nothing.
#include <QtTest>

#include "inspector/inspection.h"
#include "support/memorybytes.h"

using namespace korvan::inspector;
using testkit::MemoryBytes;

// addColumn and QFETCH carry test values through Qt's metatype system, so the enums used as
// columns are declared to it here. The macro has to stand outside every namespace, which is why
// the names are written in full.
Q_DECLARE_METATYPE(korvan::inspector::Row)
Q_DECLARE_METATYPE(korvan::inspector::Outcome)
Q_DECLARE_METATYPE(korvan::inspector::ValueColour)

namespace {

using FileBytes = std::vector<std::uint8_t>;
using Writes = std::vector<std::pair<std::int32_t, std::uint8_t>>;

// The text a row shows when the bytes its value needs cannot all be read, or when no offset is
// selected.
const QString kDash = QString::fromUtf8(kNoValue);

// E8 03 00 00 80 3F then 41: ten bytes.
FileBytes tenBytes()
{
    // The expected numbers below are worked out from these bytes, so changing one breaks many
    // rows. The last four, 41 FF 7F 42, give an ASCII letter, a byte that cannot begin UTF-8, and
    // negative values for the signed rows at offset 7.
    return {0xE8, 0x03, 0x00, 0x00, 0x80, 0x3F, 0x41, 0xFF, 0x7F, 0x42};
}

// The inspection over a file in memory, writing through it as the window does.
struct Inspected {
    // Declared before the inspection because members are initialised in declaration order and the
    // inspection's constructor is handed this file.
    MemoryBytes file;
    Inspection inspection;

    // The writer lambda captures this, so an Inspected must stay where it was built: a copied or
    // moved one would still write into the file of the first.
    explicit Inspected(const FileBytes &bytes)
        : file(bytes),
          inspection(file, [this](std::int32_t offset, const std::uint8_t *values, std::size_t count) {
              // The result travels back to the inspection, where a file that takes nothing turns
              // the entry into NotWritten.
              return file.WRITE_IO_BYTES(offset, values, count);
          })
    {
    }

    // The user types the text into the row and presses Enter.
    Outcome type(Row row, const std::string &text)
    {
        // The edit has to come before the Enter: without one, enter() returns Unedited and writes
        // nothing.
        inspection.userEdits(row, text);
        return inspection.enter(row);
    }

    QString text(Row row) const { return QString::fromStdString(inspection.row(row).text); }
    ValueColour colour(Row row) const { return inspection.row(row).colour; }
    QString note(Row row) const { return QString::fromStdString(inspection.row(row).sNote); }

    // Taking the changes also empties them, so a second call with nothing in between gives an
    // empty list. Tests call it once just to discard what came before the step they look at. The
    // result is copied to a QList so that QCOMPARE can set it against the lists built below.
    QList<Row> changes()
    {
        const std::vector<Row> taken = inspection.takeChanges();
        return QList<Row>(taken.begin(), taken.end());
    }

    // Found in the order of allRows(), the same order rowsReaching() uses. QCOMPARE on lists is
    // sensitive to order, so the two helpers have to keep walking the rows alike.
    QList<Row> rowsColoured(ValueColour colour) const
    {
        QList<Row> found;
        for (const Row row : allRows())
            if (inspection.row(row).colour == colour)
                found << row;
        return found;
    }
};

// Rows whose value takes the byte `byte` places after the selected offset.
QList<Row> rowsReaching(std::size_t byte)
{
    // The byte is counted from 0 and the comparison is strict: a 16-bit row, two bytes wide, is
    // found for byte 1 but not for byte 2. Byte 7 leaves just the rows of eight bytes or more.
    QList<Row> found;
    for (const Row row : allRows())
        if (widthOf(row) > byte)
            found << row;
    return found;
}

}

// Qt Test runs the private slots in the order declared. A slot with a _data partner runs once for
// every row the partner adds, and each run builds its own file and inspection, so no state passes
// from one row to the next. The slots have to stay private slots to be found, and Q_OBJECT in a
// .cpp needs the moc include at the end.
class TestInspection : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void titles();
    void anotherProgramsChangeTurnsRed_data();
    void anotherProgramsChangeTurnsRed();
    void aNewOffsetIsReadPlain();
    void ownTypedByteIsNoOtherProgramsChange();
    void enter_data();
    void enter();
    void enteredValueIsNotRedAtTheNextReading();
    void aWriteElsewhereMovingTheSelectionLeavesTheNewRows();
    void onlyChangedRowsAreShownAgain();
    void readingLeavesTheRowTheUserIsIn_data();
    void readingLeavesTheRowTheUserIsIn();
    void enterWithoutAnEditWritesNothing_data();
    void enterWithoutAnEditWritesNothing();
    void aNewOffsetDropsWhatTheUserTyped();
    void wideRowsKeepTheUsersRow();
    void rowsThatOnlyShowTakeNoEntry_data();
    void rowsThatOnlyShowTakeNoEntry();
};

void TestInspection::reading_data()
{
    // The column type has to match both the values streamed in and the QFETCH exactly, hence the
    // qint64(...) around each offset. The test narrows it to 32 bits when it selects.
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("text");

    QTest::newRow("inside: 16-bit LE") << qint64(0) << Row::Unsigned16LE << "1000";
    QTest::newRow("inside: 32-bit LE") << qint64(0) << Row::Unsigned32LE << "1000";
    // Bytes 00 00 80 3F read little-endian are 3F800000, which is 1.0. Read big-endian they are
    // 0000803F, a denormal of 32831 times 2^-149, about 4.6006e-41.
    QTest::newRow("inside: float LE at 2") << qint64(2) << Row::Float32LE << "1";
    QTest::newRow("inside: float BE at 2") << qint64(2) << Row::Float32BE << "4.6006e-41";
    QTest::newRow("inside: character at 6") << qint64(6) << Row::Character << "A";
    QTest::newRow("inside: UTF-8 at 6") << qint64(6) << Row::Utf8 << "\"A\" U+0041, 1 byte";
    QTest::newRow("inside: UTF-8 at 7, FF") << qint64(7) << Row::Utf8 << "not UTF-8";
    // Offset 2 is the last one with eight bytes left in a ten-byte file. Little-endian the value
    // is 427FFF413F800000; one offset further on, the same row shows the dash.
    QTest::newRow("eight before the end: 64-bit LE") << qint64(2) << Row::Unsigned64LE << "4791829184248807424";
    QTest::newRow("eight before the end: 64-bit signed BE") << qint64(2) << Row::Signed64BE << "141009178558274";
    QTest::newRow("eight before the end: double LE") << qint64(2) << Row::Float64LE << "2198823237632";
    QTest::newRow("seven before the end: 64-bit") << qint64(3) << Row::Unsigned64LE << kDash;
    QTest::newRow("seven before the end: double") << qint64(3) << Row::Float64BE << kDash;
    QTest::newRow("seven before the end: 32-bit hex") << qint64(3) << Row::Hex32BE << "00803F41";
    QTest::newRow("inside: 8-bit signed at 7") << qint64(7) << Row::Signed8 << "-1";
    // Bytes FF 7F big-endian are FF7F, and 65407 - 65536 = -129.
    QTest::newRow("inside: 16-bit signed BE at 7") << qint64(7) << Row::Signed16BE << "-129";
    QTest::newRow("four before the end: 32-bit") << qint64(6) << Row::Signed32LE << "1115684673";
    QTest::newRow("three before the end: 32-bit") << qint64(7) << Row::Unsigned32BE << kDash;
    QTest::newRow("three before the end: float") << qint64(7) << Row::Float32LE << kDash;
    QTest::newRow("two before the end: 16-bit") << qint64(8) << Row::Unsigned16BE << "32578";
    QTest::newRow("the last byte: 8-bit") << qint64(9) << Row::Unsigned8 << "66";
    QTest::newRow("the last byte: binary") << qint64(9) << Row::Binary << "01000010";
    QTest::newRow("the last byte: 16-bit") << qint64(9) << Row::Signed16LE << kDash;
    QTest::newRow("at the end: 8-bit") << qint64(10) << Row::Unsigned8 << kDash;
    QTest::newRow("at the end: character") << qint64(10) << Row::Character << kDash;
    // 4000 lies past the ten bytes but below the threshold in reading() that makes the file long,
    // so this row tests an offset past the end of a short file.
    QTest::newRow("past the end: binary") << qint64(4000) << Row::Binary << kDash;
    QTest::newRow("below 0: 8-bit") << qint64(-5) << Row::Unsigned8 << kDash;
    // The file reaches past the 32-bit edge: 7FFFFFFB.. hold 01 02 03 04 05.
    QTest::newRow("7FFFFFFB: 32-bit LE") << qint64(0x7FFFFFFB) << Row::Unsigned32LE << "67305985";
    // Bytes 02 03 give 0203 = 515 here, while the little-endian row at 7FFFFFFD takes 03 04 as
    // 0403 = 1027.
    QTest::newRow("7FFFFFFC: 16-bit BE") << qint64(0x7FFFFFFC) << Row::Unsigned16BE << "515";
    // The four bytes would be 7FFFFFFC to 7FFFFFFF. The last offset that counts is 7FFFFFFE, so
    // the row shows the dash although the file itself goes on beyond it.
    QTest::newRow("7FFFFFFC: 32-bit needs 7FFFFFFF") << qint64(0x7FFFFFFC) << Row::Unsigned32LE << kDash;
    QTest::newRow("7FFFFFFC: float needs 7FFFFFFF") << qint64(0x7FFFFFFC) << Row::Float32BE << kDash;
    QTest::newRow("7FFFFFFD: 16-bit LE") << qint64(0x7FFFFFFD) << Row::Unsigned16LE << "1027";
    QTest::newRow("7FFFFFFD: 32-bit") << qint64(0x7FFFFFFD) << Row::Signed32BE << kDash;
    QTest::newRow("7FFFFFFE: 8-bit") << qint64(0x7FFFFFFE) << Row::Unsigned8 << "4";
    QTest::newRow("7FFFFFFE: 16-bit needs 7FFFFFFF") << qint64(0x7FFFFFFE) << Row::Signed16LE << kDash;
    QTest::newRow("7FFFFFFF: 8-bit, no record") << qint64(0x7FFFFFFF) << Row::Unsigned8 << kDash;
    QTest::newRow("7FFFFFFF: character") << qint64(0x7FFFFFFF) << Row::Character << kDash;
    QTest::newRow("7FFFFFFB: 64-bit needs 7FFFFFFF and on") << qint64(0x7FFFFFFB) << Row::Unsigned64LE << kDash;
    // A control character is shown by its code point without the quoted letter that "A" has above.
    QTest::newRow("7FFFFFFE: UTF-8") << qint64(0x7FFFFFFE) << Row::Utf8 << "U+0004, 1 byte";
}

void TestInspection::reading()
{
    QFETCH(qint64, offset);
    QFETCH(Row, row);
    QFETCH(QString, text);
    Inspected inspected(tenBytes());
    // Offsets above FFFF stand for the rows near the 32-bit edge; the others keep the ten-byte
    // file.
    if (offset > 0xFFFF) {
        // The length goes beyond 7FFFFFFF on purpose. With a shorter file the dashes near the edge
        // could come from the end of the file and would prove nothing about the offset limit.
        inspected.file.otherProgramTruncates(0x80000010);
        // n stops at 3, so the last byte written is at 7FFFFFFE, and the sum stays within a signed
        // 32-bit value.
        for (std::int32_t n = 0; n < 4; ++n)
            inspected.file.otherProgramWrites(0x7FFFFFFB + n, static_cast<std::uint8_t>(n + 1));
    }
    inspected.inspection.select(static_cast<std::int32_t>(offset));
    QCOMPARE(inspected.text(row), text);
    // A first reading at an offset has nothing to be compared with, so its rows are plain.
    QCOMPARE(inspected.colour(row), ValueColour::Black);
    // Reading again finds the same: nothing turns red.
    inspected.inspection.readAgain();
    QCOMPARE(inspected.text(row), text);
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), QList<Row>());
}

void TestInspection::titles()
{
    QCOMPARE(QString::fromStdString(titleFor(std::nullopt)), QStringLiteral("Inspector"));
    // The offset is in hex, padded to at least four digits: 5 becomes 0005, while 7FFFFFFF keeps
    // its eight.
    QCOMPARE(QString::fromStdString(titleFor(5)), QStringLiteral("Inspector at 0005"));
    QCOMPARE(QString::fromStdString(titleFor(0x7FFFFFFF)), QStringLiteral("Inspector at 7FFFFFFF"));
    // Nothing has been selected yet, so every row has to show the dash although the file holds
    // bytes.
    Inspected inspected(tenBytes());
    for (const Row row : allRows())
        QCOMPARE(inspected.text(row), kDash);
}

void TestInspection::anotherProgramsChangeTurnsRed_data()
{
    QTest::addColumn<int>("changedByte"); // counted from the selected offset 2
    QTest::addColumn<QList<Row>>("red");

    // The written value 55 differs from each of the bytes at offsets 2 to 9, so every row of this
    // table that expects red makes a real change.
    QTest::newRow("the selected byte: every row") << 0 << rowsReaching(0);
    QTest::newRow("the second byte: 16- and 32-bit rows") << 1 << rowsReaching(1);
    QTest::newRow("the fourth byte: 32-bit rows") << 3 << rowsReaching(3);
    QTest::newRow("the fifth byte: 64-bit rows") << 4 << rowsReaching(4);
    QTest::newRow("the eighth byte: 64-bit rows") << 7 << rowsReaching(7);
    // Byte 8 from offset 2 is offset 10, just beyond what the widest row covers.
    QTest::newRow("the ninth byte: none") << 8 << QList<Row>();
}

void TestInspection::anotherProgramsChangeTurnsRed()
{
    QFETCH(int, changedByte);
    QFETCH(QList<Row>, red);
    Inspected inspected(tenBytes());
    // This first reading is what the next one is compared with. Were the other program to write
    // before it, there would be no difference to find.
    inspected.inspection.select(2);
    inspected.file.otherProgramWrites(2 + changedByte, 0x55);
    inspected.inspection.readAgain();
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), red);
    // Red stays while the offset does, as on the page, also when nothing changes again.
    inspected.inspection.readAgain();
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), red);
    // The file keeps the other program's writes apart from those made through WRITE_IO_BYTES; this
    // list holds the latter, and reading must add nothing to it.
    QVERIFY(inspected.file.writes().empty());
}

void TestInspection::aNewOffsetIsReadPlain()
{
    Inspected inspected(tenBytes());
    inspected.inspection.select(0);
    // E8 becomes 30, a change in the first byte, which is why the rows expected red are those of
    // rowsReaching(0).
    inspected.file.otherProgramWrites(0, 0x30);
    inspected.inspection.readAgain();
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), rowsReaching(0));
    // The same offset again keeps the red; another shows its rows plain.
    inspected.inspection.select(0);
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), rowsReaching(0));
    // Offset 1 is read for the first time, so there is no earlier reading of its rows and the red
    // of offset 0 must not carry over.
    inspected.inspection.select(1);
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), QList<Row>());
    QCOMPARE(inspected.text(Row::Unsigned8), QStringLiteral("3"));
    // A cell past the 32-bit edge names no offset: nothing to show, nothing written.
    inspected.inspection.select(std::nullopt);
    QCOMPARE(inspected.text(Row::Unsigned8), kDash);
    // With no offset there is nowhere to write, so the entry is refused before it reaches the
    // file, and the note gives the reason.
    QCOMPARE(inspected.type(Row::Unsigned8, "1"), Outcome::Refused);
    QCOMPARE(inspected.note(Row::Unsigned8), QStringLiteral("past 7FFFFFFF"));
    QVERIFY(inspected.file.writes().empty());
}

void TestInspection::ownTypedByteIsNoOtherProgramsChange()
{
    Inspected inspected(tenBytes());
    inspected.inspection.select(0);
    // The page writes the typed byte at 1; meanwhile another program writes 3.
    QVERIFY(inspected.file.WRITE_IO_BYTE(1, 0x07));
    inspected.file.otherProgramWrites(3, 0x40);
    // Called after the write, this marks the bytes as this program's own and reads the rows again,
    // so no readAgain() is needed. Bytes are told apart one by one: offset 1 causes no red, while
    // the change at 3 found in the same reading does.
    inspected.inspection.noteOwnBytes(1, 1);
    // E8 07 little-endian is 07E8 = 2024: the new value is shown, and without red.
    QCOMPARE(inspected.text(Row::Unsigned16LE), QStringLiteral("2024"));
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), rowsReaching(3));
    // A typed byte past the end of the file makes it longer: no red for that either.
    Inspected grown(FileBytes{0x01});
    grown.inspection.select(0);
    QVERIFY(grown.file.WRITE_IO_BYTE(1, 0x02));
    // The 16-bit rows go from the dash to a value here, since offset 1 did not exist before: 01 02
    // big-endian is 0102 = 258. That step must not count as another program's change.
    grown.inspection.noteOwnBytes(1, 1);
    QCOMPARE(grown.text(Row::Unsigned16BE), QStringLiteral("258"));
    QCOMPARE(grown.rowsColoured(ValueColour::Red), QList<Row>());
}

void TestInspection::enter_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("text");
    // When true, the file in memory turns writes down, which is how the NotWritten outcome is
    // reached.
    QTest::addColumn<bool>("refuseWrites");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QString>("shown"); // a refused entry stays as the user typed it
    QTest::addColumn<QString>("note");

    // 1000 is 03E8, so the low byte E8 goes to offset 2 and 03 to offset 3. The expected writes
    // are listed byte by byte in the order of their offsets, whatever the row's byte order.
    QTest::newRow("1000 in 16-bit LE") << qint64(2) << Row::Unsigned16LE << "1000" << false << Outcome::Written
                                       << Writes{{2, 0xE8}, {3, 0x03}} << "1000" << "";
    QTest::newRow("-2 in 32-bit signed BE") << qint64(0) << Row::Signed32BE << "-2" << false << Outcome::Written
                                            << Writes{{0, 0xFF}, {1, 0xFF}, {2, 0xFF}, {3, 0xFE}} << "-2" << "";
    // The row shows the value in its own form after a write, not as it was typed: 0x41 comes back
    // as 65.
    QTest::newRow("0x41 in 8-bit") << qint64(9) << Row::Unsigned8 << "0x41" << false << Outcome::Written
                                   << Writes{{9, 0x41}} << "65" << "";
    // 1.5 is 3FC00000 as a 32-bit float, stored little-endian as 00 00 C0 3F.
    QTest::newRow("1.5 in float LE") << qint64(0) << Row::Float32LE << "1.5" << false << Outcome::Written
                                     << Writes{{0, 0x00}, {1, 0x00}, {2, 0xC0}, {3, 0x3F}} << "1.5" << "";
    QTest::newRow("past the end: the file grows") << qint64(9) << Row::Unsigned16BE << "1000" << false
                                                  << Outcome::Written << Writes{{9, 0x03}, {10, 0xE8}} << "1000" << "";
    // Offset 20 is beyond the end by more than one byte, yet the single write expected is the
    // typed byte; nothing is written by the inspection to fill the space between.
    QTest::newRow("at a gap past the end") << qint64(20) << Row::Unsigned8 << "7" << false << Outcome::Written
                                           << Writes{{20, 0x07}} << "7" << "";
    QTest::newRow("300 in 8-bit") << qint64(2) << Row::Unsigned8 << "300" << false << Outcome::Refused << Writes{}
                                  << "300" << "does not fit 8-bit unsigned";
    QTest::newRow("-1 in 16-bit unsigned") << qint64(2) << Row::Unsigned16LE << "-1" << false << Outcome::Refused
                                           << Writes{} << "-1" << "negative in an unsigned row";
    QTest::newRow("text") << qint64(2) << Row::Signed32LE << "ten" << false << Outcome::Refused << Writes{}
                          << "ten" << "not a number";
    // Unlike a refused entry, one that the file did not take falls back to what the file holds:
    // bytes 2 and 3 are 00, so the row shows 0 and not the 1000 typed.
    QTest::newRow("the file takes nothing") << qint64(2) << Row::Unsigned16LE << "1000" << true
                                            << Outcome::NotWritten << Writes{} << "0" << "not written";
    // -2.5 is C004000000000000 as a double. Little-endian puts the six zero bytes first, then 04
    // at offset 7 and C0 at offset 8.
    QTest::newRow("-2.5 in double LE at 1") << qint64(1) << Row::Float64LE << "-2.5" << false << Outcome::Written
        << Writes{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0x04}, {8, 0xC0}} << "-2.5" << "";
    QTest::newRow("INT64_MIN in 64-bit signed BE") << qint64(0) << Row::Signed64BE << "-9223372036854775808" << false
        << Outcome::Written << Writes{{0, 0x80}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}
        << "-9223372036854775808" << "";
    QTest::newRow("64-bit across the end: the file grows") << qint64(6) << Row::Unsigned64BE << "0x1122334455667788"
        << false << Outcome::Written
        << Writes{{6, 0x11}, {7, 0x22}, {8, 0x33}, {9, 0x44}, {10, 0x55}, {11, 0x66}, {12, 0x77}, {13, 0x88}}
        << "1234605616436508552" << "";
    // A hex row takes digits without a 0x prefix and shows them padded to its width, 03E8. The
    // byte order affects the bytes written, E8 03, and not the way the digits are read.
    QTest::newRow("hex 3E8 in 16-bit hex LE") << qint64(2) << Row::Hex16LE << "3E8" << false << Outcome::Written
                                              << Writes{{2, 0xE8}, {3, 0x03}} << "03E8" << "";
    // One more than the largest unsigned 64-bit value, 2^64 - 1. It has to be refused, not wrapped
    // round to 0.
    QTest::newRow("2^64 in 64-bit") << qint64(0) << Row::Unsigned64LE << "18446744073709551616" << false
        << Outcome::Refused << Writes{} << "18446744073709551616" << "does not fit 64-bit unsigned";
    QTest::newRow("1e309 in double") << qint64(0) << Row::Float64BE << "1e309" << false << Outcome::Refused
                                     << Writes{} << "1e309" << "does not fit 64-bit float";
    QTest::newRow("the file takes no 64-bit value") << qint64(2) << Row::Signed64LE << "1" << true
        << Outcome::NotWritten << Writes{} << "4791829184248807424" << "not written";
    // Eight bytes from 7FFFFFF8 end at 7FFFFFFF, one past the last offset. The whole entry is
    // refused, so the seven bytes that would fit are not written either.
    QTest::newRow("64-bit past 7FFFFFFE") << qint64(0x7FFFFFF8) << Row::Unsigned64LE << "1" << false
        << Outcome::Refused << Writes{} << "1" << "past the last offset 7FFFFFFE";
    QTest::newRow("past 7FFFFFFE") << qint64(0x7FFFFFFE) << Row::Unsigned16LE << "1" << false << Outcome::Refused
                                   << Writes{} << "1" << "past the last offset 7FFFFFFE";
}

void TestInspection::enter()
{
    QFETCH(qint64, offset);
    QFETCH(Row, row);
    QFETCH(QString, text);
    QFETCH(bool, refuseWrites);
    QFETCH(Outcome, outcome);
    QFETCH(Writes, writes);
    QFETCH(QString, shown);
    QFETCH(QString, note);

    Inspected inspected(tenBytes());
    // Set before the entry is typed, since the inspection learns that the file refuses from the
    // result of the write itself.
    inspected.file.refuseWrites(refuseWrites);
    inspected.inspection.select(static_cast<std::int32_t>(offset));
    QCOMPARE(inspected.type(row, text.toStdString()), outcome);
    // The comparison is exact in offsets, values and order, so a stray or repeated byte fails here
    // as much as a wrong one.
    QCOMPARE(inspected.file.writes(), writes);
    // One access to the file for the whole value.
    QCOMPARE(inspected.file.writeCalls(), std::size_t(writes.empty() ? 0 : 1));
    QCOMPARE(inspected.text(row), shown);
    QCOMPARE(inspected.note(row), note);
    // Blue marks a value this program wrote. An entry that was refused or not taken leaves its row
    // black.
    QCOMPARE(inspected.colour(row), outcome == Outcome::Written ? ValueColour::Blue : ValueColour::Black);
    // Other rows share the bytes just written and change with them. As the write is this program's
    // own, none of them may turn red.
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), QList<Row>());
}

void TestInspection::enteredValueIsNotRedAtTheNextReading()
{
    Inspected inspected(tenBytes());
    inspected.inspection.select(0);
    QCOMPARE(inspected.type(Row::Unsigned16BE, "0x1234"), Outcome::Written);
    inspected.inspection.readAgain();
    QCOMPARE(inspected.rowsColoured(ValueColour::Red), QList<Row>());
    // Blue belongs to the row typed into, not to the bytes: the little-endian row over the same
    // two bytes changes to 3412 = 13330 and stays black. A later reading that finds nothing new
    // keeps the blue.
    QCOMPARE(inspected.rowsColoured(ValueColour::Blue), QList<Row>{Row::Unsigned16BE});
    QCOMPARE(inspected.text(Row::Unsigned16LE), QStringLiteral("13330"));
    // A refused entry after it leaves the written value and says why.
    QCOMPARE(inspected.type(Row::Unsigned16BE, "70000"), Outcome::Refused);
    QCOMPARE(inspected.text(Row::Unsigned16BE), QStringLiteral("70000"));
    QCOMPARE(inspected.note(Row::Unsigned16BE), QStringLiteral("does not fit 16-bit unsigned"));
    // Leaving drops the refused text, and the row returns to the file's value, 1234 in hex or
    // 4660. The refusal itself did not touch the file.
    inspected.inspection.userLeaves(Row::Unsigned16BE);
    QCOMPARE(inspected.text(Row::Unsigned16BE), QStringLiteral("4660"));
    // Another program writing it then turns it red.
    inspected.file.otherProgramWrites(1, 0x00);
    // The byte at 1 goes from 34 to 00. Red takes the place of blue, because the value in the file
    // is no longer the one entered.
    inspected.inspection.readAgain();
    QCOMPARE(inspected.colour(Row::Unsigned16BE), ValueColour::Red);
}

void TestInspection::aWriteElsewhereMovingTheSelectionLeavesTheNewRows()
{
    MemoryBytes file(tenBytes());
    // The writer below needs the inspection that is still being constructed. It captures this
    // pointer by reference, so setting it after the construction is enough, provided that happens
    // before the first write.
    Inspection *inspection = nullptr;
    Inspection moving(file, [&](std::int32_t offset, const std::uint8_t *values, std::size_t count) {
        const bool written = file.WRITE_IO_BYTES(offset, values, count);
        // The selection moves while enter() is still waiting for the write to return. After the
        // callback, enter() cannot take it for granted that the offset it started with is still
        // selected.
        inspection->select(offset + 4);
        return written;
    });
    inspection = &moving;
    moving.select(0);
    moving.userEdits(Row::Unsigned8, "1");
    // The outcome still reports the write at offset 0. The rows by then belong to offset 4, so
    // none of them may be coloured blue for it.
    QCOMPARE(moving.enter(Row::Unsigned8), Outcome::Written);
    QCOMPARE(moving.offset(), std::optional<std::int32_t>(4));
    for (const Row row : allRows())
        QCOMPARE(moving.row(row).colour, ValueColour::Black);
}

// A screen reader hears a row whenever the window sets it: only a change is set.
void TestInspection::onlyChangedRowsAreShownAgain()
{
    Inspected inspected(tenBytes());
    // Taken before any select(): a new inspection counts every row as not yet shown. The cast is
    // there because QCOMPARE wants both sides to have the same type.
    QCOMPARE(inspected.changes().size(), qsizetype(kRowCount)); // every row, once, for the first offset
    inspected.inspection.select(2);
    QCOMPARE(inspected.changes().size(), qsizetype(kRowCount));
    QCOMPARE(inspected.changes(), QList<Row>());
    inspected.inspection.readAgain();
    QCOMPARE(inspected.changes(), QList<Row>());
    inspected.file.otherProgramWrites(5, 0x00);
    inspected.inspection.readAgain();
    // Offset 5 is byte 3 counted from the selected offset 2, so the narrower rows are not listed.
    // The next reading finds the same red rows and lists nothing.
    QCOMPARE(inspected.changes(), rowsReaching(3));
    inspected.inspection.readAgain();
    QCOMPARE(inspected.changes(), QList<Row>());
    // Selecting the offset already selected keeps text and colour, and therefore gives the window
    // nothing to set.
    inspected.inspection.select(2);
    QCOMPARE(inspected.changes(), QList<Row>());
}

void TestInspection::readingLeavesTheRowTheUserIsIn_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("byteChanged"); // another program writes the selected byte meanwhile
    QTest::addColumn<QString>("shownWhileIn");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<ValueColour>("colourAfter");

    // Byte 2 is 00: 8-bit unsigned 0; written 30, 48.
    QTest::newRow("in it, no change") << false << false << "0" << "0" << ValueColour::Black;
    QTest::newRow("in it, its byte changed") << false << true << "0" << "48" << ValueColour::Red;
    QTest::newRow("typing, no change") << true << false << "12" << "0" << ValueColour::Black;
    QTest::newRow("typing, its byte changed") << true << true << "12" << "48" << ValueColour::Red;
}

void TestInspection::readingLeavesTheRowTheUserIsIn()
{
    QFETCH(bool, edited);
    QFETCH(bool, byteChanged);
    QFETCH(QString, shownWhileIn);
    QFETCH(QString, shownAfter);
    QFETCH(ValueColour, colourAfter);
    Inspected inspected(tenBytes());
    inspected.inspection.select(2);
    // Discards the rows listed for the selection, so that the checks below see just what entering,
    // typing and reading add.
    inspected.changes();
    inspected.inspection.userEnters(Row::Unsigned8);
    if (edited)
        inspected.inspection.userEdits(Row::Unsigned8, "12");
    // Entering a row and typing in it list no change: what the user does in the field is not
    // something the window has to set again.
    QCOMPARE(inspected.changes(), QList<Row>());
    if (byteChanged)
        inspected.file.otherProgramWrites(2, 0x30);
    // Read twice on purpose. The second reading sees no difference from the first, and the change
    // held back for the user's row must survive it.
    inspected.inspection.readAgain();
    inspected.inspection.readAgain();
    // The other rows of the byte show the change; the user's row nothing.
    QList<Row> others = byteChanged ? rowsReaching(0) : QList<Row>();
    others.removeAll(Row::Unsigned8);
    QCOMPARE(inspected.changes(), others);
    QCOMPARE(inspected.text(Row::Unsigned8), shownWhileIn);
    QCOMPARE(inspected.colour(Row::Unsigned8), ValueColour::Black);
    // Once the user is out, the row shows the file, red if it changed.
    inspected.inspection.userLeaves(Row::Unsigned8);
    // Leaving lists the row in every case, even when its text and colour are the same as before.
    QCOMPARE(inspected.changes(), QList<Row>{Row::Unsigned8});
    QCOMPARE(inspected.text(Row::Unsigned8), shownAfter);
    QCOMPARE(inspected.colour(Row::Unsigned8), colourAfter);
    QVERIFY(inspected.file.writes().empty());
}

void TestInspection::enterWithoutAnEditWritesNothing_data()
{
    QTest::addColumn<QStringList>("acts"); // of the user in the 32-bit LE row, before Enter
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<Writes>("writes");

    // In each row of this table the other program's two writes come after the acts and before the
    // last Enter. An Unedited outcome therefore also proves that the stale value was not put back
    // over them.
    QTest::newRow("never in the row") << QStringList{} << Outcome::Unedited << Writes{};
    QTest::newRow("in the row, nothing typed") << QStringList{"enter"} << Outcome::Unedited << Writes{};
    QTest::newRow("typed, then Escape") << QStringList{"type 7", "escape"} << Outcome::Unedited << Writes{};
    QTest::newRow("typed, left and back") << QStringList{"type 7", "leave", "enter"} << Outcome::Unedited
                                          << Writes{};
    // The Enter that wrote the value used up the edit, so the second one adds nothing: the four
    // writes expected are those of the first.
    QTest::newRow("typed and entered, Enter again") << QStringList{"type 7", "return"} << Outcome::Unedited
                                                    << Writes{{1, 7}, {2, 0}, {3, 0}, {4, 0}};
    QTest::newRow("typed") << QStringList{"type 7"} << Outcome::Written << Writes{{1, 7}, {2, 0}, {3, 0}, {4, 0}};
    // Typing counts as an edit even when the text equals the value shown, 80000003 in hex, so it
    // is written.
    QTest::newRow("typed the value it shows") << QStringList{"type 2147483651"} << Outcome::Written
                                              << Writes{{1, 3}, {2, 0}, {3, 0}, {4, 0x80}};
}

// The row shows a reading older than the file (another program wrote its
// bytes meanwhile): an Enter writes only what the user typed.
void TestInspection::enterWithoutAnEditWritesNothing()
{
    QFETCH(QStringList, acts);
    QFETCH(Outcome, outcome);
    QFETCH(Writes, writes);
    Inspected inspected(tenBytes());
    inspected.inspection.select(1);
    const Row row = Row::Unsigned32LE;
    // Plays the acts in order. Anything that is not one of the four named acts is taken as "type "
    // and a text, and mid(5) cuts off those five characters.
    for (const QString &act : acts) {
        if (act == QLatin1String("enter"))
            inspected.inspection.userEnters(row);
        else if (act == QLatin1String("leave"))
            inspected.inspection.userLeaves(row);
        else if (act == QLatin1String("escape"))
            inspected.inspection.userCancels(row);
        else if (act == QLatin1String("return"))
            QCOMPARE(inspected.inspection.enter(row), Outcome::Written);
        else
            inspected.inspection.userEdits(row, act.mid(5).toStdString());
    }
    inspected.file.otherProgramWrites(1, 0xAA);
    inspected.file.otherProgramWrites(4, 0xDD);
    QCOMPARE(inspected.inspection.enter(row), outcome);
    QCOMPARE(inspected.file.writes(), writes);
    // No readAgain() comes before this: an Enter without an edit itself reads the file and lets go
    // of the row, so the other program's bytes appear even where the user had entered it.
    if (outcome == Outcome::Unedited) {
        // The row shows what the file holds now, as another program's change.
        QCOMPARE(inspected.text(row), QStringLiteral("3707764906")); // AA 00 00 DD
        QCOMPARE(inspected.colour(row), ValueColour::Red);
        QVERIFY(inspected.changes().contains(row));
    }
}

void TestInspection::aNewOffsetDropsWhatTheUserTyped()
{
    Inspected inspected(tenBytes());
    inspected.inspection.select(0);
    inspected.inspection.userEdits(Row::Unsigned8, "7");
    // The typed 7 belonged to offset 0. If it outlived the move, the Enter below would write it at
    // offset 6, over the 41.
    inspected.inspection.select(6);
    QCOMPARE(inspected.text(Row::Unsigned8), QStringLiteral("65"));
    QCOMPARE(inspected.inspection.enter(Row::Unsigned8), Outcome::Unedited);
    QVERIFY(inspected.file.writes().empty());
}

// The 64-bit rows are the user's as the others are: a reading of another
// program's write to their last byte leaves the row as it is, and an Enter
// without an edit writes nothing of what the row showed.
void TestInspection::wideRowsKeepTheUsersRow()
{
    Inspected inspected(tenBytes());
    inspected.inspection.select(2);
    const Row row = Row::Unsigned64LE;
    inspected.inspection.userEnters(row);
    inspected.changes();
    // Offset 9 is byte 7 from the selected offset 2, the last one a 64-bit row takes, so this also
    // checks that the whole width is compared.
    inspected.file.otherProgramWrites(9, 0x30);
    inspected.inspection.readAgain();
    QList<Row> others = rowsReaching(7);
    others.removeAll(row);
    QCOMPARE(inspected.changes(), others);
    QCOMPARE(inspected.text(row), QStringLiteral("4791829184248807424"));
    QCOMPARE(inspected.inspection.enter(row), Outcome::Unedited);
    QVERIFY(inspected.file.writes().empty());
    // The top byte of the little-endian value went from 42 to 30. The Enter without an edit showed
    // this, as a red row.
    QCOMPARE(inspected.text(row), QStringLiteral("3494792491566104576"));
    QCOMPARE(inspected.colour(row), ValueColour::Red);
    // What the user types there is written whole, in one access.
    QCOMPARE(inspected.type(row, "1"), Outcome::Written);
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // several macro arguments.
    QCOMPARE(inspected.file.writes(), (Writes{{2, 1}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}));
    QCOMPARE(inspected.file.writeCalls(), std::size_t(1));
}

void TestInspection::rowsThatOnlyShowTakeNoEntry_data()
{
    QTest::addColumn<Row>("row");
    QTest::newRow("UTF-8") << Row::Utf8;
    QTest::newRow("binary") << Row::Binary;
    QTest::newRow("character") << Row::Character;
}

// Whatever reaches a row that only shows the bytes (a paste, a drop), Enter
// there writes nothing.
void TestInspection::rowsThatOnlyShowTakeNoEntry()
{
    QFETCH(Row, row);
    Inspected inspected(tenBytes());
    inspected.inspection.select(6);
    // Kept from before the edit, so the last check shows that the text put into the row did not
    // stay there.
    const QString shown = inspected.text(row);
    // 65 would be a valid entry in a number row, so it is the kind of row, not the text, that
    // makes this Enter do nothing.
    inspected.inspection.userEdits(row, "65");
    QCOMPARE(inspected.inspection.enter(row), Outcome::Unedited);
    QVERIFY(inspected.file.writes().empty());
    QCOMPARE(inspected.text(row), shown);
}

// Makes a main() without an application object. That is enough here because the tests use no event
// loop and no widgets; a test that needs either would need another of the QTEST macros.
QTEST_APPLESS_MAIN(TestInspection)
#include "tst_inspection.moc"
