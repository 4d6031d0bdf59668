// Key classification and the movement branch of a key in a cell.
#include <QtTest>

#include "mainwindow/keyrules.h"

using namespace korvan;

namespace {
// The enum values travel through the test tables as int, so RowMove needs no metatype declaration
// and a failed comparison prints plain numbers.
constexpr int kNone = static_cast<int>(RowMove::None);
constexpr int kBack = static_cast<int>(RowMove::Back);
constexpr int kOn = static_cast<int>(RowMove::On);
// Four rows of 16 cells end at index 4 * 16 - 1 = 63.
constexpr int kLastOfFourRows = 63;
}

// Four questions about a key are tested apart from each other: whether it leaves the byte
// unwritten (isNonEditKey), whether the cell turns its character away (isRefusedCharacter), when
// the text box applies it (cellActionOf), and where the focus and the page go (decideMove). All
// are called as plain functions with no page or file behind them, so each table row stands alone.
class TestKeyRules : public QObject
{
    Q_OBJECT

private slots:
    void nonEditKeys_data();
    void nonEditKeys();
    void refusedCharacters_data();
    void refusedCharacters();
    void cellActions_data();
    void cellActions();
    void movement_data();
    void movement();
};

void TestKeyRules::nonEditKeys_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("shiftState");
    QTest::addColumn<uint>("character");
    QTest::addColumn<bool>("nonEdit");

    const struct { int code; const char *name; } movementKeys[] = {
        {33, "Page Up"}, {34, "Page Down"}, {35, "End"}, {36, "Home"},
        {37, "Left"}, {38, "Up"}, {39, "Right"}, {40, "Down"}, {46, "Delete"}};
    for (const auto &key : movementKeys) {
        // The shift state is a set of bits: 1 is Shift, 2 is Ctrl and 4 is Alt, so 7 is all three.
        // For a movement key no combination changes the answer.
        for (int shift : {0, 1, 2, 4, 7})
            QTest::addRow("%s, shift %d", key.name, shift) << key.code << shift << 0u << true;
    }

    // A modifier key's own press, whatever bits it carries: a reader's copy
    // of the key comes without its own.
    const struct { int code; const char *name; } modifierKeys[] = {
        {16, "Shift"}, {17, "Ctrl"}, {18, "Alt"}, {20, "Caps Lock"},
        {91, "left Windows"}, {92, "right Windows"}, {165, "AltGr"}};
    for (const auto &key : modifierKeys) {
        for (int shift : {0, 1, 2, 4, 7})
            QTest::addRow("%s alone, shift %d", key.name, shift) << key.code << shift << 0u << true;
    }

    const struct { int code; const char *name; } editKeys[] = {
        {8, "Backspace"}, {9, "Tab"}, {13, "Enter"}, {19, "Pause, after Alt"}, {21, "after Caps Lock"}, {27, "Escape"},
        {32, "Space, below Page Up"}, {41, "after Down"}, {45, "Insert, before Delete"},
        {47, "after Delete"}, {48, "0"}, {57, "9"}, {65, "A"}, {70, "F"}, {71, "G"},
        {90, "Z, before left Windows"}, {93, "after right Windows"}, {112, "F1"}, {113, "F2"},
        {164, "before AltGr"}, {166, "after AltGr"}};
    // The codes include the direct neighbours of the movement and modifier codes, such as 32 and
    // 41 around 33 to 40, or 164 and 166 around 165, so a range that is one too wide fails here.
    // They come with no character: alone they edit, and with any of these shift states they do
    // not.
    for (const auto &key : editKeys) {
        QTest::addRow("%s alone edits", key.name) << key.code << 0 << 0u << false;
        for (int shift : {1, 2, 4, 3})
            QTest::addRow("%s, shift %d", key.name, shift) << key.code << shift << 0u << true;
    }

    // A hexadecimal digit's character edits with Shift alone, whatever the
    // layout made of the key; Ctrl or Alt still take it away.
    const struct { int code; char32_t character; const char *name; } digits[] = {
        {49, U'1', "1 (Shift on a French layout)"}, {65, U'A', "A"}, {70, U'F', "F"}, {67, U'c', "c"},
        {48, U'0', "0"}, {57, U'9', "9"}};
    for (const auto &digit : digits) {
        QTest::addRow("%s with Shift edits", digit.name) << digit.code << 1 << uint(digit.character) << false;
        // Shift must be the whole state. State 3 is Shift with Ctrl and 5 is Shift with Alt, and
        // both take the digit away although the Shift bit is set.
        for (int shift : {2, 4, 3, 5, 6})
            QTest::addRow("%s, shift %d", digit.name, shift) << digit.code << shift << uint(digit.character) << true;
    }
    QTest::newRow("G with Shift") << 71 << 1 << uint(U'G') << true;
    // A character the cell refuses writes nothing, with or without Shift.
    QTest::newRow("g alone") << 71 << 0 << uint(U'g') << true;
    // Key code 90 alone counts as an edit key in the table above, where no character came with it.
    // With the character z the same key does not edit, so the character is asked about as well as
    // the code.
    QTest::newRow("z alone") << 90 << 0 << uint(U'z') << true;
    QTest::newRow("\u00e9 alone (the French layout's 2)") << 50 << 0 << 0xE9u << true;
    QTest::newRow("a sign alone") << 189 << 0 << uint(U'-') << true;
    QTest::newRow("Enter's character edits") << 13 << 0 << uint(U'\r') << false;
    QTest::newRow("Space's character edits") << 32 << 0 << uint(U' ') << false;
    // The key is the one that types 1, but the character decides: the exclamation mark is no
    // hexadecimal digit, so Shift is not forgiven.
    QTest::newRow("! with Shift") << 49 << 1 << uint(U'!') << true;
    QTest::newRow("fullwidth A with Shift") << 0 << 1 << 0xFF21u << true;
    // The movement code wins over the character. Even a digit as the key's text does not turn
    // Right into an edit key.
    QTest::newRow("Right with Shift, whatever its text") << 39 << 1 << uint(U'1') << true;
}

