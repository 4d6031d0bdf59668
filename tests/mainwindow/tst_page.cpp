// The page object's rules over a file in memory: what a key writes, where the
// focus goes, how the page moves, what a re-read paints, what a go to shows.
#include <QtTest>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <utility>

#include "mainwindow/hextext.h"
#include "mainwindow/page.h"
#include "mainwindow/pagemath.h"
#include "support/memorybytes.h"

using namespace korvan;
using testkit::MemoryBytes;

using Bytes = std::vector<std::uint8_t>;
using Writes = std::vector<std::pair<std::int32_t, std::uint8_t>>;

// Types must be declared to Qt's meta-type system before they can be columns of a test table.
// These four are used with addColumn and QFETCH below.
Q_DECLARE_METATYPE(korvan::PageChanges)
Q_DECLARE_METATYPE(korvan::CellColour)
Q_DECLARE_METATYPE(Writes)
Q_DECLARE_METATYPE(Bytes)

namespace korvan {

// QCOMPARE finds this function through the namespace of its argument and prints its result on a
// failure. Qt releases the text with delete[], which is why it comes from qstrdup.
char *toString(CellColour colour)
{
    // The enum value is the index, so the names have to stand in the order in which CellColour
    // declares its values.
    static const char *const names[] = {"design", "black", "grey", "red", "blue"};
    return qstrdup(names[static_cast<int>(colour)]);
}

// A failed comparison of two change sets prints as one line of the fields that are set, for
// example "cells{5} status pause". Fields that are false or empty are left out, so a difference
// stands out.
char *toString(const PageChanges &c)
{
    QStringList parts;
    QStringList cells;
    for (const std::int16_t index : c.cells)
        cells << QString::number(index);
    parts << QStringLiteral("cells{%1}").arg(cells.join(QLatin1Char(',')));
    if (c.bRowLabels)
        parts << QStringLiteral("labels");
    if (c.bStatus)
        parts << QStringLiteral("status");
    if (c.bCaption)
        parts << QStringLiteral("caption");
    if (c.bInfoRed)
        parts << QStringLiteral("info red");
    if (c.scrollValue)
        parts << QStringLiteral("scroll %1").arg(*c.scrollValue);
    if (c.bPauseReRead)
        parts << QStringLiteral("pause");
    if (c.bBounceFocus)
        parts << QStringLiteral("bounce");
    if (c.bSelectSelectedCell)
        parts << QStringLiteral("select");
    if (c.focusTarget)
        parts << QStringLiteral("focus %1").arg(*c.focusTarget);
    if (c.bPumpAfterFocus)
        parts << QStringLiteral("pump");
    return qstrdup(parts.join(QLatin1Char(' ')).toUtf8().constData());
}

}

namespace QTest {

// Writes is an alias for a standard vector of pairs of numbers, so argument lookup would not find
// a function in korvan. The specialisation in QTest is what Qt uses instead; an entry prints as
// decimal offset and hexadecimal byte, such as "5=0a".
template <>
char *toString(const Writes &writes)
{
    QStringList parts;
    for (const auto &[offset, value] : writes)
        parts << QStringLiteral("%1=%2").arg(offset).arg(value, 2, 16, QLatin1Char('0'));
    return qstrdup(parts.join(QLatin1Char(' ')).toUtf8().constData());
}

}

namespace {

// Both counts go to every Page built here and belong together: four rows of 16 cells.
constexpr std::int16_t kCells = 64;
constexpr std::int16_t kRows = 4;

// Byte n of the file is n's low byte, so a cell's text names its offset.
Bytes countingFile(std::size_t size)
{
    Bytes bytes(size);
    // The low byte repeats every 256 bytes: offset 64 and offset 4160 (1040 in hexadecimal) both
    // hold 40. Tests on far pages therefore check the page start as well as the cell's text.
    for (std::size_t n = 0; n < size; ++n)
        bytes[n] = static_cast<std::uint8_t>(n);
    return bytes;
}

// Byte n is 0x40 + n: a 20-byte file whose every byte differs from 00.
Bytes twentyBytes()
{
    // The file ends inside the second row of the page: offsets 0 to 19 hold 40 to 53, and cells 20
    // to 63 lie past its end. One page thus has both black and grey cells.
    Bytes bytes(20);
    for (std::size_t n = 0; n < bytes.size(); ++n)
        bytes[n] = static_cast<std::uint8_t>(0x40 + n);
    return bytes;
}

// What the window expects of a change set, written out field by field.
struct Expect {
    // The setters below fill this one change set and return the builder itself, so expectations
    // can be chained, as in expect().cells({5}).status().pause(). What is not named keeps its
    // default, and so a test also fails when the page reports something extra.
    PageChanges c;

    Expect &cells(std::initializer_list<std::int16_t> indices)
    {
        c.cells.insert(c.cells.end(), indices);
        return *this;
    }
    Expect &cellRange(std::int16_t first, std::int16_t last)
    {
        // Both ends are included: 0 to 63 gives 64 cells. The counter has 16 bits, so last must
        // stay below 32767 or the loop would never end.
        for (std::int16_t index = first; index <= last; ++index)
            c.cells.push_back(index);
        return *this;
    }
    Expect &labels() { c.bRowLabels = true; return *this; }
    Expect &infoRed() { c.bInfoRed = true; return *this; }
    Expect &status() { c.bStatus = true; return *this; }
    Expect &caption() { c.bCaption = true; return *this; }
    Expect &pause() { c.bPauseReRead = true; return *this; }
    Expect &bounce() { c.bBounceFocus = true; return *this; }
    Expect &select() { c.bSelectSelectedCell = true; return *this; }
    Expect &focus(std::int16_t index) { c.focusTarget = index; return *this; }
    Expect &pump() { c.bPumpAfterFocus = true; return *this; }
    Expect &scroll(int value) { c.scrollValue = value; return *this; }
    // The conversion lets a finished chain be wrapped as PageChanges(...), which gives a table
    // column the exact type it was declared with.
    operator PageChanges() const { return c; }
};

Expect expect()
{
    return {};
}

std::int16_t keyCodeOfCharacter(char character)
{
    // For letters and digits the key code equals the upper-case ASCII code, so 'f' and 'F' both
    // give 70, and '\b' stays 8. The cast to unsigned char is needed because toupper is undefined
    // for negative values.
    return static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(character)));
}

// A file in memory, opened at 0 with the focus on cell 0, as a drop leaves it.
struct Opened {
    // Members are initialised in the order of their declaration, and the page is built on the
    // file, so the file has to stand first. Tests go on changing this file directly to play
    // another program, and the page sees it.
    MemoryBytes file;
    Page page;

    explicit Opened(const Bytes &bytes) : file(bytes), page(file, kCells, kRows)
    {
        page.openFile(0);
        page.setupScroll();
        // This replays the notifications a scroll bar sends at start. setupScroll asks for value
        // 0, that change is answered with the rest value 2, and the change to 2 is then taken as
        // the program's own. Left out, the first scroll value of a test would be swallowed in its
        // place.
        page.VScroll1_Change(0);
        page.VScroll1_Change(2);
        page.txtByte_GotFocus(0);
    }

    // The go-to box answered, and the focus back on cell 0.
    void goTo(const QString &answer)
    {
        // An empty answer stands for no go to at all, so a test table can use "" for a page that
        // stays as it was opened at 0.
        if (answer.isEmpty())
            return;
        page.goToAnswer(answer.toStdString());
        // The focus arrives on cell 1 and then on cell 0, so cell 0 is the selected cell after a
        // go to, whatever was selected before.
        page.txtByte_GotFocus(1);
        page.txtByte_GotFocus(0);
    }

    // Each key's changes are those of txtByte_KeyDown, with endKey's pause.

    // A key whose character the cell took: the cell reports the new text,
    // then the key is handled with it.
    PageChanges type(std::int16_t index, char32_t character, const std::string &textAfter)
    {
        start();
        // The order matters: the page must know the new text before the key is handled, as the
        // text box has already taken the character. The handler then gets the same text once more
        // as its argument.
        page.txtByte_Edited(index, textAfter);
        // Characters from 80 in hexadecimal upwards have no ASCII key code, so they come with code
        // 0 and the character alone describes the key.
        const std::int16_t keyCode = character < 0x80 ? keyCodeOfCharacter(static_cast<char>(character)) : 0;
        return end(page.txtByte_KeyDown(index, CellKey{keyCode, 0, character}, textAfter));
    }

    // A key that leaves the cell's text as it is while it is handled; the
    // text box may change it after the handler (Delete), before endKey.
    PageChanges press(std::int16_t index, std::int16_t keyCode, std::int16_t shiftState = 0,
                      char32_t character = 0, std::optional<std::string> textAfterHandler = std::nullopt)
    {
        start();
        // The handler is given the text the page already holds, so the key itself brings no change
        // with it.
        const PageChanges changes =
            page.txtByte_KeyDown(index, CellKey{keyCode, shiftState, character}, page.cell(index).text);
        // This edit falls between the handler and endKey because endKey decides the pause from the
        // state it finds. A Delete that empties the cell thus pauses the re-read, though the
        // handler ran before the text was gone.
        if (textAfterHandler)
            page.txtByte_Edited(index, *textAfterHandler);
        return end(changes);
    }

    // A key with a modifier whose change to the text comes before the
    // handler, as Ctrl+V's paste does.
    PageChanges chord(std::int16_t index, std::int16_t keyCode, std::int16_t shiftState, char32_t character,
                      const std::string &textAfter)
    {
        start();
        // The edit comes first, so the handler of a key with a modifier already sees the pasted or
        // cut text and must still leave the file alone where the key does not edit.
        page.txtByte_Edited(index, textAfter);
        return end(page.txtByte_KeyDown(index, CellKey{keyCode, shiftState, character}, textAfter));
    }

    // Another program writes every byte of the file, and a re-read shows it.
    void markEveryByteRed()
    {
        // Writes of the other program are not recorded in writes(), so a test may call this and
        // still compare the list with an empty one. A cell turns red when its byte really changes;
        // one that already held EE would keep its colour.
        const auto size = static_cast<std::int32_t>(file.get_IO_file_size());
        for (std::int32_t offset = 0; offset < size; ++offset)
            file.otherProgramWrites(offset, 0xEE);
        page.timerReReadFile_Timer();
    }

private:
    void start()
    {
        // startKey refuses while a key is in progress. In this fixture that means an earlier step
        // never reached endKey, so the test is stopped rather than run on a page that is still
        // busy.
        if (!page.startKey())
            throw std::logic_error("an earlier key is still being handled");
    }

    PageChanges end(PageChanges changes)
    {
        // The pause belongs to endKey. A handler that set it as well would go unnoticed once the
        // two results are merged, hence the check before merging.
        if (changes.bPauseReRead)
            throw std::logic_error("the key's own handling decided the pause");
        PageChanges ended = page.endKey();
        // exchange moves the flag into the key's changes and clears it in the other set, so the
        // comparison below proves that endKey changed nothing besides the pause. Callers then
        // compare a single merged set.
        changes.bPauseReRead = std::exchange(ended.bPauseReRead, false);
        if (!(ended == PageChanges{}))
            throw std::logic_error("endKey changed more than the pause");
        return changes;
    }
};

// The mark is the length of the write list taken before a step, so the result holds the writes of
// that step alone. It is a copy and stays as it is when the file is written again.
Writes writesSince(const MemoryBytes &file, std::size_t mark)
{
    const Writes &all = file.writes();
    return Writes(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
}

}

// Most tests build an Opened fixture, prepare the page through the calls the window would make,
// run one step, and compare three things: the returned PageChanges, the writes that reached the
// file, and the cells as they now stand. The changes tell the window what to repaint or focus, so
// an extra entry fails as well as an absent one. Every test has a file and a page of its own. A
// key must run from startKey to endKey, and the fixture's type, press and chord take care of that.
class TestPage : public QObject
{
    Q_OBJECT

private slots:
    void typedDigit_data();
    void typedDigit();
    void lastCellShowsTheNextPage();
    void rewriteKeys_data();
    void rewriteKeys();
    void modifierKeysLeaveTheCell_data();
    void modifierKeysLeaveTheCell();
    void nonHexText_data();
    void nonHexText();
    void pastedText_data();
    void pastedText();
    void spaceCompletesAHalfTypedByte_data();
    void spaceCompletesAHalfTypedByte();
    void pauseAfterKey_data();
    void pauseAfterKey();
    void refusedWrite_data();
    void refusedWrite();
    void movementKeys_data();
    void movementKeys();
    void reRead_data();
    void reRead();
    void noReReadWhileKeyBusy();
    void reReadComparesWithTheUndoneText();
    void halfTypedByteAcrossAReRead_data();
    void halfTypedByteAcrossAReRead();
    void halfTypedCellLeftBehind();
    void reReadOfAnotherProgramsByteClearsTheTypedMark_data();
    void reReadOfAnotherProgramsByteClearsTheTypedMark();
    void pageMoveSelectsTheSelectedCell_data();
    void pageMoveSelectsTheSelectedCell();
    void typedByteGoesToTheReplacingFile();
    void writeFromElsewhere_data();
    void writeFromElsewhere();
    void writeFromElsewhereLeavesAHalfTypedCell();
    void pasteHex_data();
    void pasteHex();
    void pasteOverAHalfTypedCellEndsIt();
    void pasteWithNoFileWritesNothing();
    void refusedPasteIsSaidUntilTheNextKey();
    void noteStandsThroughReReadsUntilTheUserMovesOn_data();
    void noteStandsThroughReReadsUntilTheUserMovesOn();
    void pageAsHexIsWhatTheCellsShow();
    void writeFromElsewhereGoesToTheReplacingFile();
    void colourReset_data();
    void colourReset();
    void fadeRed_data();
    void fadeRed();
    void redCellsAmong();
    void readerTexts_data();
    void readerTexts();
    void readerSummaryCountsTheLastReReadsChanges();
    void readerNamesFollowThePageStartOnly_data();
    void readerNamesFollowThePageStartOnly();
    void goToAnswer_data();
    void goToAnswer();
    void rowMoves_data();
    void rowMoves();
    void cellsPastThe32BitEdge_data();
    void cellsPastThe32BitEdge();
    void scrollBar_data();
    void scrollBar();
    void scrollChangeAfterARestIsTheProgramsOwn();
    void status_data();
    void status();
    void beforeAnyFileOnlyTheHintTurnsRed();
    void openAtAStartOffset_data();
    void openAtAStartOffset();
};

// ---- A digit typed into a cell ----

