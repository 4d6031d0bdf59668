#pragma once
// Where a text shown again differs from the one before: what a control that
// paints only what changed needs to know.

#include <cstddef>
#include <string_view>

namespace korvan {

// The two texts share their first `prefix` and their last `suffix` UTF-16
// code units, which never overlap, nor split a surrogate pair.
struct TextChange {
    std::size_t prefix = 0;
    std::size_t suffix = 0;

    bool operator==(const TextChange &other) const { return prefix == other.prefix && suffix == other.suffix; }
};

TextChange textChange(std::u16string_view before, std::u16string_view after);

}