void TestKeyRules::nonEditKeys()
{
    QFETCH(int, keyCode);
    QFETCH(int, shiftState);
    QFETCH(uint, character);
    QFETCH(bool, nonEdit);
    QCOMPARE(isNonEditKey(static_cast<std::int16_t>(keyCode), static_cast<std::int16_t>(shiftState),
                          static_cast<char32_t>(character)),
             nonEdit);
}

// Visible characters other than the hexadecimal digits are refused. The blank, the control
// characters (C0, Delete and C1) and a missing character are not, because Space, Enter and
// Backspace must still reach the handling of a cell.
void TestKeyRules::refusedCharacters_data()
{
    QTest::addColumn<uint>("character");
    QTest::addColumn<bool>("refused");

    // A string literal in a range loop includes its terminating NUL, which the test for 0 leaves
    // out. Without it a row for character 0 would be added here too, and in the loop below it
    // would claim that no character is refused.
    for (const char32_t digit : U"09afAF")
        if (digit != 0)
            QTest::addRow("%c", char(digit)) << uint(digit) << false;
    for (const char32_t letter : U"gGzZx!-+.")
        if (letter != 0)
            QTest::addRow("%c", char(letter)) << uint(letter) << true;
    QTest::newRow("no character") << 0u << false;
    QTest::newRow("the blank") << uint(U' ') << false;
    QTest::newRow("Enter") << uint(U'\r') << false;
    QTest::newRow("Tab") << uint(U'\t') << false;
    QTest::newRow("Escape") << 0x1Bu << false;
    QTest::newRow("Backspace") << 0x08u << false;
    QTest::newRow("Delete") << 0x7Fu << false;
    QTest::newRow("a C1 control") << 0x85u << false;
    QTest::newRow("no-break space") << 0xA0u << true;
    QTest::newRow("\u00e9") << 0xE9u << true;
    QTest::newRow("fullwidth A") << 0xFF21u << true;
    QTest::newRow("U+1D11E") << 0x1D11Eu << true;
}

void TestKeyRules::refusedCharacters()
{
    QFETCH(uint, character);
    QFETCH(bool, refused);
    QCOMPARE(isRefusedCharacter(static_cast<char32_t>(character)), refused);
}