void TestPage::typedDigit_data()
{
    // Answers for the go-to box are hexadecimal: "1000" is offset 4096, and cell 21 there is
    // offset 4117. The decimal numbers in the written and topAfter columns are built from that.
    QTest::addColumn<QString>("goTo");
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("halfTyped"); // the cell already holds a first digit 4
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<Writes>("written");
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<CellColour>("colour");
    QTest::addColumn<PageChanges>("changes");
    QTest::addColumn<qint64>("topAfter");

    const auto blue = CellColour::Blue;
    const auto black = CellColour::Black;
    const auto grey = CellColour::Grey;
    const Writes none;

    // One digit is a byte already: "7" is written as 07 at once, and the cell keeps the single
    // digit in blue. The focus stays and the re-read pauses, as a second digit is awaited.
    QTest::newRow("page 0, first cell, first digit")
        << "" << 0 << false << "7" << Writes{{0, 0x07}} << "7" << blue
        << PageChanges(expect().cells({0}).status().pause()) << qint64(0);
    // The cell is repainted because its text changes from 4f to 4F. In the middle cell below, "4C"
    // is typed in upper case and already stands as it should, so that change set names the focus
    // and no cell.
    QTest::newRow("page 0, first cell completed, lower case shown upper")
        << "" << 0 << true << "4f" << Writes{{0, 0x4F}} << "4F" << blue
        << PageChanges(expect().cells({0}).focus(1)) << qint64(0);
    QTest::newRow("page 0, middle cell, first digit")
        << "" << 21 << false << "a" << Writes{{21, 0x0A}} << "a" << blue
        << PageChanges(expect().cells({21}).status().pause()) << qint64(0);
    QTest::newRow("page 0, middle cell completed")
        << "" << 21 << true << "4C" << Writes{{21, 0x4C}} << "4C" << blue
        << PageChanges(expect().focus(22)) << qint64(0);
    QTest::newRow("page 0, row end completed: focus to the next row")
        << "" << 31 << true << "49" << Writes{{31, 0x49}} << "49" << blue
        << PageChanges(expect().focus(32)) << qint64(0);
    QTest::newRow("page 0, last cell, first digit stays")
        << "" << 63 << false << "5" << Writes{{63, 0x05}} << "5" << blue
        << PageChanges(expect().cells({63}).status().pause()) << qint64(0);
    // The byte goes to offset 63 before the page moves to 64. Cell 63 then stands for offset 127,
    // so it shows 7F in black and no longer the 41 that was typed.
    QTest::newRow("page 0, last cell completed: next page")
        << "" << 63 << true << "41" << Writes{{63, 0x41}} << "7F" << black
        << PageChanges(expect().cellRange(0, 63).labels().status().select().focus(0).pump()) << qint64(64);

    QTest::newRow("mid-file, middle cell, first digit")
        << "1000" << 21 << false << "b" << Writes{{4117, 0x0B}} << "b" << blue
        << PageChanges(expect().cells({21}).status().pause()) << qint64(4096);
    QTest::newRow("mid-file, row end completed")
        << "1000" << 15 << true << "4D" << Writes{{4111, 0x4D}} << "4D" << blue
        << PageChanges(expect().focus(16)) << qint64(4096);
    // 4096 + 63 = 4159 takes the byte, and the page moves to 4160. Its last cell is offset 4223,
    // or 107F, whose low byte is again 7F.
    QTest::newRow("mid-file, last cell completed: next page")
        << "1000" << 63 << true << "42" << Writes{{4159, 0x42}} << "7F" << black
        << PageChanges(expect().cellRange(0, 63).labels().status().select().focus(0).pump()) << qint64(4160);

    QTest::newRow("7FFFFFC0, first cell past the end, first digit")
        << "7FFFFFC0" << 0 << false << "3" << Writes{{2147483584, 0x03}} << "3" << blue
        << PageChanges(expect().cells({0}).status().pause()) << qint64(2147483584);
    // 7FFFFFC0 + 62 is 7FFFFFFE, or 2147483646. This is the last offset that takes a byte, since a
    // file reaching 7FFFFFFF would have a length of 80000000, which a signed 32-bit number can't
    // hold.
    QTest::newRow("7FFFFFC0, cell 62 completed at the last offset a file holds")
        << "7FFFFFC0" << 62 << true << "4E" << Writes{{2147483646, 0x4E}} << "4E" << blue
        << PageChanges(expect().focus(63)) << qint64(2147483584);
    // A cell that shows the file's byte after a refused write holds nothing
    // typed: no pause.
    QTest::newRow("7FFFFFC0, last cell: offset 7FFFFFFF takes no byte")
        << "7FFFFFC0" << 63 << false << "6" << none << "00" << grey
        << PageChanges(expect().cells({63}).status()) << qint64(2147483584);
    // Three rows on, then the edge: every render refreshes the labels and the
    // status, and every cell stands at another offset.
    QTest::newRow("7FFFFFC0, last cell, two digits at once: three rows on, then the edge")
        << "7FFFFFC0" << 63 << false << "4E" << none << "00" << grey
        << PageChanges(expect().cellRange(0, 63).labels().status().select().focus(0).pump()) << qint64(2147483632);

    QTest::newRow("7FFFFFF0, cell 5 written past the end")
        << "7FFFFFF0" << 5 << false << "c" << Writes{{2147483637, 0x0C}} << "c" << blue
        << PageChanges(expect().cells({5}).status().pause()) << qint64(2147483632);
    QTest::newRow("7FFFFFF0, row end at 7FFFFFFF takes no byte")
        << "7FFFFFF0" << 15 << false << "8" << none << "00" << grey
        << PageChanges(expect().cells({15}).status()) << qint64(2147483632);
    // The page start plus 40 lies past 7FFFFFFF, so the cell has no offset at all. The digit is
    // dropped, the cell goes back to 00, and no pause is asked for because nothing typed is left
    // in it.
    QTest::newRow("7FFFFFF0, a cell past the 32-bit edge writes nothing and stays grey")
        << "7FFFFFF0" << 40 << false << "8" << none << "00" << grey
        << PageChanges(expect().cells({40}).status()) << qint64(2147483632);
    // A further row would start at 80000000, so the page stays. The focus still returns to cell 0
    // with a selection, as after a real move, but cell 63 alone is repainted because the other
    // cells keep their offsets.
    QTest::newRow("7FFFFFF0, last cell completed: the page cannot move on")
        << "7FFFFFF0" << 63 << false << "4E" << none << "00" << grey
        << PageChanges(expect().cells({63}).status().select().focus(0).pump()) << qint64(2147483632);

}

void TestPage::typedDigit()
{
    QFETCH(QString, goTo);
    QFETCH(int, cell);
    QFETCH(bool, halfTyped);
    QFETCH(QString, textAfter);
    QFETCH(Writes, written);
    QFETCH(QString, cellText);
    QFETCH(CellColour, colour);
    QFETCH(PageChanges, changes);
    QFETCH(qint64, topAfter);

    Opened opened(countingFile(0x2000));
    opened.goTo(goTo);
    const auto index = static_cast<std::int16_t>(cell);
    opened.page.txtByte_GotFocus(index);
    // The first digit writes 04 on its own. The mark is taken after it, so the written column
    // names the second digit's write and not this one.
    if (halfTyped)
        opened.type(index, '4', "4");
    const std::size_t mark = opened.file.writes().size();

    const std::string typed = textAfter.toStdString();
    // The last character of the text is the key being typed: for "4f" that is f. Where no
    // half-typed digit went before, a two-character text plays both digits arriving at once.
    QCOMPARE(opened.type(index, typed.back(), typed), changes);
    QCOMPARE(writesSince(opened.file, mark), written);
    for (const auto &[offset, value] : written)
        QCOMPARE(opened.file.READ_IO_BYTE(offset), value);
    QCOMPARE(QString::fromStdString(opened.page.cell(index).text), cellText);
    QCOMPARE(opened.page.cell(index).colour, colour);
    QCOMPARE(qint64(opened.page.topOffset()), topAfter);
    // The fixture has called endKey by now, and a page that still counted as busy would turn away
    // the next key and the next re-read.
    QVERIFY(!opened.page.isKeyBusy());
}

void TestPage::lastCellShowsTheNextPage()
{
    Opened opened(countingFile(0x2000));
    opened.page.txtByte_GotFocus(63);
    opened.type(63, '9', "9");
    // The second digit completes the byte and moves the page, so from here on the cell indices
    // stand for offsets 64 to 127.
    opened.type(63, 'A', "9A");

    QCOMPARE(opened.file.READ_IO_BYTE(63), std::uint8_t(0x9A));
    QCOMPARE(opened.page.topOffset(), 64);
    QCOMPARE(opened.page.cell(0).text, std::string("40"));
    QCOMPARE(opened.page.cell(63).text, std::string("7F"));
    // Labels are the offsets of the row starts: 64 is 40 in hexadecimal, and row 3 is 64 + 48 =
    // 112, or 70.
    QCOMPARE(opened.page.rowLabel(0), std::string("0040"));
    QCOMPARE(opened.page.rowLabel(3), std::string("0070"));
    for (std::int16_t index = 0; index < kCells; ++index)
        QCOMPARE(opened.page.cell(index).colour, CellColour::Black);
}

// ---- Keys that rewrite the cell's byte ----

void TestPage::rewriteKeys_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<uint>("character");
    QTest::addColumn<QString>("before"); // "untyped", "half-typed" or "pasted"
    QTest::addColumn<Writes>("written");
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<CellColour>("colour");
    QTest::addColumn<PageChanges>("changes");

    // These keys bring no new text. What they do depends on the cell: untouched, half-typed or
    // holding pasted text, and the loop runs all seven through the three states.
    const struct { int code; char32_t character; const char *name; } keys[] = {
        {13, U'\r', "Enter"}, {27, U'\x1b', "Escape"}, {113, 0, "F2"}, {45, 0, "Insert"},
        {32, U' ', "Space"}, {9, U'\t', "Tab"}, {112, 0, "F1"}};
    for (const auto &key : keys) {
        // An untouched cell is passed over without a write. Writing the shown 05 back would look
        // harmless, but it could overwrite a newer byte of another program.
        QTest::addRow("%s on a cell showing its byte writes nothing and moves on", key.name)
            << key.code << uint(key.character) << "untyped" << Writes{} << "05" << CellColour::Black
            << PageChanges(expect().focus(6));
        // Space alone ends a half-typed byte: 4 becomes 04 and the focus moves on. The other keys
        // write 04 once more, leave the single 4 in place and keep waiting for its second digit.
        if (key.code == 32)
            QTest::addRow("%s on a half-typed cell completes it and moves on", key.name)
                << key.code << uint(key.character) << "half-typed" << Writes{{5, 0x04}} << "04" << CellColour::Blue
                << PageChanges(expect().cells({5}).focus(6));
        else
            QTest::addRow("%s on a half-typed cell writes it again", key.name)
                << key.code << uint(key.character) << "half-typed" << Writes{{5, 0x04}} << "4" << CellColour::Blue
                << PageChanges(expect().status().pause());
        // Pasted text has two characters and so counts as complete: AB is written and the focus
        // moves to cell 6, as after a second typed digit.
        QTest::addRow("%s on pasted text writes it", key.name)
            << key.code << uint(key.character) << "pasted" << Writes{{5, 0xAB}} << "AB" << CellColour::Blue
            << PageChanges(expect().cells({5}).focus(6));
    }
}

void TestPage::rewriteKeys()
{
    QFETCH(int, keyCode);
    QFETCH(uint, character);
    QFETCH(QString, before);
    QFETCH(Writes, written);
    QFETCH(QString, cellText);
    QFETCH(CellColour, colour);
    QFETCH(PageChanges, changes);

    Opened opened(countingFile(0x100));
    opened.page.txtByte_GotFocus(5);
    if (before == QLatin1String("half-typed")) {
        opened.type(5, '4', "4");
    } else if (before == QLatin1String("pasted")) {
        // Ctrl+V: the text changes, the key itself writes nothing.
        QCOMPARE(opened.chord(5, 86, 2, U'v', "AB"), PageChanges(expect().focus(5).pause()));
        // The cell shows AB while the file still holds 05. The paste leaves text standing that the
        // key under test then has to write.
        QCOMPARE(opened.file.READ_IO_BYTE(5), std::uint8_t(0x05));
    }
    // The half-typed preparation has already written 04 here, which the mark keeps out of the
    // comparison.
    const std::size_t mark = opened.file.writes().size();

    QCOMPARE(opened.press(5, static_cast<std::int16_t>(keyCode), 0, static_cast<char32_t>(character)), changes);
    QCOMPARE(writesSince(opened.file, mark), written);
    QCOMPARE(QString::fromStdString(opened.page.cell(5).text), cellText);
    QCOMPARE(opened.page.cell(5).colour, colour);
}

void TestPage::modifierKeysLeaveTheCell_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("shiftState");
    QTest::addColumn<QString>("before"); // "untyped", "half-typed" or "pasted"
    QTest::addColumn<QString>("cellText");

    // With its own bit, as the keyboard gives it, and without, as a screen
    // reader's copy of the key comes.
    const struct { int code; int ownBit; const char *name; } keys[] = {
        {16, 1, "Shift"}, {17, 2, "Ctrl"}, {18, 4, "Alt"}, {165, 0, "AltGr"},
        {20, 0, "Caps Lock"}, {91, 0, "left Windows"}, {92, 0, "right Windows"}};
    const struct { const char *before; const char *text; } cells[] = {
        {"untyped", "05"}, {"half-typed", "4"}, {"pasted", "AB"}};
    for (const auto &key : keys) {
        for (const auto &cell : cells) {
            QTest::addRow("%s on the %s cell", key.name, cell.before) << key.code << key.ownBit << cell.before << cell.text;
            // A key with a bit of its own gets a second row without it. AltGr, Caps Lock and the
            // Windows keys have 0 in the table and would just repeat the row above.
            if (key.ownBit != 0)
                QTest::addRow("%s without its bit on the %s cell", key.name, cell.before)
                    << key.code << 0 << cell.before << cell.text;
        }
    }
}

// A modifier key's own press writes nothing, moves nowhere and leaves the
// cell's text for the next key.
void TestPage::modifierKeysLeaveTheCell()
{
    QFETCH(int, keyCode);
    QFETCH(int, shiftState);
    QFETCH(QString, before);
    QFETCH(QString, cellText);

    Opened opened(countingFile(0x100));
    opened.page.txtByte_GotFocus(5);
    if (before == QLatin1String("half-typed"))
        opened.type(5, '4', "4");
    else if (before == QLatin1String("pasted"))
        opened.chord(5, 86, 2, U'v', "AB");
    const std::size_t mark = opened.file.writes().size();

    const PageChanges changes = opened.press(5, static_cast<std::int16_t>(keyCode), static_cast<std::int16_t>(shiftState));
    // The focus target is the key's own cell, so the press leaves the focus on 5. For pasted AB
    // this matters: taken for an edit key, Shift would write the text and move on to cell 6.
    QCOMPARE(changes.focusTarget, std::optional<std::int16_t>(5));
    QVERIFY(changes.cells.empty());
    QCOMPARE(writesSince(opened.file, mark), Writes{});
    // The text must survive, so that Shift pressed between two digits does not break the byte
    // being typed.
    QCOMPARE(QString::fromStdString(opened.page.cell(5).text), cellText);
    QCOMPARE(opened.page.topOffset(), 0);
}

// ---- Text that is not a hexadecimal number ----

