#include "mainwindow/startoptions.h"

#include "mainwindow/hextext.h"

namespace korvan {

namespace {

// The digits' value, or empty when there are none, another character stands
// among them, or the value passes the limit.
std::optional<std::int64_t> valueUpTo(const std::string &digits, int base, std::int64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        const int digit = base == 16 ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        // Bounded by the limit before each step, so it cannot overflow.
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::string withoutHexPrefix(const std::string &text)
{
    const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return prefixed ? text.substr(2) : text;
}

}

std::optional<std::int32_t> startOffsetFrom(const std::string &text)
{
    const auto value = valueUpTo(withoutHexPrefix(text), 16, kLastStartOffset);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<int> reReadIntervalFrom(const std::string &text)
{
    const auto value = valueUpTo(text, 10, kLongestReReadIntervalMs);
    if (!value || *value < kShortestReReadIntervalMs)
        return std::nullopt;
    return static_cast<int>(*value);
}

}