void TestKeyRules::cellActions_data()
{
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("action");

    constexpr int kAfter = static_cast<int>(CellAction::ApplyAfterHandler);
    constexpr int kBefore = static_cast<int>(CellAction::ApplyBeforeWrite);
    constexpr int kIgnore = static_cast<int>(CellAction::Ignore);
    // The text box never moves its caret for a key that moves between cells.
    QTest::newRow("Page Up") << 33 << kIgnore;
    QTest::newRow("Page Down") << 34 << kIgnore;
    // Home, End and Delete act inside the cell, so the text box applies them once the handler has
    // run. Keys that write, such as digits or Backspace, are applied before the write, so that the
    // handler sees the new text.
    QTest::newRow("End") << 35 << kAfter;
    QTest::newRow("Home") << 36 << kAfter;
    QTest::newRow("Left") << 37 << kIgnore;
    QTest::newRow("Up") << 38 << kIgnore;
    QTest::newRow("Right") << 39 << kIgnore;
    QTest::newRow("Down") << 40 << kIgnore;
    QTest::newRow("Delete") << 46 << kAfter;
    QTest::newRow("Space") << 32 << kIgnore;
    QTest::newRow("Backspace") << 8 << kBefore;
    QTest::newRow("Enter") << 13 << kBefore;
    QTest::newRow("after Down") << 41 << kBefore;
    QTest::newRow("Insert") << 45 << kBefore;
    QTest::newRow("after Delete") << 47 << kBefore;
    QTest::newRow("0") << 48 << kBefore;
    QTest::newRow("A") << 65 << kBefore;
    QTest::newRow("G") << 71 << kBefore;
}

void TestKeyRules::cellActions()
{
    QFETCH(int, keyCode);
    QFETCH(int, action);
    QCOMPARE(static_cast<int>(cellActionOf(static_cast<std::int16_t>(keyCode))), action);
}