void TestPage::nonHexText_data()
{
    // Each key as the cell's text box leaves it: a character it takes, with
    // the text after it, or one it refuses, which leaves the text as it was.
    QTest::addColumn<QString>("characters");
    // One entry per character. An entry equal to the text before it means that the box refused the
    // character, which is how the test tells the two kinds of key apart.
    QTest::addColumn<QStringList>("texts"); // the cell's text after each key
    QTest::addColumn<Writes>("written");
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<CellColour>("colour");
    QTest::addColumn<PageChanges>("lastChanges");

    const auto black = CellColour::Black;
    const auto blue = CellColour::Blue;
    QTest::newRow("G on the byte: refused, nothing written, the focus stays")
        << "G" << QStringList{"05"} << Writes{} << "05" << black << PageChanges(expect().focus(5));
    QTest::newRow("z twice: refused both times")
        << "zz" << QStringList{"05", "05"} << Writes{} << "05" << black << PageChanges(expect().focus(5));
    // G changes neither text nor file, yet the re-read pauses, because the cell still holds the
    // unfinished 4.
    QTest::newRow("4 then G: the half-typed 4 stays and waits")
        << "4G" << QStringList{"4", "4"} << Writes{{5, 0x04}} << "4" << blue << PageChanges(expect().focus(5).pause());
    QTest::newRow("G then 4: 04, half-typed")
        << "G4" << QStringList{"05", "4"} << Writes{{5, 0x04}} << "4" << blue
        << PageChanges(expect().cells({5}).status().pause());
    // The refused G leaves no trace: the 2 that follows completes 42 as if it had come straight
    // after the 4. The file sees two writes, 04 and then 42.
    QTest::newRow("4, G, 2: 42, the focus moves on")
        << "4G2" << QStringList{"4", "4", "42"} << Writes{{5, 0x04}, {5, 0x42}} << "42" << blue
        << PageChanges(expect().focus(6));
    // An empty cell reads as 0, so deleting the text writes a zero byte while the cell itself
    // stays empty. It counts as typed into and waits for a digit.
    QTest::newRow("Backspace empties the cell and writes 0")
        << "\b" << QStringList{""} << Writes{{5, 0x00}} << "" << blue << PageChanges(expect().cells({5}).status().pause());
    QTest::newRow("lower-case digits are written as the byte")
        << "ab" << QStringList{"a", "ab"} << Writes{{5, 0x0A}, {5, 0xAB}} << "AB" << blue
        << PageChanges(expect().cells({5}).focus(6));
    // One character whatever its length in UTF-8: as G.
    QTest::newRow("\u00e9: refused") << QStringLiteral("\u00e9") << QStringList{"05"} << Writes{} << "05" << black
                                      << PageChanges(expect().focus(5));
    QTest::newRow("\u00df after 4: the 4 stays")
        << QStringLiteral("4\u00df") << QStringList{"4", "4"} << Writes{{5, 0x04}} << "4" << blue
        << PageChanges(expect().focus(5).pause());
    QTest::newRow("U+1D11E: refused") << QString::fromUcs4(U"\U0001D11E") << QStringList{"05"} << Writes{} << "05"
                                      << black << PageChanges(expect().focus(5));
    QTest::newRow("a sign: refused") << "-" << QStringList{"05"} << Writes{} << "05" << black
                                     << PageChanges(expect().focus(5));
}

void TestPage::nonHexText()
{
    QFETCH(QString, characters);
    QFETCH(QStringList, texts);
    QFETCH(Writes, written);
    QFETCH(QString, cellText);
    QFETCH(CellColour, colour);
    QFETCH(PageChanges, lastChanges);

    Opened opened(countingFile(0x100));
    opened.page.txtByte_GotFocus(5);
    // Splitting into code points makes U+1D11E one key. As QString units it would be two and would
    // no longer match the single entry in texts.
    const QList<uint> keys = characters.toUcs4();
    QCOMPARE(keys.size(), texts.size());
    PageChanges changes;
    for (qsizetype n = 0; n < keys.size(); ++n) {
        const auto character = static_cast<char32_t>(keys[n]);
        const std::string text = texts[n].toStdString();
        const bool taken = text != opened.page.cell(5).text;
        // This ties the table to the rule in keyrules.h: a character leaves the text unchanged
        // exactly when isRefusedCharacter refuses it. For "4G" the second text equals the first,
        // so G has to be refused.
        QCOMPARE(isRefusedCharacter(character), !taken);
        const std::int16_t keyCode = character < 0x80 ? keyCodeOfCharacter(static_cast<char>(character)) : 0;
        // An accepted character reaches the page as an edit followed by the key, a refused one as
        // the key alone, as the cell's text box would deliver them.
        changes = taken ? opened.type(5, character, text) : opened.press(5, keyCode, 0, character);
    }
    QCOMPARE(changes, lastChanges);
    QCOMPARE(opened.file.writes(), written);
    QCOMPARE(QString::fromStdString(opened.page.cell(5).text), cellText);
    QCOMPARE(opened.page.cell(5).colour, colour);
}

void TestPage::pastedText_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<Writes>("written"); // by Enter after the paste
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<PageChanges>("changes"); // Enter's

    QTest::newRow("two digits: written by Enter, the focus moves on")
        << "ab" << Writes{{5, 0xAB}} << "AB" << PageChanges(expect().cells({5}).focus(6));
    // A single pasted digit behaves like a typed one once Enter writes it: 0C goes into the file,
    // the cell keeps the c and the focus stays for a second digit.
    QTest::newRow("one digit: written by Enter, the focus stays")
        << "c" << Writes{{5, 0x0C}} << "c" << PageChanges(expect().cells({5}).status().pause());
}

void TestPage::pastedText()
{
    QFETCH(QString, pasted);
    QFETCH(Writes, written);
    QFETCH(QString, cellText);
    QFETCH(PageChanges, changes);

    // The text box takes only a text of hexadecimal digits.
    QVERIFY(isCellText(pasted.toStdString()));
    Opened opened(countingFile(0x100));
    opened.page.txtByte_GotFocus(5);
    // Ctrl+V writes nothing; its text waits for the next edit key.
    QCOMPARE(opened.chord(5, 86, 2, U'v', pasted.toStdString()), PageChanges(expect().focus(5).pause()));
    // Still no write after Ctrl+V. The whole list can be compared, as nothing in this test was
    // written before.
    QCOMPARE(opened.file.writes(), Writes{});

    // The one write in this test comes from Enter. Its character is a carriage return, which a
    // cell does not refuse and which adds nothing to the text.
    QCOMPARE(opened.press(5, 13, 0, U'\r'), changes);
    QCOMPARE(opened.file.writes(), written);
    QCOMPARE(QString::fromStdString(opened.page.cell(5).text), cellText);
    QCOMPARE(opened.page.cell(5).colour, CellColour::Blue);
}

// ---- Space ends a half-typed byte ----

void TestPage::spaceCompletesAHalfTypedByte_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("typed"); // the cell's text before Space
    QTest::addColumn<Writes>("written"); // by the typing and by Space
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<PageChanges>("changes"); // Space's
    QTest::addColumn<qint64>("topAfter");

    QTest::newRow("4, Space: 04, the focus moves on")
        << 5 << "4" << Writes{{5, 0x04}, {5, 0x04}} << "04" << PageChanges(expect().cells({5}).focus(6)) << qint64(0);
    // Completing the last cell turns the page to 64. The text 7F is thus the byte at offset 127,
    // while 04 went to offset 63, first by the digit and again by Space.
    QTest::newRow("last cell, 4, Space: the page moves on as for a completed byte")
        << 63 << "4" << Writes{{63, 0x04}, {63, 0x04}} << "7F"
        << PageChanges(expect().cellRange(0, 63).labels().status().select().focus(0).pump()) << qint64(64);
    // No character to complete: as Enter, it writes again and keeps the focus.
    QTest::newRow("emptied by Backspace: 0 again, the focus stays")
        << 5 << "" << Writes{{5, 0x00}, {5, 0x00}} << "" << PageChanges(expect().status().pause()) << qint64(0);
}

void TestPage::spaceCompletesAHalfTypedByte()
{
    QFETCH(int, cell);
    QFETCH(QString, typed);
    QFETCH(Writes, written);
    QFETCH(QString, cellText);
    QFETCH(PageChanges, changes);
    QFETCH(qint64, topAfter);

    Opened opened(countingFile(0x100));
    const auto index = static_cast<std::int16_t>(cell);
    opened.page.txtByte_GotFocus(index);
    // An empty text can't supply a last character, so Backspace stands in for it and empties the
    // cell. Calling back() on the empty string would be an error.
    opened.type(index, typed.isEmpty() ? U'\b' : typed.back().unicode(), typed.toStdString());

    // The blank never enters the cell's text.
    QCOMPARE(opened.press(index, 32, 0, U' '), changes);
    QCOMPARE(opened.file.writes(), written);
    QCOMPARE(QString::fromStdString(opened.page.cell(index).text), cellText);
    QCOMPARE(qint64(opened.page.topOffset()), topAfter);

    // The next digit goes where the focus went, not into the completed byte.
    if (!changes.focusTarget)
        return;
    const std::int16_t next = *changes.focusTarget;
    opened.page.txtByte_GotFocus(next);
    const std::size_t mark = opened.file.writes().size();
    opened.type(next, '2', "2");
    // The expected offset is the page start after Space plus the focused cell: 0 + 6 in the first
    // row, and 64 + 0 after the page has turned.
    QCOMPARE(writesSince(opened.file, mark), (Writes{{static_cast<std::int32_t>(topAfter) + next, 0x02}}));
}

// ---- When a key pauses the re-read ----

void TestPage::pauseAfterKey_data()
{
    QTest::addColumn<int>("halfTypedCell"); // -1: none; else "4" typed there first
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("pause");
    QTest::addColumn<Writes>("written"); // by the key

    // The pause follows the cell that will have the focus once the key is done: it is set while
    // that cell holds typed or pasted text that is not finished. What the key wrote does not
    // decide it, as the written column shows.
    QTest::newRow("a first digit") << -1 << "digit 4" << true << Writes{{5, 0x04}};
    QTest::newRow("a second digit completes the byte") << 5 << "digit 2" << false << Writes{{5, 0x42}};
    QTest::newRow("Delete that empties the cell") << -1 << "Delete, text emptied" << true << Writes{};
    QTest::newRow("Delete with nothing to delete") << -1 << "Delete, text kept" << false << Writes{};
    QTest::newRow("Ctrl+X") << -1 << "Ctrl+X" << true << Writes{};
    QTest::newRow("Ctrl+V") << -1 << "Ctrl+V" << true << Writes{};
    QTest::newRow("Shift with a letter that is no hexadecimal digit") << -1 << "Shift+G" << true << Writes{};
    QTest::newRow("Shift with a hexadecimal letter writes it") << -1 << "Shift+A" << true << Writes{{5, 0x0A}};
    QTest::newRow("Home in a half-typed cell") << 5 << "Home" << true << Writes{};
    // The digit left in cell 5 does not hold the re-read back, because the focus goes to cell 4,
    // which nobody touched. The row below is the mirror case, where the focus arrives on a
    // half-typed cell 6.
    QTest::newRow("Left from a half-typed cell to an untouched one") << 5 << "Left" << false << Writes{};
    QTest::newRow("Right onto a half-typed cell") << 6 << "Right" << true << Writes{};
    QTest::newRow("Right between untouched cells") << -1 << "Right" << false << Writes{};
    // Up in row 0 renders the page again even at offset 0. The 4 typed into cell 5 gives way to
    // the file's 04, so nothing unfinished remains to pause for.
    QTest::newRow("Up at the top renders the file's byte over the half-typed one") << 5 << "Up" << false << Writes{};
    QTest::newRow("Enter on an untouched cell") << -1 << "Enter" << false << Writes{};
    QTest::newRow("Enter on a half-typed cell") << 5 << "Enter" << true << Writes{{5, 0x04}};
}

void TestPage::pauseAfterKey()
{
    QFETCH(int, halfTypedCell);
    QFETCH(QString, key);
    QFETCH(bool, pause);
    QFETCH(Writes, written);

    Opened opened(countingFile(0x100));
    if (halfTypedCell >= 0) {
        // The digit may go into cell 6 rather than 5, so the focus is given back to cell 5 before
        // the key under test is pressed.
        opened.page.txtByte_GotFocus(static_cast<std::int16_t>(halfTypedCell));
        opened.type(static_cast<std::int16_t>(halfTypedCell), '4', "4");
    }
    opened.page.txtByte_GotFocus(5);
    // Taken after the preparatory digit, whose own write of 04 would otherwise be counted as the
    // key's.
    const std::size_t mark = opened.file.writes().size();

    PageChanges changes;
    if (key == QLatin1String("digit 4"))
        changes = opened.type(5, '4', "4");
    else if (key == QLatin1String("digit 2"))
        changes = opened.type(5, '2', "42");
    else if (key == QLatin1String("Delete, text emptied"))
        changes = opened.press(5, 46, 0, 0, std::string());
    else if (key == QLatin1String("Delete, text kept"))
        changes = opened.press(5, 46);
    else if (key == QLatin1String("Ctrl+X"))
        changes = opened.chord(5, 88, 2, U'x', "");
    else if (key == QLatin1String("Ctrl+V"))
        changes = opened.chord(5, 86, 2, U'v', "AB");
    else if (key == QLatin1String("Shift+G"))
        changes = opened.chord(5, 71, 1, U'G', "G");
    else if (key == QLatin1String("Shift+A"))
        changes = opened.chord(5, 65, 1, U'A', "A");
    else if (key == QLatin1String("Home"))
        changes = opened.press(5, 36);
    else if (key == QLatin1String("Left"))
        changes = opened.press(5, 37);
    else if (key == QLatin1String("Right"))
        changes = opened.press(5, 39);
    else if (key == QLatin1String("Up"))
        changes = opened.press(5, 38);
    else if (key == QLatin1String("Enter"))
        changes = opened.press(5, 13, 0, U'\r');
    else
        QFAIL("no such key");

    QCOMPARE(changes.bPauseReRead, pause);
    QCOMPARE(writesSince(opened.file, mark), written);
    QVERIFY(!opened.page.isKeyBusy());
}

// ---- A write that does not reach the file ----

void TestPage::refusedWrite_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<CellColour>("colour");
    QTest::addColumn<PageChanges>("changes");
    QTest::addColumn<qint64>("topAfter");

    // The cell shows the file's byte again: nothing typed for a re-read to spare.
    QTest::newRow("first digit: the file's byte comes back, no pause")
        << 5 << "7" << "45" << CellColour::Black << PageChanges(expect().cells({5}).status()) << qint64(0);
    // The focus moves on although nothing was written, since two digits complete the entry
    // whatever the file answers. The cell goes back to the file's 45, that is 40 + 5.
    QTest::newRow("two digits: the file's byte, focus on")
        << 5 << "7F" << "45" << CellColour::Black << PageChanges(expect().cells({5}).focus(6)) << qint64(0);
    QTest::newRow("past the end: 00 stays grey")
        << 30 << "7" << "00" << CellColour::Grey << PageChanges(expect().cells({30}).status()) << qint64(0);
    // Offset 63 and the whole next page lie past the 20 bytes, so all 64 cells end up as 00 in
    // grey.
    QTest::newRow("last cell, two digits: the page still moves on")
        << 63 << "7F" << "00" << CellColour::Grey
        << PageChanges(expect().cellRange(0, 63).labels().status().select().focus(0).pump()) << qint64(64);
}

void TestPage::refusedWrite()
{
    QFETCH(int, cell);
    QFETCH(QString, textAfter);
    QFETCH(QString, cellText);
    QFETCH(CellColour, colour);
    QFETCH(PageChanges, changes);
    QFETCH(qint64, topAfter);

    Opened opened(twentyBytes());
    // Refusing starts after the file was opened and before the digit, so the page has loaded
    // normally and fails at the write itself.
    opened.file.refuseWrites(true);
    const auto index = static_cast<std::int16_t>(cell);
    opened.page.txtByte_GotFocus(index);
    const std::string typed = textAfter.toStdString();

    QCOMPARE(opened.type(index, typed.back(), typed), changes);
    QCOMPARE(opened.file.contents(), twentyBytes());
    QCOMPARE(QString::fromStdString(opened.page.cell(index).text), cellText);
    QCOMPARE(opened.page.cell(index).colour, colour);
    QCOMPARE(qint64(opened.page.topOffset()), topAfter);
    // Cleared along with the text. If the mark stayed, the next Enter would take the file's own
    // byte for something typed and write it back.
    QVERIFY(!opened.page.cell(index).bTypedInto);

    // Nothing typed stands in the cell any more: a rewrite key writes nothing.
    opened.file.refuseWrites(false);
    opened.press(index, 13, 0, U'\r');
    // Refused writes do not appear in this list either, so an empty list here covers both the
    // refused digit and the Enter after writes are allowed again.
    QCOMPARE(opened.file.writes(), Writes{});
}

