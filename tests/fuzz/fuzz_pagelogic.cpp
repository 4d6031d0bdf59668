// Fuzzes the toolkit-free page logic against slow, plain reference readings of
// the same rules, and the page object under random operations over a file in
// memory against the rules that must always hold. The first input byte picks
// the function, the rest is its input.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "mainwindow/gotoanswer.h"
#include "mainwindow/hextext.h"
#include "mainwindow/page.h"
#include "mainwindow/pathtext.h"
#include "mainwindow/scrollrule.h"
#include "support/fixes1.h"
#include "support/memorybytes.h"

using namespace korvan;

namespace {

[[noreturn]] void mismatch(const char *function, const std::string &detail)
{
    std::fprintf(stderr, "mismatch in %s: %s\n", function, detail.c_str());
    std::abort();
}

std::string optionalText(const std::optional<std::int64_t> &value)
{
    return value ? std::to_string(*value) : std::string("none");
}

// Four bytes little-endian; missing bytes count as zero.
std::int32_t int32From(const std::string &bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<std::int32_t>(value);
}

// Bytes below 0x80 stand for themselves (so '/' and '\\' come often); the others
// give accented letters, CJK characters and characters beyond 16 bits.
std::u32string charactersFrom(const std::string &bytes)
{
    std::u32string text;
    for (char byte : bytes) {
        const unsigned b = static_cast<unsigned char>(byte);
        if (b < 0x80)
            text.push_back(static_cast<char32_t>(b));
        else if (b < 0xC0)
            text.push_back(static_cast<char32_t>(0xC0 + (b - 0x80)));
        else if (b < 0xE0)
            text.push_back(static_cast<char32_t>(0x4E00 + (b - 0xC0)));
        else
            text.push_back(static_cast<char32_t>(0x1D100 + (b - 0xE0)));
    }
    return text;
}

std::string printable(const std::u32string &text)
{
    std::string out;
    for (char32_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%X>", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The hexadecimal digits at the start of the text, leading zeros dropped.
std::string significantLeadingHexDigits(const std::string &text)
{
    std::size_t end = 0;
    while (end < text.size() && isHexDigit(text[end]))
        ++end;
    std::size_t start = 0;
    while (start < end && text[start] == '0')
        ++start;
    return text.substr(start, end - start);
}

std::uint32_t hexValue(const std::string &digits)
{
    return static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

void checkOffsetToHex(const std::string &input)
{
    const std::int32_t offset = int32From(input);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(offset)));
    std::string expected = digits;
    while (expected.size() < 4)
        expected = "0" + expected;
    const std::string actual = offsetToHex(offset);
    if (actual != expected)
        mismatch("offsetToHex", std::to_string(offset) + " gave " + actual + ", expected " + expected);
}

void checkByteToHex(const std::string &input)
{
    const unsigned value = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%02X", value);
    const std::string actual = byteToHex(static_cast<std::uint8_t>(value));
    if (actual != expected)
        mismatch("byteToHex", std::to_string(value) + " gave " + actual + ", expected " + expected);
}

void checkHexDigitValue(const std::string &input)
{
    const char c = input.empty() ? '\0' : input[0];
    const int expected = isHexDigit(c) ? std::stoi(std::string(1, c), nullptr, 16) : -1;
    const int actual = hexDigitValue(c);
    if (actual != expected)
        mismatch("hexDigitValue", "character " + std::to_string(static_cast<unsigned char>(c)) + " gave "
                                      + std::to_string(actual) + ", expected " + std::to_string(expected));
}

// The leading hexadecimal run of the cell's text; a blank ends it. More than
// two significant digits do not fit a byte.
std::optional<std::int64_t> referenceCellByte(const std::string &text)
{
    const std::string digits = significantLeadingHexDigits(text);
    if (digits.size() > 2)
        return std::nullopt;
    return hexValue(digits);
}

void checkParseCellByte(const std::string &input)
{
    const std::optional<std::int64_t> expected = referenceCellByte(input);
    const std::optional<std::uint8_t> parsed = parseCellByte(input);
    const std::optional<std::int64_t> actual =
        parsed ? std::optional<std::int64_t>(*parsed) : std::nullopt;
    if (actual != expected)
        mismatch("parseCellByte", "gave " + optionalText(actual) + ", expected " + optionalText(expected));
}

// Blanks, tabs and line feeds go first; then the leading hexadecimal run is
// read, at most eight significant digits, 16-bit up to FFFF and 32-bit above,
// and a negative reading gets 65536 added.
std::optional<std::int64_t> referencePageStart(const std::string &answer)
{
    std::string kept;
    for (char c : answer)
        if (c != ' ' && c != '\t' && c != '\n')
            kept += c;
    const std::string digits = significantLeadingHexDigits(kept);
    if (digits.size() > 8)
        return std::nullopt;
    const std::int64_t v = hexValue(digits);
    std::int64_t number;
    if (v <= 0xFFFF)
        number = v >= 0x8000 ? v - 0x10000 : v;
    else
        number = v >= 0x80000000LL ? v - 0x100000000LL : v;
    if (number < 0)
        number += 65536;
    return number;
}

void checkPageStartFromAnswer(const std::string &input)
{
    const std::optional<std::int64_t> expected = referencePageStart(input);
    const std::optional<std::int32_t> start = pageStartFromAnswer(input);
    const std::optional<std::int64_t> actual =
        start ? std::optional<std::int64_t>(*start) : std::nullopt;
    if (actual != expected)
        mismatch("pageStartFromAnswer", "gave " + optionalText(actual) + ", expected " + optionalText(expected));
}

void checkFixNegative(const std::string &input)
{
    const std::int32_t value = int32From(input);
    const std::int64_t expected = value < 0 ? std::int64_t(value) + 65536 : value;
    const std::int32_t actual = fixNegative(value);
    if (actual != expected)
        mismatch("fixNegative", std::to_string(value) + " gave " + std::to_string(actual) + ", expected "
                                    + std::to_string(expected));
}

// Up to 30 characters stay; a longer path keeps 27 characters, then "... ",
// then everything from its last '/' on. Without a '/' it stays whole.
std::u32string referenceShortPath(const std::u32string &path)
{
    const std::size_t count = path.size(); // one element per character in UTF-32
    if (count <= 30)
        return path;
    std::size_t separatorAt = count;
    for (std::size_t i = count; i > 0; --i) {
        if (path[i - 1] == U'/') {
            separatorAt = i - 1;
            break;
        }
    }
    if (separatorAt == count)
        return path;
    std::u32string caption;
    for (std::size_t i = 0; i < 27; ++i)
        caption.push_back(path[i]);
    caption.push_back(U'.');
    caption.push_back(U'.');
    caption.push_back(U'.');
    caption.push_back(U' ');
    for (std::size_t i = separatorAt; i < count; ++i)
        caption.push_back(path[i]);
    return caption;
}

void checkShortenPath(const std::string &input)
{
    const std::u32string path = charactersFrom(input);
    const std::u32string expected = referenceShortPath(path);
    const std::u32string actual = shortenPath(path);
    if (actual != expected)
        mismatch("shortenPath", printable(path) + " gave " + printable(actual) + ", expected "
                                    + printable(expected));
}

void checkAddBackSlash(const std::string &input)
{
    const std::u32string path = charactersFrom(input);
    std::u32string expected = path;
    if (!path.empty() && path[path.size() - 1] != U'/')
        expected.push_back(U'/');
    const std::u32string actual = Add_BackSlash(path);
    if (actual != expected)
        mismatch("Add_BackSlash", printable(path) + " gave " + printable(actual) + ", expected "
                                      + printable(expected));
}

const char *moveName(RowMove move)
{
    switch (move) {
    case RowMove::None:
        return "none";
    case RowMove::Back:
        return "back";
    case RowMove::On:
        return "on";
    }
    return "?";
}

void checkDecideScroll(const std::string &input)
{
    const int value = int32From(input);
    const int seenLast = int32From(input.size() > 4 ? input.substr(4) : std::string());

    RowMove expectedMove = RowMove::None;
    std::optional<int> expectedRest;
    int expectedSeen = value;
    if (value == 0) {
        expectedRest = 2;
        expectedSeen = 2;
    } else if (value == 32767) {
        expectedRest = 32765;
        expectedSeen = 32765;
    } else if (value < seenLast) {
        expectedMove = RowMove::Back;
    } else if (value > seenLast) {
        expectedMove = RowMove::On;
    }

    const ScrollDecision actual = decideScroll(value, seenLast);
    if (actual.rowMove != expectedMove || actual.restValue != expectedRest || actual.seen != expectedSeen)
        mismatch("decideScroll",
                 "value " + std::to_string(value) + ", seen last " + std::to_string(seenLast) + " gave "
                     + moveName(actual.rowMove) + "/" + optionalText(actual.restValue) + "/"
                     + std::to_string(actual.seen) + ", expected " + moveName(expectedMove) + "/"
                     + optionalText(expectedRest) + "/" + std::to_string(expectedSeen));
}

// ---- The page object under random operations ----

constexpr std::int16_t kCells = 64;
constexpr std::int16_t kRows = 4;

std::optional<std::int64_t> offsetOfCell(std::int32_t top, std::int16_t index)
{
    const std::int64_t offset = std::int64_t(top) + index;
    if (offset > 2147483647)
        return std::nullopt;
    return offset;
}

// Movement keys and Delete write nothing, nor does a key with a modifier
// held, except Shift with a hexadecimal digit.
bool referenceNonEdit(std::int16_t keyCode, std::int16_t shiftState, char32_t character)
{
    const bool hexCharacter = character < 0x80 && isHexDigit(static_cast<char>(character));
    const int modifiers = hexCharacter ? (shiftState & ~1) : shiftState;
    return (keyCode >= 33 && keyCode <= 40) || keyCode == 46 || modifiers != 0;
}

class PageRun {
public:
    explicit PageRun(const std::string &input) : input(input), file(initialBytes()), page(file, kCells, kRows)
    {
        page.openFile(0);
        check(page.setupScroll(), "setupScroll");
        check(page.VScroll1_Change(0), "VScroll1_Change");
        check(page.VScroll1_Change(2), "VScroll1_Change");
    }

    void run()
    {
        while (at < input.size())
            step();
    }

private:
    // 40 bytes, so that pages both inside the file and past its end come up.
    static std::vector<std::uint8_t> initialBytes()
    {
        std::vector<std::uint8_t> bytes(40);
        for (std::size_t n = 0; n < bytes.size(); ++n)
            bytes[n] = static_cast<std::uint8_t>(0x30 + n);
        return bytes;
    }

    std::uint8_t next() { return at < input.size() ? static_cast<std::uint8_t>(input[at++]) : 0; }
    std::int16_t nextCell() { return static_cast<std::int16_t>(next() % kCells); }

    char nextCharacter()
    {
        static const char characters[] = "0123456789abcdefABCDEFGz \b";
        return characters[next() % (sizeof characters - 1)];
    }

    std::string nextText()
    {
        std::string text;
        for (std::size_t length = next() % 3; length > 0; --length)
            text += nextCharacter();
        return text;
    }

    void step()
    {
        const std::int32_t topBefore = page.topOffset();
        const std::size_t writesBefore = file.writes().size();
        std::optional<std::int16_t> keyCell;
        std::string keyText;
        const std::uint8_t operation = next() % 13;
        switch (operation) {
        case 0: {
            keyCell = nextCell();
            const char character = nextCharacter();
            const std::string shown = page.cell(*keyCell).text;
            if (character == '\b')
                keyText = "";
            else
                keyText = (next() % 2 == 0 || shown.size() >= 2) ? std::string(1, character) : shown + character;
            key(*keyCell, static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(character))),
                next() % 2, static_cast<char32_t>(character), keyText, true);
            break;
        }
        case 1: {
            static const std::int16_t codes[] = {13, 27, 113, 45, 32, 20, 9, 112, 33, 34, 35, 36, 37, 38, 39, 40, 46};
            keyCell = nextCell();
            keyText = page.cell(*keyCell).text;
            key(*keyCell, codes[next() % (sizeof codes / sizeof codes[0])], next() % 8, 0, keyText, false);
            break;
        }
        case 2:
            keyCell = nextCell();
            keyText = nextText();
            key(*keyCell, 86, 2, U'v', keyText, true);
            break;
        case 3:
            check(page.txtByte_GotFocus(nextCell()), "txtByte_GotFocus");
            break;
        case 4:
            check(page.cmdPrev_Click(), "cmdPrev_Click");
            checkRowBack(topBefore);
            break;
        case 5:
            check(page.cmdNext_Click(), "cmdNext_Click");
            checkRowOn(topBefore);
            break;
        case 6:
            scroll((next() | (next() << 8)) % 32768);
            break;
        case 7:
            check(page.timerReReadFile_Timer(), "timerReReadFile_Timer");
            break;
        case 8:
            file.otherProgramWrites(next() % 128, next());
            break;
        case 9:
            file.otherProgramTruncates(next() % 128);
            break;
        case 10: {
            static const char answers[] = "0123456789ABCDEFfx ";
            std::string answer;
            for (std::size_t length = next() % 10; length > 0; --length)
                answer += answers[next() % (sizeof answers - 1)];
            check(page.goToAnswer(answer), "goToAnswer");
            break;
        }
        case 11:
            tickWhileKeyBusy();
            break;
        case 12: {
            // An edit outside a key: a paste or an undo from the cell's menu.
            const std::int16_t cell = nextCell();
            page.txtByte_Edited(cell, nextText());
            typedInto.insert(cell);
            break;
        }
        }
        checkWrites(writesBefore, topBefore, keyCell, keyText, operation);
        forgetTypingAfterRender(operation, keyCell, keyText, writesBefore);
        checkCells();
        if (topBefore >= 0 && operation != 10 && page.topOffset() < 0)
            mismatch("Page", "a row move took the page start below 0: " + std::to_string(page.topOffset()));
        if (page.isKeyBusy())
            mismatch("Page", "a key stayed busy");
    }

