// Fuzzes the toolkit-free page logic against slow, plain reference readings of
// the same rules, and the page object under random operations over a file in
// memory against the rules that must always hold, red fading back after every
// step on a clock that counts the steps. The first input byte picks
// the function, the rest is its input.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/gotoanswer.h"
#include "mainwindow/hextext.h"
#include "mainwindow/page.h"
#include "mainwindow/pathtext.h"
#include "pagereading/redfade.h"
#include "mainwindow/scrollrule.h"
#include "support/fixes1.h"
#include "support/hexnumbers.h"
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

// What a cell's text box takes: no more than two characters, each a hexadecimal digit.
bool referenceCellText(const std::string &text)
{
    if (text.size() > 2)
        return false;
    for (char c : text)
        if (!isHexDigit(c))
            return false;
    return true;
}

void checkParseCellByte(const std::string &input)
{
    if (isCellText(input) != referenceCellText(input))
        mismatch("isCellText", "'" + input + "' gave " + std::to_string(isCellText(input)));
    const std::optional<std::int64_t> expected = referenceCellByte(input);
    const std::optional<std::uint8_t> parsed = parseCellByte(input);
    const std::optional<std::int64_t> actual =
        parsed ? std::optional<std::int64_t>(*parsed) : std::nullopt;
    if (actual != expected)
        mismatch("parseCellByte", "gave " + optionalText(actual) + ", expected " + optionalText(expected));
}

// Blanks, tabs and line feeds go first; then the leading hexadecimal run is
// read, at most 7FFFFFFF, 16-bit up to FFFF and 32-bit above, and a negative
// reading gets 65536 added.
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
    if (v > 0x7FFFFFFF)
        return std::nullopt;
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

struct ReferenceScroll {
    RowMove move = RowMove::None;
    std::optional<int> rest;
    int seen = 0;
};

// The bar's ends put it back to its rest, one step inside; any other value
// moves one row in its direction from the value seen last.
ReferenceScroll referenceScroll(int value, int seenLast)
{
    if (value == 0)
        return {RowMove::None, 2, 2};
    if (value == 32767)
        return {RowMove::None, 32765, 32765};
    if (value < seenLast)
        return {RowMove::Back, std::nullopt, value};
    if (value > seenLast)
        return {RowMove::On, std::nullopt, value};
    return {RowMove::None, std::nullopt, value};
}

void checkDecideScroll(const std::string &input)
{
    const int value = int32From(input);
    const int seenLast = int32From(input.size() > 4 ? input.substr(4) : std::string());
    const ReferenceScroll expected = referenceScroll(value, seenLast);
    const ScrollDecision actual = decideScroll(value, seenLast);
    if (actual.rowMove != expected.move || actual.restValue != expected.rest || actual.seen != expected.seen)
        mismatch("decideScroll",
                 "value " + std::to_string(value) + ", seen last " + std::to_string(seenLast) + " gave "
                     + moveName(actual.rowMove) + "/" + optionalText(actual.restValue) + "/"
                     + std::to_string(actual.seen) + ", expected " + moveName(expected.move) + "/"
                     + optionalText(expected.rest) + "/" + std::to_string(expected.seen));
}

// ---- The page object under random operations ----

constexpr std::int16_t kCells = 64;
constexpr std::int16_t kRows = 4;
constexpr std::int64_t kLastOffset = 2147483647;

std::optional<std::int64_t> offsetOfCell(std::int32_t top, std::int16_t index)
{
    const std::int64_t offset = std::int64_t(top) + index;
    if (offset > kLastOffset)
        return std::nullopt;
    return offset;
}

std::int32_t referenceRowBack(std::int32_t top)
{
    return top <= 16 ? 0 : top - 16;
}

std::int32_t referenceRowOn(std::int32_t top)
{
    return std::int64_t(top) + 16 > kLastOffset ? top : top + 16;
}

// A printable character other than a hexadecimal digit or the blank never
// enters a cell: the text box refuses it.
bool referenceRefused(char32_t character)
{
    const bool printable = character >= 0x20 && !(character >= 0x7F && character < 0xA0);
    return printable && character != U' ' && !(character < 0x80 && isHexDigit(static_cast<char>(character)));
}

