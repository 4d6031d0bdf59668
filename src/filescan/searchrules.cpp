/*
 * Turns a search key into the offset and direction a scan begins with, and a scan's outcome into
 * the status line's words. Nothing here keeps state.
 */
#include "filescan/searchrules.h"

#include "support/hexnumbers.h"

namespace korvan::filescan {

ScanRequest requestFor(SearchStep step, std::int32_t selectedOffset, const Pattern &pattern)
{
    // Widened first, so that one past 7FFFFFFF does not overflow 32 bits.
    const std::int64_t selected = selectedOffset;
    switch (step) {
    case SearchStep::Next:
        return {pattern, selected + 1, Direction::Forward};
    case SearchStep::Previous:
        // From offset 0 this gives -1, so the first pass is empty and the scan goes on from the
        // file's end.
        return {pattern, selected - 1, Direction::Backward};
    case SearchStep::First:
        break;
    }
    return {pattern, selected, Direction::Forward};
}

std::string progressText(int percent)
{
    return "Searching... " + std::to_string(percent) + " % (Escape stops)";
}

std::string resultText(const ScanResult &result, Direction direction)
{
    switch (result.outcome) {
    case Outcome::Found: {
        // The narrowing keeps the value, as no match starts past 7FFFFFFF.
        std::string text = "Found at " + offsetToHex(static_cast<std::int32_t>(result.offset));
        if (result.wrapped)
            text += direction == Direction::Forward ? ", wrapped past the end" : ", wrapped past the start";
        return text;
    }
    case Outcome::NotFound:
        return result.fileLonger ? "Not found up to 7FFFFFFF; the file goes on" : "Not found";
    case Outcome::Cancelled:
        return "Search stopped";
    case Outcome::ReadFailed:
        break;
    }
    return "The file could not be read";
}

std::string refusalText(const Refusal &refusal)
{
    return "Cannot search: " + refusal.reason;
}

}
