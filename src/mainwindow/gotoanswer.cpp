#include "mainwindow/gotoanswer.h"

#include "mainwindow/hextext.h"
#include "support/fixes1.h"
#include "support/hexnumbers.h"

namespace korvan {

namespace {

bool isIgnoredBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

std::optional<std::uint32_t> leadingHexValue(const std::string &answer)
{
    std::uint64_t value = 0;
    for (char c : answer) {
        if (isIgnoredBlank(c))
            continue;
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Tested after each digit, so the 64-bit value stays below 36 bits however long the answer
        // is.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::int32_t signedReading(std::uint32_t value)
{
    // FFFF becomes -1 here, while 10000 stays 65536.
    if (value <= 0xFFFFu)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(value);
}

}

std::string offsetRefusal(const std::string &named)
{
    return named + " is refused: an offset is from 0 to " + offsetToHex(kLargestOffset) + " (hexadecimal).";
}

std::optional<std::int32_t> pageStartFromAnswer(const std::string &answer)
{
    const auto value = leadingHexValue(answer);
    if (!value || *value > static_cast<std::uint32_t>(kLargestOffset))
        return std::nullopt;
    return fixNegative(signedReading(*value));
}

std::optional<std::int32_t> GoToFromElsewhere::take()
{
    const std::optional<std::int32_t> taken = asked;
    asked.reset();
    return taken;
}

}
