#include "inspector/valuerules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace korvan::inspector {

const char kNoValue[] = "\u2014";
const char kNotUtf8[] = "not UTF-8";

namespace {

enum class Order { Little, Big };

// How a row's bytes are read and written.
enum class Form { Bits, Character, Utf8, Integer, Float };

struct RowType {
    Row row;
    const char *name; // without the byte order
    std::size_t width;
    bool bSigned;
    Form form;
    Order order;
    int base = 10; // of an integer row's text
};

constexpr RowType kTypes[kRowCount] = {
    {Row::Binary, "binary", 1, false, Form::Bits, Order::Little},
    {Row::Character, "character", 1, false, Form::Character, Order::Little},
    {Row::Unsigned8, "8-bit unsigned", 1, false, Form::Integer, Order::Little},
    {Row::Signed8, "8-bit signed", 1, true, Form::Integer, Order::Little},
    {Row::Unsigned16LE, "16-bit unsigned", 2, false, Form::Integer, Order::Little},
    {Row::Unsigned16BE, "16-bit unsigned", 2, false, Form::Integer, Order::Big},
    {Row::Signed16LE, "16-bit signed", 2, true, Form::Integer, Order::Little},
    {Row::Signed16BE, "16-bit signed", 2, true, Form::Integer, Order::Big},
    {Row::Unsigned32LE, "32-bit unsigned", 4, false, Form::Integer, Order::Little},
    {Row::Unsigned32BE, "32-bit unsigned", 4, false, Form::Integer, Order::Big},
    {Row::Signed32LE, "32-bit signed", 4, true, Form::Integer, Order::Little},
    {Row::Signed32BE, "32-bit signed", 4, true, Form::Integer, Order::Big},
    {Row::Float32LE, "32-bit float", 4, true, Form::Float, Order::Little},
    {Row::Float32BE, "32-bit float", 4, true, Form::Float, Order::Big},
    {Row::Octal8, "8-bit octal", 1, false, Form::Integer, Order::Little, 8},
    {Row::Hex8, "8-bit hex", 1, false, Form::Integer, Order::Little, 16},
    {Row::Hex16LE, "16-bit hex", 2, false, Form::Integer, Order::Little, 16},
    {Row::Hex16BE, "16-bit hex", 2, false, Form::Integer, Order::Big, 16},
    {Row::Hex32LE, "32-bit hex", 4, false, Form::Integer, Order::Little, 16},
    {Row::Hex32BE, "32-bit hex", 4, false, Form::Integer, Order::Big, 16},
    {Row::Unsigned64LE, "64-bit unsigned", 8, false, Form::Integer, Order::Little},
    {Row::Unsigned64BE, "64-bit unsigned", 8, false, Form::Integer, Order::Big},
    {Row::Signed64LE, "64-bit signed", 8, true, Form::Integer, Order::Little},
    {Row::Signed64BE, "64-bit signed", 8, true, Form::Integer, Order::Big},
    {Row::Float64LE, "64-bit float", 8, true, Form::Float, Order::Little},
    {Row::Float64BE, "64-bit float", 8, true, Form::Float, Order::Big},
    {Row::Utf8, "UTF-8 character", 1, false, Form::Utf8, Order::Little},
};

const RowType &typeOf(Row row)
{
    return kTypes[static_cast<std::size_t>(row)];
}

// The bytes as one unsigned number of the row's width.
std::uint64_t unsignedValue(const RowType &type, const Bytes &bytes)
{
    std::uint64_t value = 0;
    for (std::size_t n = 0; n < type.width; ++n) {
        const std::size_t at = type.order == Order::Little ? type.width - 1 - n : n;
        value = (value << 8) | bytes[at];
    }
    return value;
}

Bytes bytesOf(const RowType &type, std::uint64_t value)
{
    Bytes bytes{};
    for (std::size_t n = 0; n < type.width; ++n) {
        const auto byte = static_cast<std::uint8_t>(value >> (8 * n));
        bytes[type.order == Order::Little ? n : type.width - 1 - n] = byte;
    }
    return bytes;
}

unsigned bitsOf(const RowType &type)
{
    return static_cast<unsigned>(8 * type.width);
}

// The largest value of the row's width with every bit set.
std::uint64_t maskOf(const RowType &type)
{
    return bitsOf(type) == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bitsOf(type)) - 1;
}

std::int64_t signedValue(const RowType &type, std::uint64_t value)
{
    const unsigned unused = 64 - bitsOf(type);
    // The sign bit moved to the top, and back with the sign spread.
    return static_cast<std::int64_t>(value << unused) >> unused;
}

// As printf's %g prints it, whatever the process's locale: for a 32-bit float
// with six digits, for a 64-bit one with the fewest that read back to it.
std::string floatText(float value)
{
    // As printf's %g prints it, whatever the process's locale.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so the end it returns sets the length.
    return std::string(text, result.ptr);
}