// ---- Movement keys ----

void TestPage::movementKeys_data()
{
    QTest::addColumn<QString>("goTo");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("shiftState");
    QTest::addColumn<qint64>("topAfter");
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("bounce");
    QTest::addColumn<QString>("firstRowLabel");
    QTest::addColumn<CellColour>("colour"); // of the cell the key came from, marked red before

    const auto red = CellColour::Red;
    const auto black = CellColour::Black;
    constexpr int Left = 37, Up = 38, Right = 39, Down = 40, PageUp = 33, PageDown = 34;
    constexpr int Home = 36, End = 35, Delete = 46;

    // Red works as a tell-tale in this table: a cell that is still red was not rendered again.
    // Here it shows that Left on the first cell of the file leaves the page entirely alone.
    QTest::newRow("Left in cell 0 at 0: nothing moves, nothing rendered")
        << "" << 0 << Left << 0 << qint64(0) << 0 << false << "0000" << red;
    QTest::newRow("Left in cell 1 moves inside the page") << "" << 1 << Left << 0 << qint64(0) << 0 << false << "0000" << red;
    QTest::newRow("Left in cell 0 at 20: a row back, cell 15")
        << "20" << 0 << Left << 0 << qint64(16) << 15 << false << "0010" << black;
    // 5 - 16 would be negative, so the page stops at 0. The focus still goes to cell 15, as for a
    // full row back.
    QTest::newRow("Left in cell 0 at 5: to 0, cell 15") << "5" << 0 << Left << 0 << qint64(0) << 15 << false << "0000" << black;
    QTest::newRow("Right in cell 62 moves inside the page") << "" << 62 << Right << 0 << qint64(0) << 63 << false << "0000" << red;
    // Cell 63 stood for offset 63. After the move to 16, cell 48 is offset 64, the next byte, so
    // the focus moves on by exactly one byte.
    QTest::newRow("Right in the last cell: a row on, first cell of the last row")
        << "" << 63 << Right << 0 << qint64(16) << 48 << false << "0010" << black;
    QTest::newRow("Shift+Right in the last cell moves as Right")
        << "" << 63 << Right << 1 << qint64(16) << 48 << false << "0010" << black;
    QTest::newRow("Up in row 1 moves inside the page") << "" << 19 << Up << 0 << qint64(0) << 3 << false << "0000" << red;
    QTest::newRow("Up in row 0 at 0: page stays, rendered, colours reset, bounce")
        << "" << 3 << Up << 0 << qint64(0) << 3 << true << "0000" << black;
    // Page Up moves one row and not a whole page: 40 is 64, and 64 - 16 = 48 gives the label 0030.
    QTest::newRow("Page Up in row 0 at 40: a row back, bounce")
        << "40" << 3 << PageUp << 0 << qint64(48) << 3 << true << "0030" << black;
    QTest::newRow("Page Down in row 0 moves one row inside the page")
        << "" << 2 << PageDown << 0 << qint64(0) << 18 << false << "0000" << red;
    // The page has moved by 16, so the unchanged cell 50 now stands for offset 66 in place of 50.
    // The focus keeps its column, one row further on in the file.
    QTest::newRow("Down in the last row: a row on, bounce")
        << "" << 50 << Down << 0 << qint64(16) << 50 << true << "0010" << black;
    QTest::newRow("Ctrl+Down in the last row moves as Down")
        << "" << 60 << Down << 2 << qint64(16) << 60 << true << "0010" << black;
    QTest::newRow("Home keeps the focus") << "" << 7 << Home << 0 << qint64(0) << 7 << false << "0000" << red;
    QTest::newRow("End keeps the focus") << "" << 7 << End << 0 << qint64(0) << 7 << false << "0000" << red;
    QTest::newRow("Delete keeps the focus") << "" << 7 << Delete << 0 << qint64(0) << 7 << false << "0000" << red;
    QTest::newRow("Ctrl+Home keeps the focus") << "" << 7 << Home << 2 << qint64(0) << 7 << false << "0000" << red;
    // Cells past the 32-bit edge are grey, as past the end of the file.
    QTest::newRow("Right in the last cell at 7FFFFFF0: the page cannot move on")
        << "7FFFFFF0" << 63 << Right << 0 << qint64(2147483632) << 48 << false << "7FFFFFF0" << CellColour::Grey;
    QTest::newRow("Down in the last row at 7FFFFFF0: page stays, bounce")
        << "7FFFFFF0" << 55 << Down << 0 << qint64(2147483632) << 55 << true << "7FFFFFF0" << CellColour::Grey;
    // 7FFFFFF0 - 16 is 7FFFFFE0, or 2147483616. Moving back from the edge needs no special care,
    // and the cell is grey because the file has just 2000 bytes in hexadecimal.
    QTest::newRow("Up in row 0 at 7FFFFFF0: a row back, bounce")
        << "7FFFFFF0" << 4 << Up << 0 << qint64(2147483616) << 4 << true << "7FFFFFE0" << CellColour::Grey;
}

void TestPage::movementKeys()
{
    QFETCH(QString, goTo);
    QFETCH(int, cell);
    QFETCH(int, keyCode);
    QFETCH(int, shiftState);
    QFETCH(qint64, topAfter);
    QFETCH(int, focus);
    QFETCH(bool, bounce);
    QFETCH(QString, firstRowLabel);
    QFETCH(CellColour, colour);

    Opened opened(countingFile(0x2000));
    opened.goTo(goTo);
    // The marking comes after the go to, because a go to renders the page and would wipe the red
    // that the colour column relies on.
    opened.markEveryByteRed();
    const auto index = static_cast<std::int16_t>(cell);
    opened.page.txtByte_GotFocus(index);

    const PageChanges changes = opened.press(index, static_cast<std::int16_t>(keyCode),
                                             static_cast<std::int16_t>(shiftState));
    QCOMPARE(qint64(opened.page.topOffset()), topAfter);
    QCOMPARE(changes.focusTarget, std::optional<std::int16_t>(static_cast<std::int16_t>(focus)));
    QCOMPARE(changes.bBounceFocus, bounce);
    QCOMPARE(changes.bPauseReRead, false);
    // No movement key asks for the pump in these rows. In this file it appears with a completed
    // last cell, where the page turns in the middle of typing.
    QCOMPARE(changes.bPumpAfterFocus, false);
    QCOMPARE(QString::fromStdString(opened.page.rowLabel(0)), firstRowLabel);
    QCOMPARE(opened.page.cell(index).colour, colour);
    QCOMPARE(opened.file.writes(), Writes{});
}

// ---- The re-read ----

void TestPage::reRead_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<PageChanges>("changes");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<CellColour>("colour");
    QTest::addColumn<QString>("status");

    const QString size20 = QStringLiteral("selected: 0000    file size: 20 bytes");
    QTest::newRow("another program writes byte 3: red")
        << "other writes 3" << PageChanges(expect().cells({3}).status()) << 3 << "A5" << CellColour::Red << size20;
    // A write that leaves the value as it was can't be seen: the re-read compares contents, not
    // times or write counts. The status is reported all the same.
    QTest::newRow("the byte's own value written again: no mark")
        << "other writes same" << PageChanges(expect().status()) << 3 << "43" << CellColour::Black << size20;
    // The first re-read shows A5 and the second shows 43 again. The second change differs from
    // what was on show, so it is marked red too, though the byte is back at its first value.
    QTest::newRow("changed back: stays red")
        << "other writes 3 and back" << PageChanges(expect().cells({3}).status()) << 3 << "43" << CellColour::Red
        << size20;
    QTest::newRow("growth: a grey cell that gets a byte turns red")
        << "other appends" << PageChanges(expect().cells({22}).status()) << 22 << "77" << CellColour::Red
        << "selected: 0000    file size: 23 bytes";
    // Writing offset 22 of a 20-byte file makes it 23 bytes long, with 00 at 20 and 21. Those
    // cells showed 00 before, so no difference is found and they stay grey.
    QTest::newRow("growth: a grey cell that keeps 00 stays grey")
        << "other appends" << PageChanges(expect().cells({22}).status()) << 21 << "00" << CellColour::Grey
        << "selected: 0000    file size: 23 bytes";
    // The file is cut to 10 bytes, so cells 10 to 19 lose theirs and fall to 00. All ten differ
    // from what they showed and turn red, while cells past the old end have not changed.
    QTest::newRow("shrinkage: bytes that are gone show 00 in red")
        << "other truncates" << PageChanges(expect().cellRange(10, 19).status()) << 10 << "00" << CellColour::Red
        << "selected: 0000    file size: 10 bytes";
    QTest::newRow("shrinkage: a byte that stays keeps black")
        << "other truncates" << PageChanges(expect().cellRange(10, 19).status()) << 9 << "49" << CellColour::Black
        << "selected: 0000    file size: 10 bytes";
    QTest::newRow("a half-typed cell stays as typed while the file holds its byte")
        << "half-typed 5" << PageChanges(expect().status()) << 5 << "7" << CellColour::Blue << size20;
    QTest::newRow("a written cell that nobody changed stays blue")
        << "typed 5" << PageChanges(expect().status()) << 5 << "48" << CellColour::Blue << size20;
    // The comparison is with the 48 the user wrote, so the later 99 stands out and red replaces
    // blue.
    QTest::newRow("a written cell that another program changed turns red")
        << "typed 5, other writes 5" << PageChanges(expect().cells({5}).status()) << 5 << "99" << CellColour::Red
        << size20;
    QTest::newRow("a replaced file: caption, and its different bytes red")
        << "replaced" << PageChanges(expect().cells({7}).status().caption()) << 7 << "BB" << CellColour::Red
        << size20;
}

void TestPage::reRead()
{
    QFETCH(QString, meanwhile);
    QFETCH(PageChanges, changes);
    QFETCH(int, cell);
    QFETCH(QString, cellText);
    QFETCH(CellColour, colour);
    QFETCH(QString, status);

    Opened opened(twentyBytes());
    MemoryBytes &file = opened.file;
    // The doings are played before the re-read under test. Names shared by several rows are told
    // apart by how they start or end, so a new row has to keep to these prefixes.
    if (meanwhile == QLatin1String("other writes 3")) {
        file.otherProgramWrites(3, 0xA5);
    } else if (meanwhile == QLatin1String("other writes same")) {
        file.otherProgramWrites(3, 0x43);
    } else if (meanwhile == QLatin1String("other writes 3 and back")) {
        file.otherProgramWrites(3, 0xA5);
        // This re-read between the two writes is what makes the first change visible. Without it
        // the byte would be back at 43 before the page ever looked, and nothing would be marked.
        opened.page.timerReReadFile_Timer();
        file.otherProgramWrites(3, 0x43);
    } else if (meanwhile == QLatin1String("other appends")) {
        file.otherProgramWrites(22, 0x77);
    } else if (meanwhile == QLatin1String("other truncates")) {
        file.otherProgramTruncates(10);
    } else if (meanwhile == QLatin1String("half-typed 5")) {
        opened.type(5, '7', "7");
    } else if (meanwhile.startsWith(QLatin1String("typed 5"))) {
        opened.type(5, '4', "4");
        opened.type(5, '8', "48");
        // The focus goes back to cell 0, since the expected status names offset 0000. The
        // half-typed case never focuses cell 5, so its status says the same.
        opened.page.txtByte_GotFocus(0);
        if (meanwhile.endsWith(QLatin1String("other writes 5")))
            file.otherProgramWrites(5, 0x99);
    } else if (meanwhile == QLatin1String("replaced")) {
        Bytes replacement = twentyBytes();
        replacement[7] = 0xBB;
        file.replaceWith(replacement);
    } else {
        QFAIL("no such doing");
    }

    QCOMPARE(opened.page.timerReReadFile_Timer(), changes);
    QCOMPARE(QString::fromStdString(opened.page.cell(static_cast<std::int16_t>(cell)).text), cellText);
    QCOMPARE(opened.page.cell(static_cast<std::int16_t>(cell)).colour, colour);
    QCOMPARE(QString::fromStdString(opened.page.statusText()), status);
    // A second re-read finds nothing more: the shown texts now match the file, and a replacement's
    // caption is not reported twice. The status alone comes with every such re-read.
    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().status()));
}

void TestPage::noReReadWhileKeyBusy()
{
    Opened opened(twentyBytes());
    opened.file.otherProgramWrites(3, 0xA5);
    Bytes replacement = twentyBytes();
    replacement[3] = 0xA5;
    replacement[7] = 0xBB;
    opened.file.replaceWith(replacement);

    QVERIFY(opened.page.startKey());
    // The second startKey must fail without ending the first key, as the checks that follow rely
    // on the page still being busy.
    QVERIFY(!opened.page.startKey()); // a key arriving meanwhile is not handled
    // While a key is in progress the timer does nothing at all, not even the status, and the
    // change at byte 3 waits.
    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges{});
    QCOMPARE(opened.page.cell(3).text, std::string("43"));
    QCOMPARE(opened.page.cell(3).colour, CellColour::Black);
    // 47 is the old file's byte 7, where the replacement has BB. Were the new file taken up in the
    // middle of a key, its write could land in a file whose bytes the user had not yet seen.
    QCOMPARE(opened.file.READ_IO_BYTE(7), std::uint8_t(0x47)); // the replacement not taken yet
    opened.page.endKey();

    // Nothing was lost by waiting: the first re-read after endKey reports both differing bytes and
    // the new caption at once.
    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().cells({3, 7}).status().caption()));
    QCOMPARE(opened.page.cell(3).colour, CellColour::Red);
    QCOMPARE(opened.page.cell(7).text, std::string("BB"));
}

void TestPage::reReadComparesWithTheUndoneText()
{
    Opened opened(twentyBytes());
    // Ctrl+V puts AB into cell 5 and writes nothing; an undo brings 45 back,
    // which the cell tells as an edit.
    QVERIFY(opened.page.startKey());
    opened.page.txtByte_Edited(5, "AB");
    opened.page.txtByte_KeyDown(5, CellKey{86, 2, U'v'}, "AB");
    opened.page.endKey();
    // The undo arrives outside any key, as a plain edit. If the page kept AB as the cell's text,
    // the re-read would find 45 in the file and paint it red as another program's change.
    opened.page.txtByte_Edited(5, "45");

    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().status()));
    QCOMPARE(opened.page.cell(5).text, std::string("45"));
    QCOMPARE(opened.page.cell(5).colour, CellColour::Black);
    QCOMPARE(opened.file.writes(), Writes{});
}