// Each row gives a cell, a key, the page start and the last index, and expects the cell to focus,
// a row move of the page, and whether the focus bounces. Sideways keys step by 1 and the vertical
// ones by 16, Page Up and Page Down included.
void TestKeyRules::movement_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<int>("lastIndex");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("rowMove");
    QTest::addColumn<bool>("bounce");

    // Left (37)
    QTest::newRow("Left in a row") << 17 << 37 << 0 << kLastOfFourRows << 16 << kNone << false;
    QTest::newRow("Left to the row above") << 16 << 37 << 0 << kLastOfFourRows << 15 << kNone << false;
    QTest::newRow("Left on cell 0 at 0 stays") << 0 << 37 << 0 << kLastOfFourRows << 0 << kNone << false;
    QTest::newRow("Left on cell 0 at 5") << 0 << 37 << 5 << kLastOfFourRows << 15 << kBack << false;
    QTest::newRow("Left on cell 0 at 32") << 0 << 37 << 32 << kLastOfFourRows << 15 << kBack << false;
    // Back is chosen for any start other than 0 and not just for positive ones, so a negative
    // start also leaves cell 0 for cell 15.
    QTest::newRow("Left on cell 0 at a negative start") << 0 << 37 << -2147418112 << kLastOfFourRows
                                                       << 15 << kBack << false;
    // Right (39)
    QTest::newRow("Right in a row") << 5 << 39 << 0 << kLastOfFourRows << 6 << kNone << false;
    QTest::newRow("Right to the next row") << 15 << 39 << 0 << kLastOfFourRows << 16 << kNone << false;
    QTest::newRow("Right to the last cell") << 62 << 39 << 0 << kLastOfFourRows << 63 << kNone << false;
    // Past the last cell the page moves on by a row and the focus goes to the first cell of the
    // last row, 63 - 15 = 48.
    QTest::newRow("Right on the last cell") << 63 << 39 << 0 << kLastOfFourRows << 48 << kOn << false;
    QTest::newRow("Right on the last cell of one row") << 15 << 39 << 32 << 15 << 0 << kOn << false;
    // 32767 is the largest 16-bit index, so adding 1 to it in 16 bits would wrap. The last cell
    // has to be recognised instead: 32767 - 15 = 32752.
    QTest::newRow("Right at the top of the index range") << 32767 << 39 << 0 << 32767
                                                        << 32752 << kOn << false;
    // Up (38), Page Up (33)
    QTest::newRow("Up inside the page") << 20 << 38 << 0 << kLastOfFourRows << 4 << kNone << false;
    QTest::newRow("Up from the last row") << 63 << 38 << 0 << kLastOfFourRows << 47 << kNone << false;
    QTest::newRow("Up in row 0") << 5 << 38 << 32 << kLastOfFourRows << 5 << kBack << true;
    // Unlike Left, which does nothing on cell 0 at start 0, Up in row 0 asks for a row back and a
    // bounce whatever the start is. Whether the page can really move is left to the page.
    QTest::newRow("Up on cell 0 at 0") << 0 << 38 << 0 << kLastOfFourRows << 0 << kBack << true;
    QTest::newRow("Up on cell 15") << 15 << 38 << 16 << kLastOfFourRows << 15 << kBack << true;
    QTest::newRow("Page Up inside the page") << 16 << 33 << 0 << kLastOfFourRows << 0 << kNone << false;
    QTest::newRow("Page Up in row 0") << 7 << 33 << 0 << kLastOfFourRows << 7 << kBack << true;
    // Down (40), Page Down (34)
    QTest::newRow("Down inside the page") << 3 << 40 << 0 << kLastOfFourRows << 19 << kNone << false;
    QTest::newRow("Down into the last row") << 47 << 40 << 0 << kLastOfFourRows << 63 << kNone << false;
    QTest::newRow("Down in the last row") << 48 << 40 << 0 << kLastOfFourRows << 48 << kOn << true;
    QTest::newRow("Down on the last cell") << 63 << 40 << 64 << kLastOfFourRows << 63 << kOn << true;
    QTest::newRow("Page Down in row 0 of two rows") << 3 << 34 << 0 << 31 << 19 << kNone << false;
    QTest::newRow("Page Down in the last row") << 50 << 34 << 0 << kLastOfFourRows << 50 << kOn << true;
    // With 16 cells row 0 is also the last row: 3 + 16 = 19 lies past index 15, so the page moves
    // instead of the focus.
    QTest::newRow("Down in a single row") << 3 << 40 << 0 << 15 << 3 << kOn << true;
    QTest::newRow("Down at the top of the index range") << 32767 << 40 << 0 << 32767
                                                       << 32767 << kOn << true;
    // Keys that leave the focus where it is
    QTest::newRow("Home") << 9 << 36 << 0 << kLastOfFourRows << 9 << kNone << false;
    QTest::newRow("End") << 9 << 35 << 0 << kLastOfFourRows << 9 << kNone << false;
    QTest::newRow("Delete") << 9 << 46 << 0 << kLastOfFourRows << 9 << kNone << false;
    QTest::newRow("Home on cell 0") << 0 << 36 << 32 << kLastOfFourRows << 0 << kNone << false;
    QTest::newRow("End on the last cell") << 63 << 35 << 0 << kLastOfFourRows << 63 << kNone << false;
    QTest::newRow("A with a modifier") << 9 << 65 << 0 << kLastOfFourRows << 9 << kNone << false;
    QTest::newRow("Enter") << 63 << 13 << 0 << kLastOfFourRows << 63 << kNone << false;
}

void TestKeyRules::movement()
{
    QFETCH(int, index);
    QFETCH(int, keyCode);
    QFETCH(int, topOffset);
    QFETCH(int, lastIndex);
    QFETCH(int, target);
    QFETCH(int, rowMove);
    QFETCH(bool, bounce);

    const MoveDecision decision = decideMove(static_cast<std::int16_t>(index),
                                             static_cast<std::int16_t>(keyCode), topOffset,
                                             static_cast<std::int16_t>(lastIndex));
    QCOMPARE(int(decision.target), target);
    QCOMPARE(static_cast<int>(decision.rowMove), rowMove);
    QCOMPARE(decision.bounce, bounce);
}

QTEST_APPLESS_MAIN(TestKeyRules)
#include "tst_keyrules.moc"