std::string floatText(double value)
{
    // The fewest digits that read back to the value, then %g's choice of
    // fixed or exponent form for that many.
    char shortest[40];
    const auto digitsEnd = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
    const auto exponent = std::find(shortest, digitsEnd, 'e');
    const auto digits = std::count_if(shortest, exponent, [](char c) { return c >= '0' && c <= '9'; });
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                      std::max(1, static_cast<int>(digits)));
    return std::string(text, result.ptr);
}

template <typename Float, typename Bits> Float floatOf(Bits bits)
{
    static_assert(sizeof(Float) == sizeof(Bits));
    Float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string digitsText(std::uint64_t value, int base, std::size_t digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(digits, '0');
    for (std::size_t n = digits; n-- > 0; value /= static_cast<unsigned>(base))
        text[n] = kDigits[value % static_cast<unsigned>(base)];
    return text;
}

std::string integerText(const RowType &type, std::uint64_t value)
{
    // Every digit of the width, as the page shows a byte: 8 bits are 3 octal digits.
    if (type.base == 16)
        return digitsText(value, 16, 2 * type.width);
    if (type.base == 8)
        return digitsText(value, 8, 3 * type.width);
    return type.bSigned ? std::to_string(signedValue(type, value)) : std::to_string(value);
}

std::string binaryText(std::uint8_t byte)
{
    std::string text;
    for (int bit = 7; bit >= 0; --bit)
        text += (byte >> bit) & 1 ? '1' : '0';
    return text;
}

std::string characterText(std::uint8_t byte)
{
    // A dot stands both for the byte 2E and for a byte outside 20 to 7E.
    return std::string(1, byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.');
}

// The length of the UTF-8 sequence a lead byte starts, and the range its
// second byte must lie in (which refuses overlong forms, surrogates and
// values past U+10FFFF); 0 for a byte that starts none.
struct Lead {
    std::size_t length;
    std::uint8_t secondLow;
    std::uint8_t secondHigh;
};

Lead leadOf(std::uint8_t byte)
{
    if (byte < 0x80)
        return {1, 0, 0};
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2, 0x80, 0xBF};
    if (byte == 0xE0)
        return {3, 0xA0, 0xBF};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3, 0x80, 0xBF};
    if (byte == 0xF0)
        return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4, 0x80, 0xBF};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// The character with its code point and length ("\"é\" U+00E9, 2 bytes"),
// a control character by its code point alone; "not UTF-8" for bytes that
// start no character, or one the file (or the last offset) cuts short.
std::string utf8Text(const Bytes &bytes, std::size_t available)
{
    const Lead lead = leadOf(bytes[0]);
    if (lead.length == 0 || lead.length > available)
        return kNotUtf8;
    std::uint32_t code = lead.length == 1 ? bytes[0] : bytes[0] & (0x7Fu >> lead.length);
    for (std::size_t n = 1; n < lead.length; ++n) {
        const std::uint8_t low = n == 1 ? lead.secondLow : 0x80;
        const std::uint8_t high = n == 1 ? lead.secondHigh : 0xBF;
        if (bytes[n] < low || bytes[n] > high)
            return kNotUtf8;
        code = (code << 6) | (bytes[n] & 0x3Fu);
    }
    char point[16];
    std::snprintf(point, sizeof point, "U+%04X", static_cast<unsigned>(code));
    const std::string length = std::to_string(lead.length) + (lead.length == 1 ? " byte" : " bytes");
    const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    if (control)
        return std::string(point) + ", " + length;
    const std::string character(reinterpret_cast<const char *>(bytes.data()), lead.length);
    return "\"" + character + "\" " + point + ", " + length;
}

// Blanks inside the text stay and make the parsers refuse it. Text of blanks alone becomes empty,
// which they refuse too.
std::string trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The count stays 0, which is how the caller tells a refusal from bytes to write.
Entry refused(const std::string &reason)
{
    Entry entry;
    entry.sRefusal = reason;
    return entry;
}

Entry accepted(const RowType &type, std::uint64_t value)
{
    Entry entry;
    entry.bytes = bytesOf(type, value);
    entry.count = type.width;
    return entry;
}

std::string doesNotFit(const RowType &type)
{
    return std::string("does not fit ") + type.name;
}

// The sign is kept apart from the digits, so that integerEntry can check the range before it forms
// a bit pattern.
struct Number {
    bool bNegative = false;
    std::uint64_t magnitude = 0;
    bool bTooLarge = false;
};

int digitOf(char c, int base)
{
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    return digit < base ? digit : -1;
}

// After an optional sign, digits in the row's base; in a decimal row 0x and
// hexadecimal digits too, and in a hex row 0x may lead.
std::optional<Number> integerOf(const std::string &text, int rowBase)
{
    Number number;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        number.bNegative = text[at++] == '-';
    int base = rowBase;
    if (rowBase != 8 && (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0)) {
        base = 16;
        at += 2;
    }
    if (at == text.size())
        return std::nullopt;
    for (; at < text.size(); ++at) {
        const int digit = digitOf(text[at], base);
        if (digit < 0)
            return std::nullopt;
        // Past 64 bits nothing fits any row: stop counting there.
        std::uint64_t next = 0;
        if (number.bTooLarge || __builtin_mul_overflow(number.magnitude, static_cast<unsigned>(base), &next)
            || __builtin_add_overflow(next, static_cast<unsigned>(digit), &next))
            number.bTooLarge = true;
        else
            number.magnitude = next;
    }
    return number;
}

