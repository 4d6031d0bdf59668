#pragma once
// The colours of the text that the page and the inspector show: one set, so
// that a byte another program changed is the same red wherever it shows.

#include <cstdint>

namespace korvan::textcolour {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

inline constexpr Rgb kBlack{0, 0, 0};            // a byte of the file
inline constexpr Rgb kGrey{177, 177, 177};       // a cell past the end of the file
inline constexpr Rgb kLightGrey{224, 224, 224};  // a cell as designed, before any page
inline constexpr Rgb kRed{255, 0, 0};            // changed by another program; the hint without a file
inline constexpr Rgb kBlue{0, 0, 255};           // written by the user

}
