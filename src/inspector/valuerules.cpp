#include "inspector/valuerules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace korvan::inspector {

const char kNoValue[] = "\u2014";

namespace {

enum class Order { Little, Big };

struct RowType {
    Row row;
    const char *name; // without the byte order
    std::size_t width;
    bool bSigned;
    bool bFloat;
    Order order;
};

constexpr RowType kTypes[kRowCount] = {
    {Row::Binary, "binary", 1, false, false, Order::Little},
    {Row::Character, "character", 1, false, false, Order::Little},
    {Row::Unsigned8, "8-bit unsigned", 1, false, false, Order::Little},
    {Row::Signed8, "8-bit signed", 1, true, false, Order::Little},
    {Row::Unsigned16LE, "16-bit unsigned", 2, false, false, Order::Little},
    {Row::Unsigned16BE, "16-bit unsigned", 2, false, false, Order::Big},
    {Row::Signed16LE, "16-bit signed", 2, true, false, Order::Little},
    {Row::Signed16BE, "16-bit signed", 2, true, false, Order::Big},
    {Row::Unsigned32LE, "32-bit unsigned", 4, false, false, Order::Little},
    {Row::Unsigned32BE, "32-bit unsigned", 4, false, false, Order::Big},
    {Row::Signed32LE, "32-bit signed", 4, true, false, Order::Little},
    {Row::Signed32BE, "32-bit signed", 4, true, false, Order::Big},
    {Row::Float32LE, "32-bit float", 4, true, true, Order::Little},
    {Row::Float32BE, "32-bit float", 4, true, true, Order::Big},
};

const RowType &typeOf(Row row)
{
    return kTypes[static_cast<std::size_t>(row)];
}

// The bytes as one unsigned number of the row's width.
std::uint32_t unsignedValue(const RowType &type, const Bytes &bytes)
{
    std::uint32_t value = 0;
    for (std::size_t n = 0; n < type.width; ++n) {
        const std::size_t at = type.order == Order::Little ? type.width - 1 - n : n;
        value = (value << 8) | bytes[at];
    }
    return value;
}

Bytes bytesOf(const RowType &type, std::uint32_t value)
{
    Bytes bytes{};
    for (std::size_t n = 0; n < type.width; ++n) {
        const auto byte = static_cast<std::uint8_t>(value >> (8 * n));
        bytes[type.order == Order::Little ? n : type.width - 1 - n] = byte;
    }
    return bytes;
}

std::int64_t signedValue(const RowType &type, std::uint32_t value)
{
    const std::uint64_t signBit = std::uint64_t{1} << (8 * type.width - 1);
    return value & signBit ? static_cast<std::int64_t>(value) - static_cast<std::int64_t>(signBit << 1)
                           : static_cast<std::int64_t>(value);
}

std::string floatText(float value)
{
    // As printf's %g prints it, whatever the process's locale.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

float floatOf(std::uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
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
    return std::string(1, byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.');
}

std::string trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

Entry refused(const std::string &reason)
{
    Entry entry;
    entry.sRefusal = reason;
    return entry;
}

Entry accepted(const RowType &type, std::uint32_t value)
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

struct Number {
    bool bNegative = false;
    std::uint64_t magnitude = 0;
    bool bTooLarge = false;
};

// Decimal digits, or 0x and hexadecimal digits, after an optional sign.
std::optional<Number> integerOf(const std::string &text)
{
    Number number;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        number.bNegative = text[at++] == '-';
    int base = 10;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    if (at == text.size())
        return std::nullopt;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        // Past 32 bits nothing fits any row: stop counting there.
        if (number.magnitude > 0xFFFFFFFFu)
            number.bTooLarge = true;
        else
            number.magnitude = number.magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    return number;
}

Entry integerEntry(const RowType &type, const std::string &text)
{
    const std::optional<Number> number = integerOf(text);
    if (!number)
        return refused("not a number");
    const bool negative = number->bNegative && number->magnitude != 0;
    if (negative && !type.bSigned)
        return refused("negative in an unsigned row");
    const unsigned bits = static_cast<unsigned>(8 * type.width);
    const std::uint64_t largest = type.bSigned ? (std::uint64_t{1} << (bits - 1)) - 1 : (std::uint64_t{1} << bits) - 1;
    const std::uint64_t limit = negative ? largest + 1 : largest;
    if (number->bTooLarge || number->magnitude > limit)
        return refused(doesNotFit(type));
    const std::uint64_t value = negative ? (std::uint64_t{1} << bits) - number->magnitude : number->magnitude;
    return accepted(type, static_cast<std::uint32_t>(value));
}

Entry floatEntry(const RowType &type, const std::string &text)
{
    float value = 0;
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
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return accepted(type, bits);
}

}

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
    return row != Row::Binary && row != Row::Character;
}

std::size_t bytesAvailable(std::int32_t offset, std::int64_t fileSize)
{
    if (offset < 0 || offset >= fileSize)
        return 0;
    // The byte at 7FFFFFFF has no record (its record number overflows), so
    // the bytes within reach end at 7FFFFFFE.
    const std::int64_t reachable = std::int64_t{std::numeric_limits<std::int32_t>::max()} - offset;
    const std::int64_t inFile = fileSize - offset;
    return static_cast<std::size_t>(std::min({std::int64_t{kMaxWidth}, inFile, reachable}));
}

std::string rowText(Row row, const Bytes &bytes, std::size_t available)
{
    const RowType &type = typeOf(row);
    if (available < type.width)
        return kNoValue;
    const std::uint32_t value = unsignedValue(type, bytes);
    switch (row) {
    case Row::Binary:
        return binaryText(bytes[0]);
    case Row::Character:
        return characterText(bytes[0]);
    case Row::Float32LE:
    case Row::Float32BE:
        return floatText(floatOf(value));
    default:
        break;
    }
    return type.bSigned ? std::to_string(signedValue(type, value)) : std::to_string(value);
}

std::optional<std::int64_t> integerValue(Row row, const Bytes &bytes)
{
    const RowType &type = typeOf(row);
    if (row == Row::Binary || row == Row::Character || type.bFloat)
        return std::nullopt;
    const std::uint32_t value = unsignedValue(type, bytes);
    return type.bSigned ? signedValue(type, value) : std::int64_t{value};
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
    return type.bFloat ? floatEntry(type, entry) : integerEntry(type, entry);
}

}
