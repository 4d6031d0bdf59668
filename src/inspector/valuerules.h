#pragma once
// What the bytes at an offset mean as numbers, and which bytes a typed
// number stands for. Plain rules, no toolkit.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvan::inspector {

enum class Row {
    Binary,
    Character,
    Unsigned8,
    Signed8,
    Unsigned16LE,
    Unsigned16BE,
    Signed16LE,
    Signed16BE,
    Unsigned32LE,
    Unsigned32BE,
    Signed32LE,
    Signed32BE,
    Float32LE,
    Float32BE,
    Octal8,
    Hex8,
    Hex16LE,
    Hex16BE,
    Hex32LE,
    Hex32BE,
    Unsigned64LE,
    Unsigned64BE,
    Signed64LE,
    Signed64BE,
    Float64LE,
    Float64BE,
    Utf8,
};

constexpr std::size_t kRowCount = 27;
constexpr std::size_t kMaxWidth = 8;
using Bytes = std::array<std::uint8_t, kMaxWidth>;

// Every row, in the order the window shows them.
const std::array<Row, kRowCount> &allRows();
// "16-bit unsigned LE".
std::string rowName(Row row);
// How many bytes the row's value takes: 1, 2, 4 or 8; the UTF-8 row 1 (its
// character may take up to 4).
std::size_t widthOf(Row row);
// The binary, character and UTF-8 rows only show the bytes.
bool isEditable(Row row);

// Shown for a value that needs bytes past the end of the file or bytes no
// offset can name (the byte at 7FFFFFFF has no record, as on the page).
extern const char kNoValue[];
// The UTF-8 row's text for bytes that start no character.
extern const char kNotUtf8[];

// How many bytes from the offset a value may use: those inside the file and
// within reach of a 32-bit offset, at most 8; none before offset 0.
std::size_t bytesAvailable(std::int32_t offset, std::int64_t fileSize);

// The row's text for the bytes at the offset, of which the first `available`
// are the file's.
std::string rowText(Row row, const Bytes &bytes, std::size_t available);

// The value of a decimal integer row of 8, 16 or 32 bits (either byte order,
// signed or not) for its bytes; none for the other rows (64 bits, the hex and
// octal views of the same bytes, floats, characters).
std::optional<std::int64_t> integerValue(Row row, const Bytes &bytes);

// A typed entry: the bytes to write in file order, or why none are.
struct Entry {
    Bytes bytes{};
    std::size_t count = 0; // 0: refused
    std::string sRefusal;
};

// Decimal or 0x hexadecimal, a sign where the row has one; in the hex rows
// hexadecimal digits (0x may lead), in the octal row octal digits; for the
// float rows a decimal number (with exponent), inf or nan. Blanks around it are
// ignored. The value must fit the row and all its bytes must lie at an
// offset that can be written (0 to 7FFFFFFE).
Entry parseEntry(Row row, const std::string &text, std::int32_t offset);

}