    void key(std::int16_t index, std::int16_t code, std::int16_t shift, char32_t character, const std::string &text,
             bool edited)
    {
        if (!page.startKey())
            mismatch("Page", "a key could not start");
        if (edited) {
            page.txtByte_Edited(index, text);
            typedInto.insert(index);
        }
        lastKeyEdits = !referenceNonEdit(code, shift, character);
        check(page.txtByte_KeyDown(index, CellKey{code, shift, character}, text), "txtByte_KeyDown");
        page.endKey();
        check(page.txtByte_KeyUp(index), "txtByte_KeyUp");
    }

    void scroll(int value)
    {
        const PageChanges changes = page.VScroll1_Change(value);
        check(changes, "VScroll1_Change");
        if (changes.scrollValue && !(page.VScroll1_Change(*changes.scrollValue) == PageChanges{}))
            mismatch("VScroll1_Change", "the program's own value was taken for a move");
    }

    void tickWhileKeyBusy()
    {
        std::vector<CellView> before;
        for (std::int16_t index = 0; index < kCells; ++index)
            before.push_back(page.cell(index));
        if (!page.startKey())
            mismatch("Page", "a key could not start");
        if (page.startKey())
            mismatch("Page", "a second key started while one is busy");
        if (!(page.timerReReadFile_Timer() == PageChanges{}))
            mismatch("timerReReadFile_Timer", "a re-read ran while a key was busy");
        for (std::int16_t index = 0; index < kCells; ++index)
            if (page.cell(index).text != before[index].text || page.cell(index).colour != before[index].colour)
                mismatch("timerReReadFile_Timer", "cell " + std::to_string(index) + " changed while a key was busy");
        page.endKey();
    }

