/*
 * Turns bytes into hex text and cell text back into bytes, with hexDigitValue deciding what counts
 * as a digit.
 */
#include "mainwindow/hextext.h"

#include <algorithm>

#include "support/hexnumbers.h"

namespace korvan {

std::string byteToHex(std::uint8_t value)
{
    return hexDigits(value, 2);
}

std::size_t characterCount(const std::string &text)
{
    // Each character has one leading byte; continuation bytes are 10xxxxxx.
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool isCellText(const std::string &text)
{
    // The size is in bytes, not characters; empty text passes.
    return text.size() <= 2
           && std::all_of(text.begin(), text.end(), [](char c) { return hexDigitValue(c) >= 0; });
}

std::optional<std::uint8_t> parseCellByte(const std::string &text)
{
    // "1G" gives 1; "100" reaches 256 at its third digit and gives nothing, while "0012" still
    // gives 18.
    unsigned value = 0;
    for (char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
        if (value > 0xFF)
            return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

}