// Movement keys, Delete and the modifier keys themselves (Shift, Ctrl, Alt,
// Caps Lock, the Windows keys, AltGr) write nothing, nor does a key whose
// character the cell refuses, nor a key with a modifier held, except Shift
// with a hexadecimal digit.
bool referenceNonEdit(std::int16_t keyCode, std::int16_t shiftState, char32_t character)
{
    const bool hexCharacter = character < 0x80 && isHexDigit(static_cast<char>(character));
    const int modifiers = hexCharacter ? (shiftState & ~1) : shiftState;
    const bool modifierKey = (keyCode >= 16 && keyCode <= 18) || keyCode == 20 || keyCode == 91 || keyCode == 92
                             || keyCode == 165;
    return (keyCode >= 33 && keyCode <= 40) || keyCode == 46 || modifierKey || referenceRefused(character)
           || modifiers != 0;
}

struct ReferenceMove {
    std::int16_t target = 0;
    RowMove rows = RowMove::None;
};

// Arrows and page keys move the focus one cell or one row; at the page's
// edge the page moves a row instead. Other non-edit keys keep the focus.
ReferenceMove referenceMove(std::int16_t index, std::int16_t keyCode, std::int32_t top)
{
    const std::int16_t last = kCells - 1;
    switch (keyCode) {
    case 37:
        if (index > 0)
            return {static_cast<std::int16_t>(index - 1)};
        return top != 0 ? ReferenceMove{15, RowMove::Back} : ReferenceMove{0};
    case 39:
        if (index < last)
            return {static_cast<std::int16_t>(index + 1)};
        return {static_cast<std::int16_t>(last - 15), RowMove::On};
    case 33:
    case 38:
        if (index >= 16)
            return {static_cast<std::int16_t>(index - 16)};
        return {index, RowMove::Back};
    case 34:
    case 40:
        if (index + 16 <= last)
            return {static_cast<std::int16_t>(index + 16)};
        return {index, RowMove::On};
    default:
        return {index};
    }
}

std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Characters, not bytes: every byte but a UTF-8 continuation byte starts one.
std::size_t characterCount(const std::string &text)
{
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string firstCharacter(const std::string &text)
{
    std::size_t end = text.empty() ? 0 : 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return text.substr(0, end);
}

// Upper-case digits of the 32-bit two's complement, at least `width` of them.
std::string hexText(std::int64_t value, int width)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*X", width, static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return digits;
}

const char *colourName(CellColour colour)
{
    switch (colour) {
    case CellColour::Design:
        return "design";
    case CellColour::Black:
        return "black";
    case CellColour::Grey:
        return "grey";
    case CellColour::Red:
        return "red";
    case CellColour::Blue:
        return "blue";
    }
    return "?";
}

// What a screen reader is to be told of a cell in this colour.
std::string referenceDescription(CellColour colour)
{
    switch (colour) {
    case CellColour::Grey:
        return "past the end of the file";
    case CellColour::Red:
        return "changed by another program";
    case CellColour::Blue:
        return "written by you";
    default:
        return "";
    }
}

// What a screen reader has been told, as the window tells it: a cell's name
// and description only when an operation reports the cell, the window's
// summary only with the status.
struct ReaderScreen {
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
    std::string summary;

    explicit ReaderScreen(const Page &page)
    {
        for (std::int16_t index = 0; index <= page.lastCellIndex(); ++index) {
            names.push_back(page.cell(index).readerName);
            descriptions.push_back(page.cell(index).readerDescription);
        }
        summary = page.readerSummary();
    }

    void show(const Page &page, const PageChanges &changes)
    {
        for (const std::int16_t index : changes.cells) {
            names.at(static_cast<std::size_t>(index)) = page.cell(index).readerName;
            descriptions.at(static_cast<std::size_t>(index)) = page.cell(index).readerDescription;
        }
        if (changes.bStatus)
            summary = page.readerSummary();
    }
};

// Which kind of render an operation ran: one that resets the colours (a row
// move, a go to), or the re-read, which paints red what changed.
enum class Render { None, Reset, ReRead };

