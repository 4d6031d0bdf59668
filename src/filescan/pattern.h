#pragma once
// What the user asks to find, made into bytes to match: hexadecimal bytes
// ("DE AD BE EF", "deadbeef", blanks ignored, "??" for any byte) or a text
// (its UTF-8 bytes, with or without regard to the case of ASCII letters).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvan::filescan {

// The longest pattern taken: far below a read's chunk.
constexpr std::size_t kMaxPatternBytes = 4096;

// A file byte matches position i when (byte & mask[i]) == value[i]: mask
// 0xFF an exact byte, 0xDF an ASCII letter of either case (value upper
// case), 0 any byte.
struct Pattern {
    std::vector<std::uint8_t> value;
    std::vector<std::uint8_t> mask;

    std::size_t size() const { return value.size(); }
    bool operator==(const Pattern &other) const { return value == other.value && mask == other.mask; }
};

// Why a pattern was refused, in the user's words.
struct Refusal {
    std::string reason;
};

using Parsed = std::variant<Pattern, Refusal>;

Parsed parseHexBytes(std::string_view text);
// The text's bytes as given (UTF-8); matchCase false folds ASCII letters only.
Parsed parseText(std::string_view utf8, bool matchCase);

}