    void checkRowBack(std::int32_t topBefore)
    {
        const std::int64_t expected = topBefore <= 16 ? 0 : std::int64_t(topBefore) - 16;
        if (page.topOffset() != expected)
            mismatch("cmdPrev_Click", std::to_string(topBefore) + " gave " + std::to_string(page.topOffset()));
    }

    void checkRowOn(std::int32_t topBefore)
    {
        const std::int64_t on = std::int64_t(topBefore) + 16;
        const std::int64_t expected = on > 2147483647 ? topBefore : on;
        if (page.topOffset() != expected)
            mismatch("cmdNext_Click", std::to_string(topBefore) + " gave " + std::to_string(page.topOffset()));
    }

    void check(const PageChanges &changes, const char *operation)
    {
        for (std::size_t i = 0; i < changes.cells.size(); ++i) {
            if (changes.cells[i] < 0 || changes.cells[i] >= kCells || (i > 0 && changes.cells[i - 1] >= changes.cells[i]))
                mismatch(operation, "changed cells are not ascending cell indices");
        }
        if (changes.focusTarget && (*changes.focusTarget < 0 || *changes.focusTarget >= kCells))
            mismatch(operation, "focus to cell " + std::to_string(*changes.focusTarget));
    }

    // A cell shows the file's byte again after every render of the page, and
    // after its completed byte was written (when the page does not move on).
    void forgetTypingAfterRender(std::uint8_t operation, std::optional<std::int16_t> keyCell,
                                 const std::string &keyText, std::size_t writesBefore)
    {
        const bool wrote = file.writes().size() > writesBefore;
        if (operation == 4 || operation == 5 || operation == 7 || operation == 10
            || (wrote && keyText.size() >= 2 && *keyCell == kCells - 1))
            typedInto.clear();
        else if (wrote && keyText.size() >= 2)
            typedInto.erase(*keyCell);
    }