void TestPage::halfTypedByteAcrossAReRead_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<PageChanges>("changes"); // the re-read's
    QTest::addColumn<QString>("cellText");
    QTest::addColumn<CellColour>("colour");
    QTest::addColumn<bool>("typedInto");
    QTest::addColumn<QString>("nextText");   // the text box's after the next digit, 3
    QTest::addColumn<Writes>("nextWritten"); // by that digit
    QTest::addColumn<int>("focusAfter");

    const auto blue = CellColour::Blue;
    const auto red = CellColour::Red;
    QTest::newRow("nobody else writes it: it waits for its second digit")
        << "nothing" << PageChanges(expect().status()) << "7" << blue << true << "73" << Writes{{5, 0x73}} << 6;
    // The first digit has written 07 itself, so the same value from elsewhere leaves no difference
    // to detect. The typing goes on and the 3 completes 73.
    QTest::newRow("another program writes the same byte: no one can tell")
        << "other writes 07" << PageChanges(expect().status()) << "7" << blue << true << "73" << Writes{{5, 0x73}}
        << 6;
    // Selected, so the next digit replaces it and starts a new byte.
    QTest::newRow("another program changes it: its byte in red, selected")
        << "other writes 99" << PageChanges(expect().cells({5}).status().select()) << "99" << red << false << "3"
        << Writes{{5, 0x03}} << 5;
    // With 5 bytes left, cells 5 to 19 fall to 00 and turn red. Cell 5 also loses its typed 7, so
    // the next 3 starts a new byte at offset 5.
    QTest::newRow("the file shrinks below it: 00 in red, selected")
        << "other truncates" << PageChanges(expect().cellRange(5, 19).status().select()) << "00" << red << false << "3"
        << Writes{{5, 0x03}} << 5;
    // Empty text reads as 0 and the file holds 0, so the two agree even though the cell does not
    // show "00". Comparing the texts as they stand would repaint the cell and end the entry.
    QTest::newRow("emptied by Backspace, the file holds 00: it stays empty")
        << "emptied" << PageChanges(expect().status()) << "" << blue << true << "3" << Writes{{5, 0x03}} << 5;
}

void TestPage::halfTypedByteAcrossAReRead()
{
    QFETCH(QString, meanwhile);
    QFETCH(PageChanges, changes);
    QFETCH(QString, cellText);
    QFETCH(CellColour, colour);
    QFETCH(bool, typedInto);
    QFETCH(QString, nextText);
    QFETCH(Writes, nextWritten);
    QFETCH(int, focusAfter);

    Opened opened(twentyBytes());
    opened.page.txtByte_GotFocus(5);
    opened.type(5, '7', "7");
    if (meanwhile == QLatin1String("other writes 07"))
        opened.file.otherProgramWrites(5, 0x07);
    else if (meanwhile == QLatin1String("other writes 99"))
        opened.file.otherProgramWrites(5, 0x99);
    else if (meanwhile == QLatin1String("other truncates"))
        opened.file.otherProgramTruncates(5);
    else if (meanwhile == QLatin1String("emptied"))
        opened.type(5, U'\b', "");

    QCOMPARE(opened.page.timerReReadFile_Timer(), changes);
    const CellView &shown = opened.page.cell(5);
    QCOMPARE(QString::fromStdString(shown.text), cellText);
    QCOMPARE(shown.colour, colour);
    // The description for a screen reader has to change together with the colour; a re-read that
    // updated one and not the other would fail here.
    QCOMPARE(shown.readerDescription, cellReaderDescription(colour));
    QCOMPARE(shown.bTypedInto, typedInto);

    const std::size_t mark = opened.file.writes().size();
    const PageChanges next = opened.type(5, '3', nextText.toStdString());
    QCOMPARE(writesSince(opened.file, mark), nextWritten);
    // A change set without a focus target means that the focus stays, so cell 5 itself is the
    // fallback.
    QCOMPARE(next.focusTarget.value_or(5), std::int16_t(focusAfter));
}

void TestPage::halfTypedCellLeftBehind()
{
    // The user moved on from a half-typed cell: it waits there too, and only
    // the cell that has the focus is selected when a re-read changes it.
    Opened opened(twentyBytes());
    opened.page.txtByte_GotFocus(5);
    opened.type(5, '7', "7");
    opened.page.txtByte_GotFocus(6);
    opened.type(6, '8', "8");
    // Right leaves cell 6 with its single 8, so two half-typed cells, 5 and 6, are left behind
    // while the focus stands on 7.
    opened.press(6, 39);
    opened.page.txtByte_GotFocus(7);

    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().status()));
    QCOMPARE(opened.page.cell(5).text, std::string("7"));
    QCOMPARE(opened.page.cell(6).text, std::string("8"));
    opened.file.otherProgramWrites(6, 0x99);
    // The selection flag is absent here. Cell 6 is repainted, but selecting would act on the cell
    // the user is in now, which has not changed.
    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().cells({6}).status()));
    QCOMPARE(opened.page.cell(6).colour, CellColour::Red);
    QCOMPARE(opened.page.cell(5).colour, CellColour::Blue);
    // A page move forgets all typing.
    opened.page.cmdNext_Click();
    // One row on and one back return to the same offsets, so any difference in cell 5 comes from
    // forgetting and not from another place in the file.
    opened.page.cmdPrev_Click();
    QVERIFY(!opened.page.cell(5).bTypedInto);
    // The digit was already in the file as 07. The render shows that byte in full, in place of the
    // single 7 as it was typed.
    QCOMPARE(opened.page.cell(5).text, std::string("07"));
}

void TestPage::reReadOfAnotherProgramsByteClearsTheTypedMark_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<uint>("character");

    QTest::newRow("Enter") << 13 << uint(U'\r');
    QTest::newRow("Space") << 32 << uint(U' ');
    QTest::newRow("Escape") << 27 << uint(U'\x1b');
}

void TestPage::reReadOfAnotherProgramsByteClearsTheTypedMark()
{
    QFETCH(int, keyCode);
    QFETCH(uint, character);

    Opened opened(twentyBytes());
    opened.page.txtByte_GotFocus(5);
    opened.type(5, '4', "4");
    // The re-read shows another program's 99: nothing typed stands in the cell any more.
    opened.file.otherProgramWrites(5, 0x99);
    opened.page.timerReReadFile_Timer();
    QCOMPARE(opened.page.cell(5).text, std::string("99"));
    // No re-read follows this write, so the cell shows 99 while the file holds 98. That gap is
    // what the test needs: a key that wrote the shown text back would undo the other program's
    // newer byte.
    opened.file.otherProgramWrites(5, 0x98);
    const std::size_t mark = opened.file.writes().size();

    // The key passes over the stale 99 and leaves the other program's byte.
    const PageChanges changes =
        opened.press(5, static_cast<std::int16_t>(keyCode), 0, static_cast<char32_t>(character));
    QCOMPARE(writesSince(opened.file, mark), Writes{});
    // Passing over the cell leaves 98 in place, and the focus moves on to cell 6 as from an
    // untouched cell.
    QCOMPARE(opened.file.READ_IO_BYTE(5), std::uint8_t(0x98));
    QCOMPARE(changes, PageChanges(expect().focus(6)));
}

// ---- Every page move leaves the selected cell ready for a digit ----

void TestPage::pageMoveSelectsTheSelectedCell_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<bool>("select");

    // The bar rests at 2, so 3 is one step down and 1 one step up. Just the direction counts, as
    // the scroll bar tests further down show.
    QTest::newRow("the scroll bar a row on") << "scroll 3" << true;
    // No row above page 0: a half-typed byte stays as it is.
    QTest::newRow("the scroll bar a row back at 0") << "scroll 1" << false;
    QTest::newRow("the bar's end, put back to its rest") << "scroll 0" << false;
    QTest::newRow("the same value again") << "scroll 2" << false;
    QTest::newRow("a row on") << "next" << true;
    // The button renders the page again even at offset 0, so the typed digit is gone and the cell
    // must be selected. The scroll bar and the wheel do nothing at 0 and leave the digit standing.
    QTest::newRow("a row back") << "prev" << true;
    QTest::newRow("a go to") << "go to" << true;
    // A wheel notch is 120 units, and a negative turn goes on through the file. Half a notch is
    // too little for a move, as the last row shows.
    QTest::newRow("the wheel a notch on") << "wheel -120" << true;
    QTest::newRow("the wheel a notch back at 0") << "wheel 120" << false;
    QTest::newRow("the wheel part of a notch on") << "wheel -60" << false;
}

void TestPage::pageMoveSelectsTheSelectedCell()
{
    QFETCH(QString, move);
    QFETCH(bool, select);

    // A digit half-typed in the selected cell, as when a digit and a wheel
    // step were queued together.
    Opened opened(countingFile(0x200));
    opened.page.txtByte_GotFocus(3);
    opened.type(3, 'a', "a");
    PageChanges changes;
    // The number follows the word in the row's text: mid(7) skips "scroll " and mid(6) skips
    // "wheel ".
    if (move.startsWith(QLatin1String("scroll ")))
        changes = opened.page.VScroll1_Change(move.mid(7).toInt());
    else if (move.startsWith(QLatin1String("wheel ")))
        changes = opened.page.wheelTurned(move.mid(6).toInt());
    else if (move == QLatin1String("next"))
        changes = opened.page.cmdNext_Click();
    else if (move == QLatin1String("prev"))
        changes = opened.page.cmdPrev_Click();
    else
        changes = opened.page.goToAnswer("40");
    QCOMPARE(changes.bSelectSelectedCell, select);
    // The two belong together: a cell is to be selected exactly when its typed digit was dropped.
    // A selection with the mark kept would let the next digit replace text that still counts as
    // typed.
    QCOMPARE(opened.page.cell(3).bTypedInto, !select);
    if (!select)
        return;

    // The text box replaced the selected byte: the digit starts a new byte where the page now stands.
    const std::int32_t offset = opened.page.topOffset() + 3;
    // The page start is read after the move, and the mark leaves out the 0A that the first digit
    // wrote at offset 3.
    const std::size_t mark = opened.file.writes().size();
    opened.type(3, 'b', "b");
    opened.type(3, 'c', "bc");
    QCOMPARE(writesSince(opened.file, mark), (Writes{{offset, 0x0B}, {offset, 0xBC}}));
}

void TestPage::typedByteGoesToTheReplacingFile()
{
    Opened opened(twentyBytes());
    opened.file.replaceWith(Bytes(8, 0x11));
    opened.page.txtByte_GotFocus(2);
    // The key itself finds the replacement, without waiting for a re-read: the caption is reported
    // along with the digit's own changes, and the digit is not written to the old file.
    QCOMPARE(opened.type(2, '6', "6"), PageChanges(expect().cells({2}).status().caption().pause()));
    QCOMPARE(opened.file.contents(), (Bytes{0x11, 0x11, 0x06, 0x11, 0x11, 0x11, 0x11, 0x11}));
}

// ---- Bytes written from elsewhere (the inspector) ----

void TestPage::writeFromElsewhere_data()
{
    QTest::addColumn<QString>("pageStart");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<Bytes>("value");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("written");
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<PageChanges>("changes");

    const Bytes e803{0xE8, 0x03};
    QTest::newRow("two bytes inside the page turn blue")
        << "0" << qint64(5) << e803 << false << true << Writes{{5, 0xE8}, {6, 0x03}}
        << PageChanges(expect().cells({5, 6}).status());
    // All four bytes reach the file, at 62 to 65. The page ends at 63, so two cells are reported
    // and the other two bytes show once the page moves there.
    QTest::newRow("four bytes across the page's end: only its cells show")
        << "0" << qint64(62) << Bytes{1, 2, 3, 4} << false << true << Writes{{62, 1}, {63, 2}, {64, 3}, {65, 4}}
        << PageChanges(expect().cells({62, 63}).status());
    // The page starts at 16. Offset 15 lies before it and would be cell -1, so it must be left out
    // of the changes; offset 16 is cell 0.
    QTest::newRow("before the page start: only its cells show")
        << "10" << qint64(15) << Bytes{1, 2} << false << true << Writes{{15, 1}, {16, 2}}
        << PageChanges(expect().cells({0}).status());
    QTest::newRow("past the end: the file grows")
        << "0" << qint64(20) << e803 << false << true << Writes{{20, 0xE8}, {21, 0x03}}
        << PageChanges(expect().cells({20, 21}).status());
    QTest::newRow("the file takes nothing: nothing changes")
        << "0" << qint64(5) << e803 << true << false << Writes{} << PageChanges(expect());
    // 2147483646 is 7FFFFFFE, so the second byte would need 7FFFFFFF. Neither byte is written: a
    // value goes in whole or not at all, and the file never holds half of a number.
    QTest::newRow("the last byte would need offset 7FFFFFFF: refused whole")
        << "7FFFFFF0" << qint64(2147483646) << e803 << false << false << Writes{} << PageChanges(expect());
}

void TestPage::writeFromElsewhere()
{
    QFETCH(QString, pageStart);
    QFETCH(qint64, offset);
    QFETCH(Bytes, value);
    QFETCH(bool, refuse);
    QFETCH(bool, written);
    QFETCH(Writes, writes);
    QFETCH(PageChanges, changes);

    Opened opened(twentyBytes());
    opened.goTo(pageStart);
    opened.file.refuseWrites(refuse);
    // Calls are counted apart from the single bytes, so the test can tell one write of two bytes
    // from two writes of one. Another program thus has no moment between them in which half the
    // value is there.
    const std::size_t callsBefore = opened.file.writeCalls();
    const ElsewhereWrite result =
        opened.page.writeFromElsewhere(static_cast<std::int32_t>(offset), value.data(), value.size());
    QCOMPARE(result.bWritten, written);
    QCOMPARE(opened.file.writes(), writes);
    QCOMPARE(opened.file.writeCalls() - callsBefore, std::size_t(written ? 1 : 0));
    QCOMPARE(result.changes, changes);
    for (const std::int16_t index : changes.cells) {
        const auto at = static_cast<std::int32_t>(opened.page.topOffset() + index);
        QCOMPARE(opened.page.cell(index).colour, CellColour::Blue);
        // The cell is compared with a fresh read of the file, so it must show what landed there
        // and not merely what was asked for.
        QCOMPARE(opened.page.cell(index).text, byteToHex(opened.file.READ_IO_BYTE(at)));
    }
    // The status has to name the new size at once: a two-byte write at offset 20 turns 20 bytes
    // into 22.
    if (written)
        QVERIFY(opened.page.statusText().find(std::to_string(opened.file.get_IO_file_size()) + " bytes")
                != std::string::npos);
    // A re-read finds the page as the file is: the written cells stay blue, none is red.
    opened.page.timerReReadFile_Timer();
    // The page has noted the written bytes as its own. Otherwise this re-read would find them
    // changed and mark the user's work as another program's.
    for (std::int16_t index = 0; index < kCells; ++index)
        QVERIFY2(opened.page.cell(index).colour != CellColour::Red, std::to_string(index).c_str());
}

// ---- Hex pasted and copied ----