Entry integerEntry(const RowType &type, const std::string &text)
{
    const std::optional<Number> number = integerOf(text, type.base);
    if (!number)
        return refused("not a number");
    const bool negative = number->bNegative && number->magnitude != 0;
    if (negative && !type.bSigned)
        return refused("negative in an unsigned row");
    const std::uint64_t largest = type.bSigned ? maskOf(type) >> 1 : maskOf(type);
    if (number->bTooLarge || number->magnitude > (negative ? largest + 1 : largest))
        return refused(doesNotFit(type));
    const std::uint64_t value = negative ? (0 - number->magnitude) & maskOf(type) : number->magnitude;
    return accepted(type, value);
}

template <typename Float, typename Bits> Entry floatEntry(const RowType &type, const std::string &text)
{
    Float value = 0;
    const char *end = text.data() + text.size();
    // from_chars takes no leading '+'.
    const char *start = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const auto result = std::from_chars(start, end, value, std::chars_format::general);
    if (text.empty() || result.ptr != end || (start != text.data() && *start == '-'))
        return refused("not a number");
    if (result.ec == std::errc::result_out_of_range)
        return refused(doesNotFit(type));
    if (result.ec != std::errc())
        return refused("not a number");
    Bits bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return accepted(type, bits);
}

Entry numberEntry(const RowType &type, const std::string &text)
{
    if (type.form == Form::Integer)
        return integerEntry(type, text);
    if (type.form == Form::Float && type.width == 4)
        return floatEntry<float, std::uint32_t>(type, text);
    if (type.form == Form::Float)
        return floatEntry<double, std::uint64_t>(type, text);
    return refused("read only");
}

}

// Built once from kTypes, so position n holds the row with the number n; the window relies on that
// when it indexes its controls.
const std::array<Row, kRowCount> &allRows()
{
    static const std::array<Row, kRowCount> rows = [] {
        std::array<Row, kRowCount> all{};
        for (std::size_t n = 0; n < kRowCount; ++n)
            all[n] = kTypes[n].row;
        return all;
    }();
    return rows;
}

std::string rowName(Row row)
{
    const RowType &type = typeOf(row);
    if (type.width == 1)
        return type.name;
    return std::string(type.name) + (type.order == Order::Little ? " LE" : " BE");
}

std::size_t widthOf(Row row)
{
    return typeOf(row).width;
}

bool isEditable(Row row)
{
    const Form form = typeOf(row).form;
    return form == Form::Integer || form == Form::Float;
}

std::size_t bytesAvailable(std::int32_t offset, std::int64_t fileSize)
{
    if (offset < 0 || offset >= fileSize)
        return 0;
    // The byte at 7FFFFFFF has no record (its record number overflows), so
    // the bytes within reach end at 7FFFFFFE.
    const std::int64_t reachable = std::int64_t{std::numeric_limits<std::int32_t>::max()} - offset;
    const std::int64_t inFile = fileSize - offset;
    // At offset 7 of a 10-byte file this gives 3: the 8-bit and 16-bit rows have a value, the
    // 32-bit rows have none.
    return static_cast<std::size_t>(std::min({std::int64_t{kMaxWidth}, inFile, reachable}));
}

std::string rowText(Row row, const Bytes &bytes, std::size_t available)
{
    const RowType &type = typeOf(row);
    if (available < type.width)
        return kNoValue;
    const std::uint64_t value = unsignedValue(type, bytes);
    switch (type.form) {
    case Form::Bits:
        return binaryText(bytes[0]);
    case Form::Character:
        return characterText(bytes[0]);
    case Form::Utf8:
        return utf8Text(bytes, available);
    case Form::Float:
        return type.width == 4 ? floatText(floatOf<float>(static_cast<std::uint32_t>(value)))
                               : floatText(floatOf<double>(value));
    case Form::Integer:
        break;
    }
    return integerText(type, value);
}

std::optional<std::int64_t> integerValue(Row row, const Bytes &bytes)
{
    const RowType &type = typeOf(row);
    if (type.form != Form::Integer || type.width > 4 || type.base != 10)
        return std::nullopt;
    const std::uint64_t value = unsignedValue(type, bytes);
    return type.bSigned ? signedValue(type, value) : static_cast<std::int64_t>(value);
}

Entry parseEntry(Row row, const std::string &text, std::int32_t offset)
{
    const RowType &type = typeOf(row);
    std::int32_t end = 0;
    if (offset < 0)
        return refused("before offset 0");
    if (__builtin_add_overflow(offset, static_cast<std::int32_t>(type.width), &end))
        return refused("past the last offset 7FFFFFFE");
    const std::string entry = trimmed(text);
    return numberEntry(type, entry);
}

}
