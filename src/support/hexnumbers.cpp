/*
 * Writes numbers as upper-case hexadecimal and reads single digits in either case.
 */
#include "support/hexnumbers.h"

namespace korvan {

std::string hexDigits(std::uint32_t value, std::size_t atLeast)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The body runs at least once, so 0 gives "0". For 0x1F and atLeast 4, the text grows "F",
    // "1F", then "001F".
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    if (text.size() < atLeast)
        text.insert(0, atLeast - text.size(), '0');
    return text;
}

std::string offsetToHex(std::int32_t offset)
{
    return hexDigits(static_cast<std::uint32_t>(offset), 4);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}
