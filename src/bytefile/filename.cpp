/*
 * Converts file names between raw bytes and UTF-16 text so that a name that is not well-formed
 * UTF-8 still comes back byte for byte. fileNameText decodes each well-formed character and keeps
 * any other byte as a lone low surrogate, which fileNameBytes turns back into that byte.
 * shownFileName makes text for display only, since its replacements cannot be undone.
 * placeOfHeldFile chooses which of two names stands for a held file. The functions share no state.
 */
#include "bytefile/filename.h"

#include <cstddef>
#include <cstdint>

namespace korvan {

namespace {

// Byte 0x80 + n is kept as unit 0xDC80 + n. Bytes below 0x80 are characters by themselves and need
// no escape.
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;
constexpr char16_t kReplacementCharacter = 0xFFFD;

bool isContinuation(unsigned char byte, unsigned char lowest = 0x80, unsigned char highest = 0xBF)
{
    return byte >= lowest && byte <= highest;
}

// The length of the UTF-8 character that starts at `at` (1 to 4), or 0 when
// no well-formed character starts there: overlong forms, surrogates and
// values past U+10FFFF are not UTF-8.
std::size_t characterLength(const std::string &bytes, std::size_t at)
{
    // Reads past the string unless i is below left, so each case tests left before it looks at a
    // later byte.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t left = bytes.size() - at;
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && isContinuation(byte(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
        // give a surrogate. Decoding ED B2 80 to 0xDC80 would make it look like the escape of byte
        // 0x80, and the name would come back changed.
        const unsigned char lowest = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char highest = lead == 0xED ? 0x9F : 0xBF;
        return left >= 3 && isContinuation(byte(1), lowest, highest) && isContinuation(byte(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char lowest = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char highest = lead == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && isContinuation(byte(1), lowest, highest) && isContinuation(byte(2))
                       && isContinuation(byte(3))
                   ? 4
                   : 0;
    }
    return 0;
}

char32_t decoded(const std::string &bytes, std::size_t at, std::size_t length)
{
    // Indexed by the character's length, which must be 1 to 4. For C3 A9 the lead leaves 3, and 3
    // << 6 | 0x29 gives 0xE9.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(bytes[at]) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3F);
    return value;
}

void appendUtf16(std::u16string &text, char32_t value)
{
    if (value < 0x10000) {
        text += static_cast<char16_t>(value);
        return;
    }
    value -= 0x10000;
    // U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
    text += static_cast<char16_t>(0xD800 + (value >> 10));
    text += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
}

void appendUtf8(std::string &bytes, char32_t value)
{
    if (value < 0x80) {
        bytes += static_cast<char>(value);
    } else if (value < 0x800) {
        bytes += static_cast<char>(0xC0 | (value >> 6));
        bytes += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        bytes += static_cast<char>(0xE0 | (value >> 12));
        bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (value >> 18));
        bytes += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (value & 0x3F));
    }
}

bool isEscape(char16_t unit)
{
    return unit >= kFirstEscape && unit <= kLastEscape;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}

std::u16string fileNameText(const std::string &bytes)
{
    std::u16string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = characterLength(bytes, at);
        if (length == 0) {
            // Length 0 implies a byte of 0x80 or more, so 0xFF becomes 0xDCFF. Only this byte is
            // passed over, as the next may start a good character.
            text += static_cast<char16_t>(kFirstEscape + (static_cast<unsigned char>(bytes[at]) - 0x80));
            ++at;
            continue;
        }
        appendUtf16(text, decoded(bytes, at, length));
        at += length;
    }
    return text;
}

std::string fileNameBytes(const std::u16string &text)
{
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        // Pairs are tested before escapes because a pair's low half can lie in the escape range:
        // U+10080 is 0xD800 0xDC80.
        if (isHighSurrogate(unit) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
            appendUtf8(bytes, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[at + 1]} - 0xDC00));
            ++at;
        } else if (isEscape(unit)) {
            bytes += static_cast<char>(0x80 + (unit - kFirstEscape));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            // No name the program was given holds one; it stands for nothing.
            appendUtf8(bytes, kReplacementCharacter);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

std::u16string shownFileName(const std::u16string &text)
{
    std::u16string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at];
        if (isHighSurrogate(unit) && at + 1 < text.size() && isLowSurrogate(text[at + 1])) {
            shown += unit;
            shown += text[++at];
        } else {
            // Escapes are lone low surrogates, so they too show as U+FFFD.
            shown += isHighSurrogate(unit) || isLowSurrogate(unit) ? kReplacementCharacter : unit;
        }
    }
    return shown;
}

HeldFilePlace placeOfHeldFile(const std::u16string &openedAs, bool openedAsLeadsToIt,
                              const std::optional<std::u16string> &nameNow)
{
    if (openedAsLeadsToIt)
        return {openedAs, false};
    if (nameNow)
        return {*nameNow, false};
    // Neither name leads to the file now, so the opened name is returned with the flag set.
    return {openedAs, true};
}

}
