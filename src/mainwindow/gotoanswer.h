#pragma once
// Where a go to may take the page, however it is asked (the go-to box, the
// command line's --offset, another program through the session bus), the
// answer of the go-to box read as a page start, and the go tos that other
// programs ask for as the window takes them.

#include <cstdint>
#include <optional>
#include <string>

namespace korvan {

// Page starts go from 0 to this.
constexpr std::int32_t kLargestOffset = 0x7FFFFFFF;

// What the box, --offset and GoTo say of an offset they refuse, after the
// words that name it ("80000000", "--offset '1G'", "-1").
std::string offsetRefusal(const std::string &named);

// Blanks, tabs and line feeds are ignored; hexadecimal digits are read from the
// start up to the first other character (none gives 0). Values up to FFFF are
// read as 16-bit signed numbers, and fixNegative undoes that reading, so that
// four-digit answers keep their meaning. Empty (refused) when the digits spell
// more than kLargestOffset: such an answer would land where the user did not ask.
std::optional<std::int32_t> pageStartFromAnswer(const std::string &answer);

// The go tos other programs ask for. Only the latest is kept, so calls that
// come faster than the window shows them cost one page move; the window takes
// it when no key or go to of the user's is being handled. One asked while the
// user goes to an offset is dropped when the user answers the box, and goes
// ahead when the user cancels it.
class GoToFromElsewhere
{
public:
    void ask(std::int32_t pageStart) { asked = pageStart; }
    void userAnswered() { asked.reset(); }
    bool isWaiting() const { return asked.has_value(); }
    // The page start to go to now, once.
    std::optional<std::int32_t> take();

private:
    std::optional<std::int32_t> asked;
};

}
