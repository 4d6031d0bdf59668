/*
 * Finds the shared start and end of two texts by comparing code units from both sides, then draws
 * each back by one where it would cut a surrogate pair.
 */
#include "mainwindow/textchange.h"

#include <algorithm>

namespace korvan {

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}

TextChange textChange(std::u16string_view before, std::u16string_view after)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    // A pair whose first half is shared differs in its second.
    if (prefix > 0 && isHighSurrogate(before[prefix - 1]))
        --prefix;
    // Bounded by what the prefix left of the shorter text: "aa" against "aaa" gives prefix 2 and
    // suffix 0.
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    if (suffix > 0 && isLowSurrogate(after[after.size() - suffix]))
        --suffix;
    return {prefix, suffix};
}

}