    // Only an edit key writes, once at most, at its own cell's offset, the
    // byte that the cell's text spells, and only what the user typed there.
    void checkWrites(std::size_t writesBefore, std::int32_t topBefore, std::optional<std::int16_t> keyCell,
                     const std::string &keyText, std::uint8_t operation)
    {
        const auto &writes = file.writes();
        const std::size_t made = writes.size() - writesBefore;
        if (made == 0)
            return;
        if (!keyCell || operation > 2 || made > 1 || !lastKeyEdits || typedInto.count(*keyCell) == 0)
            mismatch("Page", "a write that no typed key made");
        const auto &[offset, value] = writes.back();
        const auto expectedOffset = offsetOfCell(topBefore, *keyCell);
        const auto expectedValue = referenceCellByte(keyText);
        if (!expectedOffset || offset != *expectedOffset || !expectedValue || value != *expectedValue)
            mismatch("Page", "wrote " + std::to_string(value) + " at " + std::to_string(offset) + " for text '"
                                 + keyText + "' in cell " + std::to_string(*keyCell));
        writtenOffsets.insert(offset);
    }

    // Blue marks a byte the user wrote.
    void checkCells()
    {
        for (std::int16_t index = 0; index < kCells; ++index) {
            if (page.cell(index).colour != CellColour::Blue)
                continue;
            const auto offset = offsetOfCell(page.topOffset(), index);
            if (!offset || writtenOffsets.count(static_cast<std::int32_t>(*offset)) == 0)
                mismatch("Page", "cell " + std::to_string(index) + " is blue, its byte never written");
        }
    }

    const std::string &input;
    std::size_t at = 0;
    testkit::MemoryBytes file;
    Page page;
    std::set<std::int32_t> writtenOffsets;
    std::set<std::int16_t> typedInto;
    bool lastKeyEdits = false;
};

void checkPageOperations(const std::string &input)
{
    PageRun(input).run();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 10) {
    case 0:
        checkOffsetToHex(input);
        break;
    case 1:
        checkByteToHex(input);
        break;
    case 2:
        checkHexDigitValue(input);
        break;
    case 3:
        checkParseCellByte(input);
        break;
    case 4:
        checkPageStartFromAnswer(input);
        break;
    case 5:
        checkFixNegative(input);
        break;
    case 6:
        checkShortenPath(input);
        break;
    case 7:
        checkAddBackSlash(input);
        break;
    case 8:
        checkDecideScroll(input);
        break;
    case 9:
        checkPageOperations(input);
        break;
    }
    return 0;
}
