// Fuzzes the toolkit-free page logic against slow, plain reference readings of
// the same rules. The first input byte picks the function, the rest is its input.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "mainwindow/gotoanswer.h"
#include "mainwindow/hextext.h"
#include "mainwindow/pathtext.h"
#include "mainwindow/scrollrule.h"
#include "support/fixes1.h"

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

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 9) {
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
    }
    return 0;
}