void TestPage::pasteHex_data()
{
    QTest::addColumn<QString>("pageStart");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<PageChanges>("changes");
    QTest::addColumn<QString>("status"); // empty: the usual status line

    constexpr bool readWrite = false;
    constexpr bool readOnly = true;
    QTest::newRow("at the selected cell, blue") << "0" << 5 << QByteArray("e8 03") << readWrite
                                                << Writes{{5, 0xE8}, {6, 0x03}} << PageChanges(expect().cells({5, 6}).status().select())
                                                << "";
    // Three bytes from cell 62 run to offset 64. The third has no cell on this page, and the file,
    // 20 bytes long before, grows to take them all.
    QTest::newRow("across the page's end and the file's")
        << "0" << 62 << QByteArray("01 02 03") << readWrite << Writes{{62, 1}, {63, 2}, {64, 3}}
        << PageChanges(expect().cells({62, 63}).status().select()) << "";
    // The good first byte is not used either: the text is checked as a whole before anything is
    // written. The status flag is set so that the window shows the reason.
    QTest::newRow("not hex") << "0" << 5 << QByteArray("e8 0g") << readWrite << Writes{} << PageChanges(expect().status())
                             << "nothing pasted: the clipboard holds no hex bytes";
    QTest::newRow("read-only") << "0" << 5 << QByteArray("e8") << readOnly << Writes{} << PageChanges(expect().status())
                               << "nothing pasted: the file is held read-only";
    // 7FFFFFF0 + 14 is 7FFFFFFE, so the second byte would fall on 7FFFFFFF. One cell earlier, in
    // the row below, both bytes still fit.
    QTest::newRow("reaching 7FFFFFFF") << "7FFFFFF0" << 14 << QByteArray("e8 03") << readWrite << Writes{}
                                       << PageChanges(expect().status()) << "nothing pasted: the bytes would reach 7FFFFFFF";
    QTest::newRow("up to 7FFFFFFE") << "7FFFFFF0" << 13 << QByteArray("e8 03") << readWrite
                                    << Writes{{0x7FFFFFFD, 0xE8}, {0x7FFFFFFE, 0x03}}
                                    << PageChanges(expect().cells({13, 14}).status().select()) << "";
}

// One write of the whole text, each written cell shown blue as written, and
// the selected cell's new byte selected whole, as a digit starts a new byte.
void TestPage::pasteHex()
{
    QFETCH(QString, pageStart);
    QFETCH(int, selected);
    QFETCH(QByteArray, text);
    QFETCH(bool, readOnly);
    QFETCH(Writes, writes);
    QFETCH(PageChanges, changes);
    QFETCH(QString, status);

    Opened opened(twentyBytes());
    opened.goTo(pageStart);
    opened.page.txtByte_GotFocus(static_cast<std::int16_t>(selected));
    const std::size_t callsBefore = opened.file.writeCalls();
    const PageChanges pasted = opened.page.pasteHex(text.toStdString(), readOnly);
    QCOMPARE(opened.file.writes(), writes);
    // A paste is written with one call however many bytes it has, and a refused one makes no
    // successful call.
    QCOMPARE(opened.file.writeCalls() - callsBefore, std::size_t(writes.empty() ? 0 : 1));
    QCOMPARE(pasted, changes);
    for (const std::int16_t index : changes.cells) {
        QCOMPARE(opened.page.cell(index).colour, CellColour::Blue);
        QCOMPARE(opened.page.cell(index).text,
                 byteToHex(opened.file.READ_IO_BYTE(static_cast<std::int32_t>(opened.page.topOffset() + index))));
    }
    // rfind with position 0 asks whether the status begins with this text. The full line differs
    // from row to row, and what matters is that no note stands in its place.
    if (status.isEmpty())
        QVERIFY(opened.page.statusText().rfind("selected: ", 0) == 0);
    else
        QCOMPARE(QString::fromStdString(opened.page.statusText()), status);
}

// The paste wins over the digit typed half: the cell shows the pasted byte,
// selected, and holds nothing the user typed that a rewrite key would write.
void TestPage::pasteOverAHalfTypedCellEndsIt()
{
    Opened opened(twentyBytes());
    opened.page.txtByte_GotFocus(6);
    opened.type(6, 'b', "b");
    const PageChanges pasted = opened.page.pasteHex("e8 03", false);
    QCOMPARE(pasted, PageChanges(expect().cells({6, 7}).status().select()));
    QCOMPARE(opened.page.cell(6).text, std::string("E8"));
    QVERIFY(!opened.page.cell(6).bTypedInto);
    const std::size_t mark = opened.file.writes().size();
    // Enter rewrites a cell that holds something typed. With the mark cleared by the paste it
    // passes over, and the file keeps E8.
    opened.press(6, vk::Enter, 0, 0);
    QCOMPARE(writesSince(opened.file, mark), Writes{});
    QCOMPARE(opened.file.READ_IO_BYTE(6), std::uint8_t(0xE8));
}

void TestPage::pasteWithNoFileWritesNothing()
{
    MemoryBytes file(twentyBytes());
    Page page(file, kCells, kRows);
    // The page was built but never opened, so even valid hex has nowhere to go. The file object
    // does have bytes, which shows that an open page is what counts.
    page.pasteHex("41", false);
    QCOMPARE(file.writes(), Writes{});
    QCOMPARE(page.statusText(), std::string("nothing pasted: no file is open"));
}

void TestPage::refusedPasteIsSaidUntilTheNextKey()
{
    Opened opened(twentyBytes());
    opened.page.pasteHex("zz", false);
    QCOMPARE(opened.page.statusText(), std::string("nothing pasted: the clipboard holds no hex bytes"));
    // A screen reader's summary carries the note as well, so the refusal is not left to sighted
    // users alone.
    QCOMPARE(opened.page.readerSummary(), opened.page.statusText());
    // The paste key's release leaves it.
    opened.page.txtByte_KeyUp(0);
    QCOMPARE(opened.page.statusText(), std::string("nothing pasted: the clipboard holds no hex bytes"));
    // Handling the next key takes the note away, and the usual status line comes back with the
    // selected offset and the size.
    opened.type(0, '4', "4");
    QCOMPARE(opened.page.statusText(), std::string("selected: 0000    file size: 20 bytes"));
    // A paste that writes takes a note away too.
    opened.page.pasteHex("zz", true);
    // The earlier paste was refused and left a note. This one writes 41 at offset 0, and the file
    // stays 20 bytes long since that byte existed before.
    opened.page.pasteHex("41", false);
    QCOMPARE(opened.page.statusText(), std::string("selected: 0000    file size: 20 bytes"));
}

void TestPage::noteStandsThroughReReadsUntilTheUserMovesOn_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("status");

    QTest::newRow("key") << "key" << "selected: 0000    file size: 20 bytes";
    QTest::newRow("focus arrival") << "focus" << "selected: 0003    file size: 20 bytes";
    QTest::newRow("page move") << "page" << "selected: 0010    file size: 20 bytes";
}

// A tool's word (the search's outcome) is read as a paste's refusal is.
void TestPage::noteStandsThroughReReadsUntilTheUserMovesOn()
{
    QFETCH(QString, move);
    QFETCH(QString, status);

    Opened opened(twentyBytes());
    // The note is shown through the ordinary status, so the window has to be told to repaint that
    // line.
    QVERIFY(opened.page.showNote("Not found").bStatus);
    QCOMPARE(opened.page.statusText(), std::string("Not found"));
    opened.page.timerReReadFile_Timer();
    QCOMPARE(opened.page.statusText(), std::string("Not found"));
    // The release of the key that caused the note comes after it. If a release cleared notes, the
    // user would hardly get to see this one.
    opened.page.txtByte_KeyUp(0);
    QCOMPARE(opened.page.statusText(), std::string("Not found"));
    // Any name other than key and focus falls through to the row move. That puts the page start at
    // 16, and the selected cell 0 is then offset 0010.
    if (move == QLatin1String("key"))
        opened.type(0, '4', "4");
    else if (move == QLatin1String("focus"))
        opened.page.txtByte_GotFocus(3);
    else
        opened.page.cmdNext_Click();
    QCOMPARE(QString::fromStdString(opened.page.statusText()), status);
}

// A half-typed digit is the byte it wrote; cells past the end are left out.
void TestPage::pageAsHexIsWhatTheCellsShow()
{
    Opened opened(twentyBytes());
    opened.page.txtByte_GotFocus(1);
    opened.type(1, 'b', "b");
    // A line is the row's offset, two blanks and the bytes with one blank between them. The typed
    // b appears as 0B, the value in the file, not as the single character in the cell.
    std::string expected = "0000  " + byteToHex(opened.file.READ_IO_BYTE(0)) + " 0B";
    for (std::int32_t offset = 2; offset < 16; ++offset)
        expected += ' ' + byteToHex(opened.file.READ_IO_BYTE(offset));
    // One blank here and one in front of each byte make the same two blanks after the offset. The
    // second line has four bytes, because the file ends at 20.
    expected += "\n0010 ";
    for (std::int32_t offset = 16; offset < 20; ++offset)
        expected += ' ' + byteToHex(opened.file.READ_IO_BYTE(offset));
    expected += '\n';
    QCOMPARE(opened.page.pageAsHex(), expected);
    opened.goTo(QStringLiteral("100"));
    // Rows without any byte of the file give no line, not even their offset, so a page wholly past
    // the end gives empty text.
    QCOMPARE(opened.page.pageAsHex(), std::string());
}

void TestPage::writeFromElsewhereLeavesAHalfTypedCell()
{
    Opened opened(twentyBytes());
    opened.page.txtByte_GotFocus(6);
    opened.type(6, '7', "7");
    const Bytes value{0xE8, 0x03};
    const ElsewhereWrite result = opened.page.writeFromElsewhere(5, value.data(), value.size());
    QVERIFY(result.bWritten);
    // The value covers offsets 5 and 6, but only cell 5 is reported. Cell 6 keeps the user's 7, as
    // repainting it would take away a digit that is still being completed.
    QCOMPARE(result.changes, PageChanges(expect().cells({5}).status()));
    QCOMPARE(opened.page.cell(6).text, std::string("7"));
    QVERIFY(opened.page.cell(6).bTypedInto);
    // The second digit still writes the byte the user types.
    opened.type(6, 'f', "7f");
    // The completed 7F wins over the 03 that was written to the same offset in between, while E8
    // beside it stays.
    QCOMPARE(opened.file.contents()[6], std::uint8_t(0x7F));
    QCOMPARE(opened.file.contents()[5], std::uint8_t(0xE8));
}

void TestPage::writeFromElsewhereGoesToTheReplacingFile()
{
    Opened opened(twentyBytes());
    opened.file.replaceWith(Bytes(8, 0x11));
    const Bytes value{0xE8, 0x03};
    const ElsewhereWrite result = opened.page.writeFromElsewhere(2, value.data(), value.size());
    QVERIFY(result.bWritten);
    // The replacement is noticed by the write itself, as it is for a typed digit. The value then
    // lands in the new 8-byte file, at offsets 2 and 3.
    QVERIFY(result.changes.bCaption);
    QCOMPARE(opened.file.contents(), (Bytes{0x11, 0x11, 0xE8, 0x03, 0x11, 0x11, 0x11, 0x11}));
}

// ---- Colours after a page move, a go to, an open ----

void TestPage::colourReset_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<int>("lastBlack"); // cells up to this one black, the rest grey

    QTest::newRow("opened at 0") << "open" << 19;
    QTest::newRow("a row on and back clears red and blue") << "next, prev" << 19;
    QTest::newRow("a row back at 0 clears red and blue") << "prev" << 19;
    QTest::newRow("a go to 0 clears red and blue") << "go to 0" << 19;
    // The 20 bytes less the 5 before the page start leave 15, in cells 0 to 14.
    QTest::newRow("a go to 5: fifteen bytes left on the page") << "go to 5" << 14;
    QTest::newRow("a go to past the end: all grey") << "go to 100" << -1;
}

void TestPage::colourReset()
{
    QFETCH(QString, move);
    QFETCH(int, lastBlack);

    Opened opened(twentyBytes());
    // One red cell and one blue cell are made first, and both are checked before the move. Without
    // them a move that left the colours alone could pass unnoticed.
    opened.file.otherProgramWrites(3, 0xA5);
    opened.page.timerReReadFile_Timer();
    opened.page.txtByte_GotFocus(5);
    opened.type(5, '4', "4");
    opened.type(5, '8', "48");
    QCOMPARE(opened.page.cell(3).colour, CellColour::Red);
    QCOMPARE(opened.page.cell(5).colour, CellColour::Blue);

    if (move == QLatin1String("open")) {
        opened.page.openFile(0);
    } else if (move == QLatin1String("next, prev")) {
        opened.page.cmdNext_Click();
        opened.page.cmdPrev_Click();
    } else if (move == QLatin1String("prev")) {
        opened.page.cmdPrev_Click();
    } else {
        opened.page.goToAnswer(move.mid(6).toStdString());
    }

    // Red and blue must both be gone: a cell is black when it has a byte in the file and grey when
    // it has none. With -1 every cell is expected to be grey.
    for (std::int16_t index = 0; index < kCells; ++index)
        QCOMPARE(opened.page.cell(index).colour, index <= lastBlack ? CellColour::Black : CellColour::Grey);
}

// ---- Red fading back ----

void TestPage::fadeRed_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QList<int>>("faded");
    QTest::addColumn<PageChanges>("changes");
    QTest::addColumn<int>("cell");
    QTest::addColumn<CellColour>("colour");

    QTest::newRow("a red byte inside the file fades to black")
        << "other writes 3 and 9" << QList<int>{3} << PageChanges(expect().cells({3})) << 3 << CellColour::Black;
    // Fading goes by the list that is handed in. Cell 9 turned red in the same re-read, but as it
    // is not named it keeps its mark.
    QTest::newRow("a red byte not named stays red")
        << "other writes 3 and 9" << QList<int>{3} << PageChanges(expect().cells({3})) << 9 << CellColour::Red;
    QTest::newRow("both named, both fade")
        << "other writes 3 and 9" << QList<int>{3, 9} << PageChanges(expect().cells({3, 9})) << 9
        << CellColour::Black;
    // The faded colour is decided by where the file ends now. Cell 12 had a byte before the file
    // was cut to 10, so it goes to grey and not back to black.
    QTest::newRow("a byte gone at the end fades to grey")
        << "other truncates" << QList<int>{12} << PageChanges(expect().cells({12})) << 12 << CellColour::Grey;
    QTest::newRow("a grey cell that got a byte fades to black")
        << "other appends" << QList<int>{22} << PageChanges(expect().cells({22})) << 22 << CellColour::Black;
    QTest::newRow("a blue byte never fades")
        << "typed 5" << QList<int>{5} << PageChanges() << 5 << CellColour::Blue;
    // The list of cells to fade may be older than the page's state. Cell 5 was red when it was
    // noted and has been written since, so its blue must not be taken for the old red.
    QTest::newRow("a red byte that the user wrote since stays blue")
        << "other writes 5, typed 5" << QList<int>{5} << PageChanges() << 5 << CellColour::Blue;
    QTest::newRow("a page moved since has nothing red")
        << "other writes 3 and 9, next, prev" << QList<int>{3, 9} << PageChanges() << 3 << CellColour::Black;
    QTest::newRow("a black byte stays") << "" << QList<int>{7} << PageChanges() << 7 << CellColour::Black;
    QTest::newRow("a grey cell stays") << "" << QList<int>{30} << PageChanges() << 30 << CellColour::Grey;
}

