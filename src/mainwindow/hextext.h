#pragma once
// Hexadecimal text of bytes, and the reading of a cell's text; offsets are
// written by support/hexnumbers.h.

#include <cstdint>
#include <optional>
#include <string>

#include "support/hexnumbers.h"

namespace korvan {

// Two upper-case digits, 00 to FF.
std::string byteToHex(std::uint8_t value);

// Hexadecimal digits read from the start of the text up to the first other
// character; no digit gives 0. Empty when the number does not fit a byte.
std::optional<std::uint8_t> parseCellByte(const std::string &text);

// What a cell's text may hold: at most two hexadecimal digits and nothing
// else. Any other character never enters a cell, typed or pasted.
bool isCellText(const std::string &text);

// How many characters the UTF-8 text holds, whatever their encoded length.
std::size_t characterCount(const std::string &text);

}
