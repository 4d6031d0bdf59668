/*
 * Turns what the user typed into value and mask bytes of equal length, or into a reason for
 * refusing it. Both parsers keep the value already masked, since the scan compares (byte & mask)
 * with it, and both refuse empty or overlong input before building a pattern.
 */
#include "filescan/pattern.h"

#include "support/hexnumbers.h"

namespace korvan::filescan {

namespace {

constexpr std::uint8_t kExact = 0xFF;
// Clears bit 0x20, the only difference between the two cases of an ASCII letter: 'a' 0x61 and 'A'
// 0x41 both give 0x41.
constexpr std::uint8_t kEitherCase = 0xDF;
constexpr std::uint8_t kAny = 0x00;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAsciiLetter(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

Refusal tooLong()
{
    return {"at most " + std::to_string(kMaxPatternBytes) + " bytes can be searched for"};
}

}

Parsed parseHexBytes(std::string_view text)
{
    // Blanks are dropped before the digits are paired, so "D E" is the byte DE.
    std::string digits;
    for (const char c : text) {
        if (isBlank(c))
            continue;
        if (c != '?' && hexDigitValue(c) < 0)
            return Refusal{std::string("\"") + c + "\" is not a hexadecimal digit"};
        digits += c;
    }
    if (digits.empty())
        return Refusal{"nothing to find"};
    if (digits.size() % 2 != 0)
        return Refusal{"each byte takes two digits"};
    if (digits.size() / 2 > kMaxPatternBytes)
        return tooLong();
    Pattern pattern;
    bool anyExact = false;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const char high = digits[i];
        const char low = digits[i + 1];
        if (high == '?' && low == '?') {
            pattern.value.push_back(0);
            pattern.mask.push_back(kAny);
            continue;
        }
        if (high == '?' || low == '?')
            return Refusal{"?? stands for a whole byte"};
        pattern.value.push_back(static_cast<std::uint8_t>(hexDigitValue(high) * 16 + hexDigitValue(low)));
        pattern.mask.push_back(kExact);
        anyExact = true;
    }
    if (!anyExact)
        return Refusal{"give at least one byte besides ??"};
    return pattern;
}

Parsed parseText(std::string_view utf8, bool matchCase)
{
    if (utf8.empty())
        return Refusal{"nothing to find"};
    if (utf8.size() > kMaxPatternBytes)
        return tooLong();
    Pattern pattern;
    for (const char c : utf8) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Other bytes stay exact: under 0xDF, '[' 0x5B and '{' 0x7B would become the same.
        if (!matchCase && isAsciiLetter(byte)) {
            pattern.value.push_back(byte & kEitherCase);
            pattern.mask.push_back(kEitherCase);
        } else {
            pattern.value.push_back(byte);
            pattern.mask.push_back(kExact);
        }
    }
    return pattern;
}

}