// A fade changes colours alone: no text, no write, no status, no focus.
void TestPage::fadeRed()
{
    QFETCH(QString, meanwhile);
    QFETCH(QList<int>, faded);
    QFETCH(PageChanges, changes);
    QFETCH(int, cell);
    QFETCH(CellColour, colour);

    Opened opened(twentyBytes());
    MemoryBytes &file = opened.file;
    if (meanwhile.startsWith(QLatin1String("other writes 3 and 9"))) {
        file.otherProgramWrites(3, 0xA5);
        file.otherProgramWrites(9, 0x5A);
    } else if (meanwhile.startsWith(QLatin1String("other writes 5"))) {
        file.otherProgramWrites(5, 0x99);
    } else if (meanwhile == QLatin1String("other truncates")) {
        file.otherProgramTruncates(10);
    } else if (meanwhile == QLatin1String("other appends")) {
        file.otherProgramWrites(22, 0x77);
    }
    opened.page.timerReReadFile_Timer();
    if (meanwhile.endsWith(QLatin1String("typed 5"))) {
        opened.page.txtByte_GotFocus(5);
        opened.type(5, '4', "4");
        opened.type(5, '8', "48");
        // The status and the selected cell are compared at the end, so the focus is put back on
        // cell 0 after typing in cell 5.
        opened.page.txtByte_GotFocus(0);
    } else if (meanwhile.endsWith(QLatin1String("next, prev"))) {
        opened.page.cmdNext_Click();
        opened.page.cmdPrev_Click();
    }
    // A full copy of the cells before the fade, so that any text or colour that should have stayed
    // can be compared one by one.
    std::vector<CellView> before;
    for (std::int16_t index = 0; index < kCells; ++index)
        before.push_back(opened.page.cell(index));
    const std::string status = opened.page.statusText();
    const std::size_t mark = file.writes().size();

    QCOMPARE(opened.page.fadeRed(std::vector<std::int16_t>(faded.begin(), faded.end())), changes);
    QCOMPARE(opened.page.cell(static_cast<std::int16_t>(cell)).colour, colour);
    for (std::int16_t index = 0; index < kCells; ++index) {
        QCOMPARE(opened.page.cell(index).text, before[index].text);
        // The colour is compared for cells that were not named; the named ones are covered by the
        // expected changes and the colour check above. Texts must hold for both.
        if (!faded.contains(index))
            QCOMPARE(opened.page.cell(index).colour, before[index].colour);
    }
    QCOMPARE(writesSince(file, mark), Writes{});
    QCOMPARE(opened.page.statusText(), status);
    QCOMPARE(opened.page.selectedCell(), std::int16_t(0));
}

void TestPage::redCellsAmong()
{
    Opened opened(twentyBytes());
    opened.file.otherProgramWrites(3, 0xA5);
    opened.file.otherProgramWrites(9, 0x5A);
    opened.page.timerReReadFile_Timer();
    opened.page.txtByte_GotFocus(5);
    // A single digit is enough to turn cell 5 blue, which gives the list below a cell that was
    // changed but is not red.
    opened.type(5, '4', "4");
    // Blue, black, grey and red cells named in any order: the red ones in that order.
    QCOMPARE(opened.page.redCellsAmong({9, 5, 0, 40, 3}), (std::vector<std::int16_t>{9, 3}));
    // An empty question gives an empty answer, although cells 3 and 9 are red at this point.
    QCOMPARE(opened.page.redCellsAmong({}), std::vector<std::int16_t>{});
}

// ---- What a screen reader is told ----

void TestPage::readerTexts_data()
{
    QTest::addColumn<QString>("doing");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("summary");

    const QString plain = QStringLiteral("selected: 0000    file size: 20 bytes");
    QTest::newRow("a byte inside the file") << "open" << 5 << "offset 0005" << "" << plain;
    QTest::newRow("past the end of the file") << "open" << 20 << "offset 0014" << "past the end of the file" << plain;
    // Cell 63 is offset 3F, filled up with zeros to four digits. Larger offsets grow beyond four,
    // as 80001 does further down.
    QTest::newRow("the last cell: at least four digits") << "open" << 63 << "offset 003F" << "past the end of the file"
                                                         << plain;
    QTest::newRow("a typed digit") << "typed 5" << 5 << "offset 0005" << "written by you"
                                   << "selected: 0005    file size: 20 bytes";
    QTest::newRow("another program's byte") << "other writes 3" << 3 << "offset 0003" << "changed by another program"
                                            << plain + "; 1 byte changed by another program";
    QTest::newRow("a byte that nobody changed beside it")
        << "other writes 3" << 4 << "offset 0004" << "" << plain + "; 1 byte changed by another program";
    QTest::newRow("the user's byte changed by another program")
        << "typed 5, other writes 5" << 5 << "offset 0005" << "changed by another program"
        << plain + "; 1 byte changed by another program";
    // The description goes with the colour, but the count stays in the summary: fading tidies the
    // view and does not unsay that a byte was changed.
    QTest::newRow("faded back to plain") << "other writes 3, fade" << 3 << "offset 0003" << ""
                                         << plain + "; 1 byte changed by another program";
    QTest::newRow("a row on: names follow, marks and count gone")
        << "other writes 3, row on" << 3 << "offset 0013" << "" << "selected: 0010    file size: 20 bytes";
    // 7FFF0 + 17 is 80001, as 17 is 11 in hexadecimal. The carry shows that the name comes from
    // the whole offset and not from the row's label with a digit replaced.
    QTest::newRow("a go to: names as the row labels write them")
        << "go to 7FFF0" << 17 << "offset 80001" << "past the end of the file"
        << "selected: 7FFF0    file size: 20 bytes";
    QTest::newRow("past the 32-bit edge: no offset")
        << "go to 7FFFFFF0" << 40 << "offset past 7FFFFFFF" << "past the end of the file"
        << "selected: 7FFFFFF0    file size: 20 bytes";
}

// Each cell's name is its offset and its description its colour, as the page
// shows them; the summary is the status, with the count of another program's
// changes while they are marked.
void TestPage::readerTexts()
{
    QFETCH(QString, doing);
    QFETCH(int, cell);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, summary);

    Opened opened(twentyBytes());
    if (doing.startsWith(QLatin1String("typed 5"))) {
        opened.page.txtByte_GotFocus(5);
        opened.type(5, '7', "7");
    }
    if (doing.contains(QLatin1String("other writes"))) {
        // The byte that the other program writes is read from the end of the name: 5 for names
        // ending in "writes 5", else 3. This is why the fade and row cases work on cell 3.
        opened.file.otherProgramWrites(doing.endsWith(QLatin1String("writes 5")) ? 5 : 3, 0x99);
        // After typing in cell 5 the focus returns to cell 0, because the expected summary starts
        // with offset 0000.
        if (doing.endsWith(QLatin1String("writes 5")))
            opened.page.txtByte_GotFocus(0);
        opened.page.timerReReadFile_Timer();
    }
    if (doing.endsWith(QLatin1String("fade")))
        opened.page.fadeRed({3});
    if (doing.endsWith(QLatin1String("row on"))) {
        opened.page.cmdNext_Click();
        opened.page.txtByte_GotFocus(0);
    }
    if (doing.startsWith(QLatin1String("go to ")))
        opened.goTo(doing.mid(6));

    const CellView &shown = opened.page.cell(static_cast<std::int16_t>(cell));
    QCOMPARE(QString::fromStdString(shown.readerName), name);
    QCOMPARE(QString::fromStdString(shown.readerDescription), description);
    QCOMPARE(QString::fromStdString(opened.page.readerSummary()), summary);
}

// The summary names what the last re-read that changed bytes changed, not
// what every re-read since did; a row move clears it with the marks.
void TestPage::readerSummaryCountsTheLastReReadsChanges()
{
    const std::string status = "selected: 0000    file size: 20 bytes";
    Opened opened(twentyBytes());
    for (const std::int32_t offset : {2, 7, 11})
        opened.file.otherProgramWrites(offset, 0xEE);
    QVERIFY(opened.page.timerReReadFile_Timer().bStatus);
    QCOMPARE(opened.page.readerSummary(), status + "; 3 bytes changed by another program");

    // A re-read that finds nothing leaves the count as it was. Clearing it would take the news
    // away before a slow listener had heard it.
    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().status()));
    QCOMPARE(opened.page.readerSummary(), status + "; 3 bytes changed by another program");

    opened.file.otherProgramWrites(7, 0x11);
    opened.file.otherProgramWrites(8, 0x12);
    // Bytes 7 and 8 change, and the count becomes 2. It is not added to the earlier 3, although
    // cells 2 and 11 are still red from before.
    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().cells({7, 8}).status()));
    QCOMPARE(opened.page.readerSummary(), status + "; 2 bytes changed by another program");

    opened.page.cmdNext_Click();
    opened.page.cmdPrev_Click();
    QCOMPARE(opened.page.readerSummary(), status);
}

void TestPage::readerNamesFollowThePageStartOnly_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<qint64>("topAfter");

    QTest::newRow("a row on") << "row on" << qint64(16);
    QTest::newRow("a row back") << "row on, row back" << qint64(0);
    QTest::newRow("a go to") << "go to 23" << qint64(0x23);
    QTest::newRow("a go to past the 32-bit edge") << "go to 7FFFFFF0" << qint64(0x7FFFFFF0);
    // A go to the offset where the page already stands is a move without a new start, so no name
    // may differ afterwards.
    QTest::newRow("a go to the same start") << "go to 0" << qint64(0);
}

// Every cell shows the same byte: only the names tell one page start from
// another. They change with the start, each cell whose name changed is
// shown again, and a re-read, whatever it shows, names no cell anew.
void TestPage::readerNamesFollowThePageStartOnly()
{
    QFETCH(QString, move);
    QFETCH(qint64, topAfter);
    // With 41 in all 200 bytes the texts do not change between pages that lie inside the file. A
    // page that repainted by text alone would therefore leave cells with outdated names.
    Opened opened(Bytes(200, 0x41));
    const auto namesNow = [&opened] {
        std::vector<std::string> names;
        for (std::int16_t index = 0; index < kCells; ++index)
            names.push_back(opened.page.cell(index).readerName);
        return names;
    };
    const std::vector<std::string> before = namesNow();

    PageChanges moved;
    if (move.startsWith(QLatin1String("row on")))
        moved = opened.page.cmdNext_Click();
    // For the row that goes on and back, this second result replaces the first. The changes
    // examined below are those of the move back.
    if (move.endsWith(QLatin1String("row back")))
        moved = opened.page.cmdPrev_Click();
    if (move.startsWith(QLatin1String("go to ")))
        moved = opened.page.goToAnswer(move.mid(6).toStdString());
    QCOMPARE(qint64(opened.page.topOffset()), topAfter);

    const std::vector<std::string> after = namesNow();
    std::vector<std::int16_t> renamed;
    for (std::int16_t index = 0; index < kCells; ++index) {
        // The expected name is derived from the page start and the index through the same two
        // functions the page's headers offer, so this holds for cells past the 32-bit edge too.
        const auto offset = cellOffset(opened.page.topOffset(), index);
        QCOMPARE(after[static_cast<std::size_t>(index)], cellReaderName(offset));
        if (after[static_cast<std::size_t>(index)] != before[static_cast<std::size_t>(index)])
            renamed.push_back(index);
    }
    // On and back again gives the old names. The comparison is with the state before both moves,
    // so the list of renamed cells is empty in this case.
    if (move.endsWith(QLatin1String("row back")))
        QCOMPARE(after, before);
    else if (topAfter == 0)
        QVERIFY(renamed.empty());
    else
        QCOMPARE(moved.cells.size(), std::size_t(kCells));
    // Each cell whose name changed has to be in the reported changes, or the window would keep
    // showing a screen reader the old offset.
    for (const std::int16_t index : renamed)
        QVERIFY(std::find(moved.cells.begin(), moved.cells.end(), index) != moved.cells.end());

    QCOMPARE(opened.page.timerReReadFile_Timer().cells, std::vector<std::int16_t>{});
    // The file has 200 bytes, so the check with a changed byte runs for starts near 0 and is left
    // out for the page at 7FFFFFF0, where the write would fall far outside it.
    if (topAfter + 3 < 200) {
        opened.file.otherProgramWrites(static_cast<std::int32_t>(topAfter) + 3, 0x99);
        QCOMPARE(opened.page.timerReReadFile_Timer().cells, std::vector<std::int16_t>{3});
    }
    QCOMPARE(namesNow(), after);
}

// ---- Go to ----

void TestPage::goToAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("topAfter");
    QTest::addColumn<QString>("firstRowLabel");
    QTest::addColumn<QString>("lastRowLabel");
    QTest::addColumn<QString>("firstCell");
    QTest::addColumn<CellColour>("firstCellColour");

    // 1A is 26. The last row starts 48 further on at 74, or 4A, and the first cell holds 1A
    // because the file's bytes count up with the offset.
    QTest::newRow("1A") << "1A" << qint64(26) << "001A" << "004A" << "1A" << CellColour::Black;
    QTest::newRow("the default 0000") << "0000" << qint64(0) << "0000" << "0030" << "00" << CellColour::Black;
    // No leading digit reads as 0, so such an answer moves to the start of the file and is not
    // ignored.
    QTest::newRow("xyz gives 0") << "xyz" << qint64(0) << "0000" << "0030" << "00" << CellColour::Black;
    // 65535 + 48 = 65583 is 1002F, so one page can have labels of four and of five digits.
    QTest::newRow("FFFF gives 65535, past the end") << "FFFF" << qint64(65535) << "FFFF" << "1002F" << "00" << CellColour::Grey;
    // The window never hands it such an answer: the go-to box refuses it.
    QTest::newRow("FFFFFFFF, past 7FFFFFFF, keeps the page, rendered again")
        << "FFFFFFFF" << qint64(48) << "0030" << "0060" << "EE" << CellColour::Black;
    QTest::newRow("80000000 keeps the page, rendered again")
        << "80000000" << qint64(48) << "0030" << "0060" << "EE" << CellColour::Black;
    QTest::newRow("more than eight digits keeps the page, rendered again")
        << "100000000" << qint64(48) << "0030" << "0060" << "EE" << CellColour::Black;
    QTest::newRow("7FFFFFF0: the last row starts past the 32-bit edge")
        << "7FFFFFF0" << qint64(2147483632) << "7FFFFFF0" << "" << "00" << CellColour::Grey;
}

void TestPage::goToAnswer()
{
    QFETCH(QString, answer);
    QFETCH(qint64, topAfter);
    QFETCH(QString, firstRowLabel);
    QFETCH(QString, lastRowLabel);
    QFETCH(QString, firstCell);
    QFETCH(CellColour, firstCellColour);

    Opened opened(countingFile(0x2000));
    opened.goTo(QStringLiteral("30"));
    // The page is put at 30 with its first cell red before the answer under test. An answer that
    // keeps the page then shows EE in black: same place, but rendered again.
    opened.file.otherProgramWrites(0x30, 0xEE);
    opened.page.timerReReadFile_Timer();
    QCOMPARE(opened.page.cell(0).colour, CellColour::Red);

    opened.page.goToAnswer(answer.toStdString());
    QCOMPARE(qint64(opened.page.topOffset()), topAfter);
    QCOMPARE(QString::fromStdString(opened.page.rowLabel(0)), firstRowLabel);
    QCOMPARE(QString::fromStdString(opened.page.rowLabel(3)), lastRowLabel);
    QCOMPARE(QString::fromStdString(opened.page.cell(0).text), firstCell);
    QCOMPARE(opened.page.cell(0).colour, firstCellColour);
}

// ---- Row moves ----