class PageRun {
public:
    explicit PageRun(const std::string &input)
        : input(input), file(initialBytes()), page(file, kCells, kRows), screen(page),
          fadeSteps(1 + std::int64_t(input.size() % 4)), fade(fadeSteps)
    {
        screen.show(page, page.openFile(0));
        check(page.setupScroll(), "setupScroll");
        check(page.VScroll1_Change(0), "VScroll1_Change");
        check(page.VScroll1_Change(2), "VScroll1_Change");
        checkRender(Render::Reset, {}, "openFile");
        checkReaderScreen("openFile");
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

    // Often the cell last used, so that a cell is typed into, re-read and
    // rewritten in a row.
    std::int16_t nextCell()
    {
        const std::uint8_t b = next();
        if (b >= 0xC0)
            return lastCell;
        lastCell = static_cast<std::int16_t>(b % kCells);
        return lastCell;
    }

    // Hexadecimal digits, letters past F, Space, Backspace, and characters
    // outside ASCII of two, three and four UTF-8 bytes, which the cells refuse.
    static const std::u32string &typedCharacters()
    {
        static const std::u32string characters = U"0123456789abcdefABCDEFGz \b\u00E9\u00DF\u4E2D\U0001D11E";
        return characters;
    }

    char32_t nextCharacter() { return typedCharacters()[next() % typedCharacters().size()]; }

    // A pasted text: up to two characters, no blank nor Backspace.
    std::string nextText()
    {
        std::string text;
        for (std::size_t length = next() % 3; length > 0; --length) {
            char32_t c = nextCharacter();
            if (c == U' ' || c == U'\b')
                c = U'G';
            text += utf8(c);
        }
        return text;
    }

    std::string nextAnswer()
    {
        // Page starts near the top of the 32-bit range, where cells pass its end.
        if (next() % 4 == 0)
            return "7FFFFF" + hexText(0xC0 + next() % 64, 2);
        static const char answers[] = "0123456789ABCDEFfx ";
        std::string answer;
        for (std::size_t length = next() % 10; length > 0; --length)
            answer += answers[next() % (sizeof answers - 1)];
        return answer;
    }

    void step()
    {
        std::vector<CellView> before;
        for (std::int16_t index = 0; index < kCells; ++index)
            before.push_back(page.cell(index));
        std::size_t writesBefore = file.writes().size();
        Render render = Render::None;
        bool statusShown = true;
        const char *name = "";
        // The highest bytes pick the write from elsewhere, so that the kept
        // inputs mostly keep their meaning.
        const std::uint8_t pick = next();
        const std::uint8_t operation = pick >= 0xF0 ? 13 : pick % 13;
        switch (operation) {
        case 0:
            name = "typed key";
            render = typedKey();
            break;
        case 1:
            name = "other key";
            render = otherKey();
            break;
        case 2: {
            // The text box takes only a text that a cell may hold.
            name = "paste key";
            const std::int16_t cell = nextCell();
            const std::string pasted = nextText();
            render = referenceCellText(pasted) ? key(cell, 86, 2, U'v', pasted, Edit::BeforeKeyDown)
                                               : key(cell, 86, 2, U'v', page.cell(cell).text, Edit::None);
            break;
        }
        case 3:
            name = "txtByte_GotFocus";
            selected = nextCell();
            check(page.txtByte_GotFocus(selected), name);
            break;
        case 4:
            name = "cmdPrev_Click";
            checkSelectAfterMove(page.cmdPrev_Click(), true, name);
            referenceTop = referenceRowBack(referenceTop);
            render = Render::Reset;
            break;
        case 5:
            name = "cmdNext_Click";
            checkSelectAfterMove(page.cmdNext_Click(), true, name);
            referenceTop = referenceRowOn(referenceTop);
            render = Render::Reset;
            break;
        case 6:
            name = "VScroll1_Change";
            render = scroll((next() | (next() << 8)) % 32768);
            statusShown = render != Render::None;
            break;
        case 7:
            name = "timerReReadFile_Timer";
            reReadChanges = page.timerReReadFile_Timer();
            check(reReadChanges, name);
            render = Render::ReRead;
            break;
        case 8: {
            name = "another program's write";
            const std::uint8_t b = next();
            const std::int64_t offset = std::int64_t(referenceTop) + (b >= 0xC0 ? lastCell : b % 80);
            file.otherProgramWrites(static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, kLastOffset)), next());
            statusShown = false;
            break;
        }
        case 9:
            name = "another program's truncation";
            file.otherProgramTruncates(next() % 128);
            statusShown = false;
            break;
        case 10: {
            name = "goToAnswer";
            const std::string answer = nextAnswer();
            if (const auto start = referencePageStart(answer))
                referenceTop = static_cast<std::int32_t>(*start);
            checkSelectAfterMove(page.goToAnswer(answer), true, name);
            render = Render::Reset;
            break;
        }
        case 11:
            name = "re-read during a key";
            tickWhileKeyBusy();
            statusShown = false;
            break;
        case 12: {
            // An edit outside a key: a paste or an undo from the cell's menu.
            name = "txtByte_Edited";
            const std::int16_t cell = nextCell();
            const std::string text = nextText();
            if (referenceCellText(text)) {
                page.txtByte_Edited(cell, text);
                typedInto.insert(cell);
            }
            statusShown = false;
            break;
        }
        case 13:
            name = "writeFromElsewhere";
            statusShown = writeFromElsewhere();
            writesBefore = file.writes().size();
            break;
        }
        if (operation > 2 && file.writes().size() != writesBefore)
            mismatch(name, "wrote a byte, no typed key");
        checkRender(render, before, name);
        if (operation == 7)
            checkSelectAfterReRead(before);
        checkRowLabels(name);
        if (statusShown)
            checkStatus(name);
        checkBlueCells();
        if (page.isKeyBusy())
            mismatch("Page", "a key stayed busy");
        if (render == Render::ReRead)
            noteRed(before);
        else if (render == Render::Reset)
            changedElsewhere = 0;
        checkReaderScreen(name);
        ++clock;
        fadeDueCells();
        checkReaderScreen("fadeRed");
    }

    // The cells a re-read changed that are red now turned red or changed
    // again while red; the window tells the fade so.
    void noteRed(const std::vector<CellView> &before)
    {
        std::vector<std::int16_t> changedRed;
        for (std::int16_t index = 0; index < kCells; ++index) {
            if (page.cell(index).text != before[index].text && page.cell(index).colour == CellColour::Red) {
                changedRed.push_back(index);
                lastRedChange[index] = clock;
            }
        }
        const std::vector<std::int16_t> told = page.redCellsAmong(reReadChanges.cells);
        if (told != changedRed)
            mismatch("redCellsAmong", std::to_string(told.size()) + " red cells among the re-read's changes, expected "
                                          + std::to_string(changedRed.size()));
        fade.noteChanged(told, clock);
        if (!changedRed.empty())
            changedElsewhere = changedRed.size();
    }

    // Each red cell whose last change is fadeSteps steps old goes back to
    // black inside the file and grey past its end; nothing else changes, no
    // text, no blue, no write. Afterwards every red cell changed within the
    // last fadeSteps steps.
    void fadeDueCells()
    {
        std::vector<CellView> before;
        for (std::int16_t index = 0; index < kCells; ++index)
            before.push_back(page.cell(index));
        std::set<std::int16_t> due;
        for (auto waiting = lastRedChange.begin(); waiting != lastRedChange.end();) {
            if (clock - waiting->second < fadeSteps) {
                ++waiting;
                continue;
            }
            due.insert(waiting->first);
            waiting = lastRedChange.erase(waiting);
        }
        const std::size_t writesBefore = file.writes().size();
        const std::string status = page.statusText();
        const PageChanges changes = page.fadeRed(fade.takeDue(clock));
        screen.show(page, changes);
        PageChanges expected;
        const std::int64_t size = file.get_IO_file_size();
        for (std::int16_t index = 0; index < kCells; ++index) {
            CellColour colour = before[index].colour;
            if (due.count(index) != 0 && colour == CellColour::Red) {
                const auto offset = offsetOfCell(referenceTop, index);
                colour = offset && *offset >= 0 && *offset < size ? CellColour::Black : CellColour::Grey;
                expected.cells.push_back(index);
            }
            const CellView &shown = page.cell(index);
            if (shown.text != before[index].text || shown.colour != colour || shown.bTypedInto != before[index].bTypedInto)
                mismatch("fadeRed", "cell " + std::to_string(index) + " shows '" + shown.text + "' "
                                        + colourName(shown.colour) + ", expected '" + before[index].text + "' "
                                        + colourName(colour));
            if (shown.colour == CellColour::Red
                && (lastRedChange.count(index) == 0 || clock - lastRedChange[index] >= fadeSteps))
                mismatch("fadeRed", "cell " + std::to_string(index) + " is red, changed longer ago than the fade");
        }
        if (!(changes == expected))
            mismatch("fadeRed", "reported other changes than the cells it faded");
        if (file.writes().size() != writesBefore)
            mismatch("fadeRed", "wrote a byte");
        if (page.statusText() != status)
            mismatch("fadeRed", "changed the status");
    }

    Render typedKey()
    {
        const std::int16_t cell = nextCell();
        const char32_t character = nextCharacter();
        const std::string shown = page.cell(cell).text;
        const std::int16_t code =
            character < 0x80 ? static_cast<std::int16_t>(std::toupper(static_cast<int>(character))) : 0;
        const std::int16_t shift = next() % 2;
        // The text box keeps a blank and every other character that is no
        // hexadecimal digit out of the cell; Backspace empties the selected
        // text; a digit replaces the selection or follows the caret.
        if (character == U' ' || referenceRefused(character))
            return key(cell, code, shift, character, shown, Edit::None);
        std::string text;
        if (character != U'\b')
            text = (next() % 2 == 0 || characterCount(shown) >= 2) ? utf8(character) : shown + utf8(character);
        return key(cell, code, shift, character, text, Edit::BeforeKeyDown);
    }

    Render otherKey()
    {
        static const std::int16_t codes[] = {13, 27, 113, 45, 32, 20, 9, 112, 33, 34, 35, 36, 37, 38, 39, 40, 46,
                                             16, 17, 18, 91, 92, 165};
        const std::int16_t cell = nextCell();
        const std::int16_t code = codes[next() % (sizeof codes / sizeof codes[0])];
        const std::int16_t shift = next() % 8;
        const std::string shown = page.cell(cell).text;
        if (code != 46)
            return key(cell, code, shift, 0, shown, Edit::None);
        // Delete removes the selected text, or the character after the caret,
        // once the key's handler is done.
        return key(cell, code, shift, 0, next() % 2 == 0 ? std::string() : firstCharacter(shown),
                   Edit::AfterKeyDown);
    }

    enum class Edit { None, BeforeKeyDown, AfterKeyDown };

    // A key as the window hands it over, checked against the rules of typing:
    // an edit key writes, once, only into a cell the user typed into, the byte
    // its text spells; two characters, or a Space after one, complete the byte
    // and move on; a half-typed byte keeps the cell's text and the focus and
    // pauses the re-read.
    Render key(std::int16_t index, std::int16_t code, std::int16_t shift, char32_t character, const std::string &text,
               Edit edit)
    {
        const std::size_t writesBefore = file.writes().size();
        const std::int32_t topBefore = referenceTop;
        if (!page.startKey())
            mismatch("Page", "a key could not start");
        if (edit == Edit::BeforeKeyDown)
            markTyped(index, text);
        const bool typed = typedInto.count(index) != 0;
        const PageChanges down = page.txtByte_KeyDown(index, CellKey{code, shift, character}, text);
        check(down, "txtByte_KeyDown");
        if (edit == Edit::AfterKeyDown)
            markTyped(index, text);
        const PageChanges end = page.endKey();
        check(end, "endKey");
        check(page.txtByte_KeyUp(index), "txtByte_KeyUp");

        const std::string what = "key " + std::to_string(code) + "/" + std::to_string(shift) + " text '" + text
                                 + "' in cell " + std::to_string(index) + (typed ? " typed into" : "");
        const auto offset = offsetOfCell(topBefore, index);
        // The held file has no record for the last 32-bit offset, nor for a
        // negative one (a go to can start the page below 0).
        const bool writable = offset && *offset >= 0 && *offset < kLastOffset;
        const std::size_t characters = characterCount(text);

        std::optional<std::int16_t> target;
        RowMove rows = RowMove::None;
        int rowMoves = 0;
        bool writes = false;
        bool refused = false;
        if (referenceNonEdit(code, shift, character)) {
            const ReferenceMove move = referenceMove(index, code, topBefore);
            target = move.target;
            rows = move.rows;
            rowMoves = move.rows == RowMove::None ? 0 : 1;
        } else {
            // A Space completes a half-typed byte, and on a cell not typed into
            // only moves on; otherwise it is an edit key like Enter.
            const bool complete = characters >= 2 || (code == 32 && (!typed || characters == 1));
            writes = typed && writable;
            refused = typed && !writable;
            if (complete && index < kCells - 1) {
                target = static_cast<std::int16_t>(index + 1);
            } else if (complete) {
                target = 0;
                rows = RowMove::On;
                rowMoves = kRows;
            }
            if (typed && (complete || !writable))
                typedInto.erase(index); // the cell shows the file's byte
        }

        checkKeyWrite(what, writesBefore, offset, text, writes);
        const bool wrote = file.writes().size() > writesBefore;
        if (page.byteWrittenByLastKey()
            != (wrote ? std::optional<std::int32_t>(file.writes().back().first) : std::nullopt))
            mismatch("txtByte_KeyDown", what + ": tells of a byte written at "
                                            + optionalText(page.byteWrittenByLastKey()));
        if (down.focusTarget != target)
            mismatch("txtByte_KeyDown", what + ": focus to " + optionalText(down.focusTarget) + ", expected "
                                            + optionalText(target));
        checkSelectAfterMove(down, rowMoves > 0, "txtByte_KeyDown");
        for (int n = 0; n < rowMoves; ++n)
            referenceTop = rows == RowMove::Back ? referenceRowBack(referenceTop) : referenceRowOn(referenceTop);
        if (rowMoves > 0) {
            typedInto.clear();
        } else if (writes && !target) {
            if (page.cell(index).text != text)
                mismatch("txtByte_KeyDown", what + ": a half-typed cell shows '" + page.cell(index).text + "'");
        } else if (writes || refused) {
            // A completed byte, or one the file did not take, shows what the file holds.
            const std::string fileByte =
                offset ? hexText(file.READ_IO_BYTE(static_cast<std::int32_t>(*offset)), 2) : std::string("00");
            if (page.cell(index).text != fileByte)
                mismatch("txtByte_KeyDown", what + ": the cell shows '" + page.cell(index).text
                                                + "', the file holds " + fileByte);
        } else if (page.cell(index).text != text) {
            // Nothing was written: the cell keeps the text box's text (a blank never enters it).
            mismatch("txtByte_KeyDown", what + ": the cell shows '" + page.cell(index).text + "'");
        }
        // Decided once the text box has acted on the key (Delete acts after the handler).
        if (down.bPauseReRead)
            mismatch("txtByte_KeyDown", what + ": paused the re-read before the key was done");
        const std::int16_t focused = target ? *target : index;
        const bool pause = typedInto.count(focused) != 0;
        if (end.bPauseReRead != pause)
            mismatch("endKey", what + ": pause of the re-read " + std::to_string(end.bPauseReRead)
                                 + ", expected " + std::to_string(pause) + " with the focus on cell "
                                 + std::to_string(focused));
        return rowMoves > 0 ? Render::Reset : Render::None;
    }

    void markTyped(std::int16_t index, const std::string &text)
    {
        page.txtByte_Edited(index, text);
        typedInto.insert(index);
    }

    void checkKeyWrite(const std::string &what, std::size_t writesBefore, std::optional<std::int64_t> offset,
                       const std::string &text, bool writes)
    {
        const auto &made = file.writes();
        const std::size_t count = made.size() - writesBefore;
        if (count != (writes ? 1u : 0u))
            mismatch("txtByte_KeyDown", what + ": " + std::to_string(count) + " writes, expected "
                                            + (writes ? "1" : "0"));
        if (count == 0)
            return;
        const auto &[writtenAt, value] = made.back();
        const auto expectedValue = referenceCellByte(text);
        if (writtenAt != *offset || !expectedValue || value != *expectedValue)
            mismatch("txtByte_KeyDown", what + ": wrote " + std::to_string(value) + " at " + std::to_string(writtenAt));
        writtenOffsets.insert(writtenAt);
    }

    Render scroll(int value)
    {
        const ReferenceScroll expected = referenceScroll(value, scrollSeen);
        scrollSeen = expected.seen;
        // Page 0 has no row above it: that step is no move at all.
        const RowMove move = expected.move == RowMove::Back && referenceTop == 0 ? RowMove::None : expected.move;
        const PageChanges changes = page.VScroll1_Change(value);
        checkSelectAfterMove(changes, move != RowMove::None, "VScroll1_Change");
        if (changes.scrollValue && !(page.VScroll1_Change(*changes.scrollValue) == PageChanges{}))
            mismatch("VScroll1_Change", "the program's own value was taken for a move");
        if (move == RowMove::None)
            return Render::None;
        referenceTop = move == RowMove::Back ? referenceRowBack(referenceTop) : referenceRowOn(referenceTop);
        return Render::Reset;
    }

    // A value the user entered in the inspector: written whole or not at
    // all, one access; its cells on the page show the new bytes in blue,
    // except a cell the user is typing into, which keeps its text; nothing
    // else on the page changes. Whether it was written.
    bool writeFromElsewhere()
    {
        const std::uint8_t b = next();
        const std::int64_t wanted = std::int64_t(referenceTop) + (b >= 0xC0 ? lastCell : b % 80) - 2;
        const auto offset = static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, INT32_MIN, kLastOffset));
        static const std::size_t widths[] = {1, 2, 4};
        const std::size_t count = widths[next() % 3];
        const std::uint8_t value[4] = {next(), next(), next(), next()};
        const bool refused = next() % 8 == 0;
        std::vector<CellView> before;
        for (std::int16_t index = 0; index < kCells; ++index)
            before.push_back(page.cell(index));
        const std::size_t writesBefore = file.writes().size();
        const std::size_t callsBefore = file.writeCalls();

        file.refuseWrites(refused);
        const ElsewhereWrite result = page.writeFromElsewhere(offset, value, count);
        file.refuseWrites(false);
        check(result.changes, "writeFromElsewhere");

        const std::string what = std::to_string(count) + " bytes at " + std::to_string(offset);
        // Every byte needs a record: none at 7FFFFFFF, none below 0.
        const bool writable = !refused && offset >= 0 && std::int64_t(offset) + std::int64_t(count) - 1 < kLastOffset;
        if (result.bWritten != writable)
            mismatch("writeFromElsewhere", what + ": written " + std::to_string(result.bWritten));
        const auto &made = file.writes();
        if (made.size() - writesBefore != (writable ? count : 0) || file.writeCalls() - callsBefore != (writable ? 1u : 0u))
            mismatch("writeFromElsewhere", what + ": " + std::to_string(made.size() - writesBefore) + " bytes in "
                                               + std::to_string(file.writeCalls() - callsBefore) + " writes");
        for (std::size_t n = writesBefore; n < made.size(); ++n)
            if (made[n].first != offset + static_cast<std::int32_t>(n - writesBefore) || made[n].second != value[n - writesBefore])
                mismatch("writeFromElsewhere", what + ": wrote " + std::to_string(made[n].second) + " at "
                                                   + std::to_string(made[n].first));
        for (std::int16_t index = 0; index < kCells; ++index) {
            const auto at = offsetOfCell(referenceTop, index);
            const bool hit = writable && at && *at >= offset && *at < std::int64_t(offset) + std::int64_t(count);
            const CellView &shown = page.cell(index);
            if (hit && typedInto.count(index) == 0) {
                const std::string text = hexText(value[*at - offset], 2);
                if (shown.text != text || shown.colour != CellColour::Blue)
                    mismatch("writeFromElsewhere", what + ": cell " + std::to_string(index) + " shows '" + shown.text
                                                       + "' " + colourName(shown.colour) + ", expected '" + text + "' blue");
                writtenOffsets.insert(static_cast<std::int32_t>(*at));
            } else if (shown.text != before[index].text || shown.colour != before[index].colour
                       || shown.bTypedInto != before[index].bTypedInto) {
                mismatch("writeFromElsewhere", what + ": cell " + std::to_string(index) + " changed to '" + shown.text
                                                   + "' " + colourName(shown.colour));
            }
        }
        return writable;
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
        screen.show(page, page.endKey());
    }

    void check(const PageChanges &changes, const char *operation)
    {
        screen.show(page, changes);
        for (std::size_t i = 0; i < changes.cells.size(); ++i) {
            if (changes.cells[i] < 0 || changes.cells[i] >= kCells || (i > 0 && changes.cells[i - 1] >= changes.cells[i]))
                mismatch(operation, "changed cells are not ascending cell indices");
        }
        if (changes.focusTarget && (*changes.focusTarget < 0 || *changes.focusTarget >= kCells))
            mismatch(operation, "focus to cell " + std::to_string(*changes.focusTarget));
    }

    // A page move, whatever the cell held, and the user's own typing that a
    // re-read put another program's byte over leave the selected cell's byte
    // selected, so that the next digit starts a new byte.
    void checkSelectAfterMove(const PageChanges &changes, bool moved, const char *operation)
    {
        check(changes, operation);
        if (moved && !changes.bSelectSelectedCell)
            mismatch(operation, "a page move left the selected cell's byte unselected");
        if (!moved && changes.bSelectSelectedCell)
            mismatch(operation, "the selected cell's byte selected without a page move");
    }

    static bool holdsTypedByte(const std::string &typed, const std::string &fileText)
    {
        const auto typedByte = referenceCellByte(typed);
        return typedByte && hexText(*typedByte, 2) == fileText;
    }

    void checkSelectAfterReRead(const std::vector<CellView> &before)
    {
        const CellView &shown = page.cell(selected);
        const bool overTyping = before[selected].bTypedInto && shown.text != before[selected].text;
        if (reReadChanges.bSelectSelectedCell != overTyping)
            mismatch("timerReReadFile_Timer", "selects the selected cell " + std::to_string(reReadChanges.bSelectSelectedCell)
                                                 + ", its typed text replaced " + std::to_string(overTyping));
    }

    // After a render every cell reads the file again: a cell past the 32-bit
    // range shows 00 in grey; a reset paints the others black inside the file
    // and grey past its end; a re-read paints red the cells whose text it
    // changed and leaves the others' colours. A reset forgets all typing; a
    // re-read leaves a cell the user typed into as it was while the file holds
    // the byte its text stands for, inside the file, and forgets the others.
    void checkRender(Render render, const std::vector<CellView> &before, const char *operation)
    {
        if (page.topOffset() != referenceTop)
            mismatch(operation, "page start " + std::to_string(page.topOffset()) + ", expected "
                                    + std::to_string(referenceTop));
        if (render == Render::None)
            return;
        const std::set<std::int16_t> typedBefore = std::exchange(typedInto, {});
        const std::int64_t size = file.get_IO_file_size();
        for (std::int16_t index = 0; index < kCells; ++index) {
            const auto offset = offsetOfCell(referenceTop, index);
            const std::string fileText =
                offset ? hexText(file.READ_IO_BYTE(static_cast<std::int32_t>(*offset)), 2) : std::string("00");
            const bool insideFile = offset && *offset >= 0 && *offset < size;
            const bool keptTyping = render == Render::ReRead && typedBefore.count(index) != 0 && insideFile
                                    && holdsTypedByte(before[index].text, fileText);
            std::string text = fileText;
            CellColour colour = CellColour::Grey;
            if (keptTyping) {
                text = before[index].text;
                colour = before[index].colour;
                typedInto.insert(index);
            } else if (offset && render == Render::Reset) {
                colour = insideFile ? CellColour::Black : CellColour::Grey;
            } else if (offset) {
                colour = before[index].text != text ? CellColour::Red : before[index].colour;
            }
            const CellView &shown = page.cell(index);
            if (shown.bTypedInto != keptTyping)
                mismatch(operation, "cell " + std::to_string(index) + " typed into " + std::to_string(shown.bTypedInto)
                                        + " after the render, expected " + std::to_string(keptTyping));
            if (shown.text != text || shown.colour != colour)
                mismatch(operation, "page at " + std::to_string(referenceTop) + ": cell " + std::to_string(index)
                                        + " shows '" + shown.text + "' " + colourName(shown.colour) + ", expected '"
                                        + text + "' " + colourName(colour));
        }
    }

    // Labels change only with the page start, and a render refreshes them: a
    // row whose start passes the 32-bit range has none.
    void checkRowLabels(const char *operation)
    {
        for (std::int16_t row = 0; row < kRows; ++row) {
            const std::int64_t start = std::int64_t(referenceTop) + 16 * row;
            const std::string label = start <= kLastOffset ? hexText(start, 4) : std::string();
            if (page.rowLabel(row) != label)
                mismatch(operation, "row " + std::to_string(row) + " label '" + page.rowLabel(row) + "', expected '"
                                        + label + "'");
        }
    }

    void checkStatus(const char *operation)
    {
        const std::string size = "    file size: " + std::to_string(file.get_IO_file_size()) + " bytes";
        const auto offset = offsetOfCell(referenceTop, selected);
        const std::string &status = page.statusText();
        const bool fits = offset ? status == "selected: " + hexText(*offset, 4) + size
                                 : status.size() >= size.size() && status.compare(status.size() - size.size(), size.size(), size) == 0;
        if (!fits)
            mismatch(operation, "status '" + status + "' with cell " + std::to_string(selected) + " selected");
    }

    // A screen reader hears each cell's offset as the row labels write it and
    // what its colour means, and the status with the count of the bytes
    // another program changed at the last re-read that changed any, until a
    // reset: never something the window was not told to show.
    void checkReaderScreen(const char *operation)
    {
        for (std::int16_t index = 0; index < kCells; ++index) {
            const auto offset = offsetOfCell(referenceTop, index);
            const std::string name = "offset " + (offset ? hexText(*offset, 4) : std::string("past 7FFFFFFF"));
            const std::string description = referenceDescription(page.cell(index).colour);
            const auto at = static_cast<std::size_t>(index);
            if (screen.names[at] != name || screen.descriptions[at] != description)
                mismatch(operation, "cell " + std::to_string(index) + " is told as '" + screen.names[at] + "', '"
                                        + screen.descriptions[at] + "', expected '" + name + "', '" + description
                                        + "' for a " + colourName(page.cell(index).colour) + " cell");
        }
        std::string summary = page.statusText();
        if (changedElsewhere > 0)
            summary += "; " + std::to_string(changedElsewhere) + (changedElsewhere == 1 ? " byte" : " bytes")
                       + " changed by another program";
        if (screen.summary != summary || page.readerSummary() != summary)
            mismatch(operation, "the window is told '" + screen.summary + "', the page says '" + page.readerSummary()
                                    + "', expected '" + summary + "'");
    }

    // Blue marks a byte the user wrote.
    void checkBlueCells()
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
    ReaderScreen screen;
    // What the rules say the page holds.
    std::int32_t referenceTop = 0;
    int scrollSeen = 2;
    std::int16_t selected = 0;
    std::int16_t lastCell = 0;
    std::set<std::int32_t> writtenOffsets;
    std::set<std::int16_t> typedInto;
    std::size_t changedElsewhere = 0;
    // Red fading back: the steps are the clock.
    std::int64_t fadeSteps;
    RedFade fade;
    std::int64_t clock = 0;
    PageChanges reReadChanges;
    std::map<std::int16_t, std::int64_t> lastRedChange;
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
