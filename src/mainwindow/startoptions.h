#pragma once
// The command line's choices for the main window, and the rules that read
// their values. Every choice left out keeps the window as it always was.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

constexpr int kDefaultReReadIntervalMs = 1000;
constexpr int kShortestReReadIntervalMs = 20;
constexpr int kLongestReReadIntervalMs = 60000;
constexpr int kShortestFadeSeconds = 1;
constexpr int kLongestFadeSeconds = 600;

struct StartOptions {
    // Where the page of the file named on the command line starts.
    std::int32_t lStartOffset = 0;
    int reReadIntervalMs = kDefaultReReadIntervalMs;
    // The file is held read-only, and no scratch file is made.
    bool bReadOnly = false;
    // How long another program's change stays red; empty: until the page's
    // colours are reset.
    std::optional<int> fadeSeconds;
};

// Hexadecimal digits in either case, after an optional 0x or 0X, read as
// written: empty unless they spell 0 .. kLargestOffset, the go-to box's range.
std::optional<std::int32_t> startOffsetFrom(const std::string &text);

// Decimal digits spelling kShortestReReadIntervalMs .. kLongestReReadIntervalMs.
std::optional<int> reReadIntervalFrom(const std::string &text);

// Decimal digits spelling kShortestFadeSeconds .. kLongestFadeSeconds.
std::optional<int> fadeSecondsFrom(const std::string &text);

// The words after the program's name that are Korvan's own: those before "--"
// without the toolkit's options (-platform NAME, -style=NAME, -reverse...,
// with one dash or two) and their values, then "--" and every word after it.
// The toolkit is given the words before "--" and takes its options itself.
std::vector<std::string> wordsWithoutToolkitOptions(const std::vector<std::string> &words);

}