void TestPage::rowMoves_data()
{
    QTest::addColumn<QString>("goTo");
    QTest::addColumn<bool>("next");
    QTest::addColumn<qint64>("topAfter");

    QTest::newRow("back at 0 stays 0") << "" << false << qint64(0);
    QTest::newRow("back at 5 goes to 0") << "5" << false << qint64(0);
    // The answer 15 is hexadecimal for 21, and 21 - 16 = 5. A row move keeps the start's place
    // within its row and does not round to a multiple of 16.
    QTest::newRow("back at 21 goes to 5") << "15" << false << qint64(5);
    QTest::newRow("back at 7FFFFFF0") << "7FFFFFF0" << false << qint64(2147483616);
    QTest::newRow("on at 0") << "" << true << qint64(16);
    QTest::newRow("on past the end") << "3000" << true << qint64(12304);
    QTest::newRow("on at 7FFFFFE0 reaches 7FFFFFF0") << "7FFFFFE0" << true << qint64(2147483632);
    QTest::newRow("on at 7FFFFFF0 stays") << "7FFFFFF0" << true << qint64(2147483632);
    // 7FFFFFF8 + 16 would pass the largest 32-bit offset. The page stays where it is and is not
    // moved to the nearest start that would fit.
    QTest::newRow("on at 7FFFFFF8 stays") << "7FFFFFF8" << true << qint64(2147483640);
}

void TestPage::rowMoves()
{
    QFETCH(QString, goTo);
    QFETCH(bool, next);
    QFETCH(qint64, topAfter);

    Opened opened(countingFile(0x2000));
    opened.goTo(goTo);
    opened.markEveryByteRed();
    opened.page.txtByte_GotFocus(1);

    const PageChanges changes = next ? opened.page.cmdNext_Click() : opened.page.cmdPrev_Click();
    QCOMPARE(qint64(opened.page.topOffset()), topAfter);
    // The buttons name no focus target, unlike the movement keys, which do in every case tested
    // above.
    QVERIFY(!changes.focusTarget);
    // Rendered again and the colours reset, even where the page stayed.
    for (std::int16_t index = 0; index < kCells; ++index)
        QVERIFY2(opened.page.cell(index).colour != CellColour::Red, qPrintable(QString::number(index)));
}

void TestPage::cellsPastThe32BitEdge_data()
{
    QTest::addColumn<QString>("move");
    QTest::addColumn<qint64>("topAfter");
    QTest::addColumn<int>("cellsWithOffset"); // the cells after them lie past the edge
    QTest::addColumn<QStringList>("rowLabels");

    const QStringList lastPage{"7FFFFFF0", "", "", ""};
    // From 7FFFFFF0 to 7FFFFFFF there are 16 offsets, so row 0 alone has them. The other three
    // rows have an empty label, since their starts can't be written as 32-bit offsets.
    QTest::newRow("go to 7FFFFFF0") << "go to 7FFFFFF0" << qint64(0x7FFFFFF0) << 16 << lastPage;
    // 7FFFFFD0 has 30 in hexadecimal, or 48, offsets up to the edge. Three rows are labelled and
    // the fourth is empty.
    QTest::newRow("go to 7FFFFFD0") << "go to 7FFFFFD0" << qint64(0x7FFFFFD0) << 48
                                    << QStringList{"7FFFFFD0", "7FFFFFE0", "7FFFFFF0", ""};
    QTest::newRow("a row on from 7FFFFFE0") << "row on from 7FFFFFE0" << qint64(0x7FFFFFF0) << 16 << lastPage;
    QTest::newRow("the last cell completed at 7FFFFFFF")
        << "last cell completed at 7FFFFFC0" << qint64(0x7FFFFFF0) << 16 << lastPage;
}

void TestPage::cellsPastThe32BitEdge()
{
    QFETCH(QString, move);
    QFETCH(qint64, topAfter);
    QFETCH(int, cellsWithOffset);
    QFETCH(QStringList, rowLabels);

    Opened opened(countingFile(0x2000));
    // Blue, red and typed marks all over the page before the move.
    opened.page.txtByte_GotFocus(40);
    // Two digits make cell 40 a finished blue one, the other program's byte makes cell 50 red, and
    // the single digit in cell 60 is left half-typed. All three have to vanish with the move.
    opened.type(40, '4', "4");
    opened.type(40, '4', "44");
    opened.file.otherProgramWrites(50, 0xEE);
    opened.page.timerReReadFile_Timer();
    opened.page.txtByte_GotFocus(60);
    opened.type(60, '7', "7");

    if (move == QLatin1String("row on from 7FFFFFE0")) {
        opened.goTo(QStringLiteral("7FFFFFE0"));
        opened.page.cmdNext_Click();
    } else if (move == QLatin1String("last cell completed at 7FFFFFC0")) {
        opened.goTo(QStringLiteral("7FFFFFC0"));
        opened.page.txtByte_GotFocus(63);
        // Offset 7FFFFFFF takes no byte, but two digits still count as a completed cell. The page
        // moves on three rows, from 7FFFFFC0 to 7FFFFFF0, and stops there.
        opened.type(63, '4', "4E");
    } else {
        opened.page.goToAnswer(move.mid(6).toStdString());
    }

    QCOMPARE(qint64(opened.page.topOffset()), topAfter);
    QStringList labels;
    for (std::int16_t row = 0; row < kRows; ++row)
        labels << QString::fromStdString(opened.page.rowLabel(row));
    QCOMPARE(labels, rowLabels);
    // Past the end of the file and past the edge alike: 00 in grey, nothing typed.
    for (std::int16_t index = 0; index < kCells; ++index) {
        QCOMPARE(opened.page.cell(index).text, std::string("00"));
        QCOMPARE(opened.page.cell(index).colour, CellColour::Grey);
        QVERIFY(!opened.page.cell(index).bTypedInto);
    }

    // A cell past the edge names no offset and takes no byte.
    const std::size_t mark = opened.file.writes().size();
    // The status names the edge in place of an offset. Adding the index to the page start in 32
    // bits would overflow here and give a negative number.
    QCOMPARE(opened.page.txtByte_GotFocus(63), PageChanges(expect().status()));
    QCOMPARE(opened.page.statusText(), std::string("selected: past 7FFFFFFF    file size: 8192 bytes"));
    QCOMPARE(opened.type(63, '5', "5"), PageChanges(expect().cells({63}).status()));
    QCOMPARE(opened.page.cell(63).text, std::string("00"));
    QCOMPARE(opened.page.cell(63).colour, CellColour::Grey);
    QCOMPARE(writesSince(opened.file, mark), Writes{});
    // A paste there writes nothing either; the next re-read shows 00 again,
    // selected, so the next digit starts anew.
    opened.chord(63, 86, 2, U'v', "4");
    // The pasted 4 does not match what a cell without an offset shows, so the re-read puts 00
    // back. The cell has the focus and lost its typed text, hence the selection.
    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().cells({63}).status().select()));
    QCOMPARE(opened.page.cell(63).text, std::string("00"));
    QCOMPARE(writesSince(opened.file, mark), Writes{});
    // The last cell with an offset is named as any other.
    const auto last = static_cast<std::int16_t>(cellsWithOffset - 1);
    opened.page.txtByte_GotFocus(last);
    // In all four rows of the table the last cell with an offset is 7FFFFFFF, for example 7FFFFFD0
    // + 47. It can be named although no byte can be written there.
    QCOMPARE(opened.page.statusText(), std::string("selected: 7FFFFFFF    file size: 8192 bytes"));
    QCOMPARE(opened.page.timerReReadFile_Timer(), PageChanges(expect().status()));
}

// ---- The scroll bar ----

void TestPage::scrollBar_data()
{
    QTest::addColumn<QString>("goTo");
    QTest::addColumn<QList<int>>("values"); // set one after the other, as clicks do
    QTest::addColumn<qint64>("topAfter");
    QTest::addColumn<QList<int>>("restValues"); // where the program put the bar back

    QTest::newRow("down arrow from the rest: a row on") << "" << QList<int>{3} << qint64(16) << QList<int>{};
    QTest::newRow("two clicks: two rows") << "" << QList<int>{3, 4} << qint64(32) << QList<int>{};
    // The bar tells a direction and no distance: from 2 to 100 is one row on, the same as from 2
    // to 3.
    QTest::newRow("a big step is still one row") << "" << QList<int>{100} << qint64(16) << QList<int>{};
    QTest::newRow("up from the rest: a row back") << "40" << QList<int>{1} << qint64(48) << QList<int>{};
    QTest::newRow("the top end rests at 2 and moves nothing")
        << "40" << QList<int>{1, 0} << qint64(48) << QList<int>{2};
    // The start goes from 64 to 48 with the first step up. The 0 moves nothing and puts the bar
    // back to 2, and from there 1 is once more a step up, to 32.
    QTest::newRow("after the top end's rest, up again moves back")
        << "40" << QList<int>{1, 0, 1} << qint64(32) << QList<int>{2};
    // From 2 to 32766 is one step on, to 16. The bar's end, 32767, is put back to 32765 so that
    // there is always room for another step down.
    QTest::newRow("the bottom end rests at 32765 and moves nothing")
        << "" << QList<int>{32766, 32767} << qint64(16) << QList<int>{32765};
    QTest::newRow("after the bottom end's rest, down again moves on")
        << "" << QList<int>{32766, 32767, 32766} << qint64(32) << QList<int>{32765};
    QTest::newRow("up at 0 stays 0") << "" << QList<int>{1} << qint64(0) << QList<int>{};
    QTest::newRow("the same value again moves nothing") << "" << QList<int>{3, 3} << qint64(16) << QList<int>{};
}

void TestPage::scrollBar()
{
    QFETCH(QString, goTo);
    QFETCH(QList<int>, values);
    QFETCH(qint64, topAfter);
    QFETCH(QList<int>, restValues);

    Opened opened(countingFile(0x2000));
    opened.goTo(goTo);
    QList<int> rests;
    for (const int value : values) {
        const PageChanges changes = opened.page.VScroll1_Change(value);
        // Setting the bar from the program makes it send a notification of its own. The loop
        // answers it as the window would, or the next value in the list would be taken for it.
        if (changes.scrollValue) {
            rests << *changes.scrollValue;
            // The bar's notification of the program's own setting moves nothing.
            QCOMPARE(opened.page.VScroll1_Change(*changes.scrollValue), PageChanges{});
        }
    }
    QCOMPARE(qint64(opened.page.topOffset()), topAfter);
    QCOMPARE(rests, restValues);
}

void TestPage::scrollChangeAfterARestIsTheProgramsOwn()
{
    // The fixture is not used here because its constructor already plays these first
    // notifications, which are the subject of this test.
    MemoryBytes file(countingFile(0x100));
    Page page(file, kCells, kRows);
    page.openFile(0);
    QCOMPARE(page.setupScroll(), PageChanges(expect().scroll(0)));
    QCOMPARE(page.VScroll1_Change(0), PageChanges(expect().scroll(2)));
    // Whatever value that notification carries, it is the program's.
    QCOMPARE(page.VScroll1_Change(5), PageChanges{});
    QCOMPARE(page.topOffset(), 0);
    // 6 arrives as the next change after the one that was taken for the program's, so it counts as
    // the user's again and moves the page by a row.
    const PageChanges moved = page.VScroll1_Change(6);
    QCOMPARE(page.topOffset(), 16);
    QVERIFY(moved.bRowLabels);
}

// ---- The status line ----

void TestPage::status_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<QString>("goTo");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("status");

    // The page start 20 is 32 and cell 3 makes 35, or 23 in hexadecimal. The offset is written in
    // hexadecimal and the file size in decimal.
    QTest::newRow("page 32, cell 3, a million bytes")
        << 1000000 << "20" << 3 << "selected: 0023    file size: 1000000 bytes";
    QTest::newRow("page 0, cell 17") << 20 << "" << 17 << "selected: 0011    file size: 20 bytes";
    QTest::newRow("an empty file") << 0 << "" << 0 << "selected: 0000    file size: 0 bytes";
    QTest::newRow("seven digits") << 20 << "1000000" << 0 << "selected: 1000000    file size: 20 bytes";
    QTest::newRow("past the 32-bit edge no offset is named")
        << 20 << "7FFFFFF0" << 20 << "selected: past 7FFFFFFF    file size: 20 bytes";
}

void TestPage::status()
{
    QFETCH(int, fileSize);
    QFETCH(QString, goTo);
    QFETCH(int, cell);
    QFETCH(QString, status);

    Opened opened(Bytes(static_cast<std::size_t>(fileSize)));
    opened.goTo(goTo);
    // An arriving focus changes the status line and nothing else: no cell is repainted and no
    // focus target is sent back, which could otherwise set off another arrival.
    QCOMPARE(opened.page.txtByte_GotFocus(static_cast<std::int16_t>(cell)), PageChanges(expect().status()));
    QCOMPARE(int(opened.page.selectedCell()), cell);
    QCOMPARE(QString::fromStdString(opened.page.statusText()), status);
}

void TestPage::beforeAnyFileOnlyTheHintTurnsRed()
{
    MemoryBytes file;
    Page page(file, kCells, kRows);
    // Grey everywhere, the length being 0; texts, labels and status stay.
    QCOMPARE(page.cmdNext_Click(), PageChanges(expect().cellRange(0, 63).infoRed().select()));
    // The start does move to 16 although nothing is open, while the row label still says 0000. An
    // open sets the start anew, so this position does not last.
    QCOMPARE(page.topOffset(), 16);
    QCOMPARE(page.cell(0).text, std::string("00"));
    QCOMPARE(page.cell(0).colour, CellColour::Grey);
    QCOMPARE(page.rowLabel(0), std::string("0000"));
    QCOMPARE(page.statusText(), std::string(kStatusTemplate));
}

// ---- Opening ----

void TestPage::openAtAStartOffset_data()
{
    QTest::addColumn<bool>("secondOpen");
    QTest::addColumn<PageChanges>("changes");

    // Opening the first file also turns the hint red, as a render before any file does. A later
    // open leaves the hint alone, and that is the one difference between the two rows.
    QTest::newRow("the first open: the hint's render, then the page")
        << false << PageChanges(expect().cellRange(0, 63).labels().status().infoRed());
    QTest::newRow("a later open: the page only")
        << true << PageChanges(expect().cellRange(0, 63).labels().status());
}

void TestPage::openAtAStartOffset()
{
    QFETCH(bool, secondOpen);
    QFETCH(PageChanges, changes);

    MemoryBytes file(countingFile(0x200));
    Page page(file, kCells, kRows);
    // A later open has to cope with what came before it: another start, a scroll notification and
    // another program's byte that a re-read has looked at. None of it may show in the page that is
    // opened next.
    if (secondOpen) {
        page.openFile(0x80);
        page.VScroll1_Change(3);
        file.otherProgramWrites(0x91, 0xEE);
        page.timerReReadFile_Timer();
    }
    QCOMPARE(page.openFile(0x1F0), changes);
    QCOMPARE(page.topOffset(), 0x1F0);
    QCOMPARE(page.rowLabel(0), std::string("01F0"));
    // 1F0 + 30 = 220 in hexadecimal. The label is written although the file ends at 200, because
    // labels stop at the 32-bit edge and not at the end of the file.
    QCOMPARE(page.rowLabel(3), std::string("0220"));
    QCOMPARE(page.cell(0).text, std::string("F0"));
    QCOMPARE(page.cell(15).text, std::string("FF"));
    QCOMPARE(page.cell(16).text, std::string("00"));
    // The file has 200 bytes in hexadecimal and the page starts at 1F0, which leaves 16 bytes. Row
    // 0 is black, and the other 48 cells are grey.
    for (std::int16_t index = 0; index < kCells; ++index)
        QCOMPARE(page.cell(index).colour, index < 16 ? CellColour::Black : CellColour::Grey);
}

QTEST_APPLESS_MAIN(TestPage)
#include "tst_page.moc"
