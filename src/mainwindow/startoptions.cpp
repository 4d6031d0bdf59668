#include "mainwindow/startoptions.h"

#include "mainwindow/gotoanswer.h"
#include "mainwindow/hextext.h"

#include <algorithm>
#include <iterator>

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

std::optional<int> decimalIn(const std::string &text, int lowest, int highest)
{
    const auto value = valueUpTo(text, 10, highest);
    if (!value || *value < lowest)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::string withoutHexPrefix(const std::string &text)
{
    const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return prefixed ? text.substr(2) : text;
}

// The options that Qt 6.4 takes from the command line (its QGuiApplication,
// QApplication and xcb platform), seen with one dash; the xcb ones are taken
// on X11 only, and elsewhere are set aside all the same.
const char *const kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "geometry", "title", "icon", "session", "style", "stylesheet", "display", "name", "visual",
};
const char *const kToolkitOptionsAlone[] = {
    "reverse", "testability", "widgetcount", "qdevel", "qdebug", "nograb", "dograb",
};
const char *const kToolkitOptionsJoined[] = {"style=", "stylesheet=", "qmljsdebugger="};

template <std::size_t N>
bool isAmong(const std::string &name, const char *const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char *known) { return name == known; });
}

// The option's name without its one or two dashes; empty for a word that is no option.
std::string toolkitName(const std::string &word)
{
    if (word.size() < 2 || word[0] != '-')
        return {};
    return word.substr(word[1] == '-' ? 2 : 1);
}

bool isJoinedToolkitOption(const std::string &name)
{
    return std::any_of(std::begin(kToolkitOptionsJoined), std::end(kToolkitOptionsJoined),
                       [&](const char *prefix) { return name.rfind(prefix, 0) == 0; });
}

}

std::optional<std::int32_t> startOffsetFrom(const std::string &text)
{
    const auto value = valueUpTo(withoutHexPrefix(text), 16, kLargestOffset);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<int> reReadIntervalFrom(const std::string &text)
{
    return decimalIn(text, kShortestReReadIntervalMs, kLongestReReadIntervalMs);
}

std::optional<int> fadeSecondsFrom(const std::string &text)
{
    return decimalIn(text, kShortestFadeSeconds, kLongestFadeSeconds);
}

std::vector<std::string> wordsWithoutToolkitOptions(const std::vector<std::string> &words)
{
    std::vector<std::string> own;
    for (auto word = words.begin(); word != words.end(); ++word) {
        if (*word == "--") {
            own.insert(own.end(), word, words.end());
            break;
        }
        const std::string name = toolkitName(*word);
        if (isAmong(name, kToolkitOptionsWithValue)) {
            // The toolkit sees none of the words from "--" on, so its value is never "--".
            if (std::next(word) != words.end() && *std::next(word) != "--")
                ++word;
        } else if (!isAmong(name, kToolkitOptionsAlone) && !isJoinedToolkitOption(name)) {
            own.push_back(*word);
        }
    }
    return own;
}

}
