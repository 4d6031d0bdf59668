#pragma once
// Qt key events as the design's key codes and shift state.

#include <cstdint>

class QKeyEvent;

namespace korvan {

std::int16_t keyCodeOf(const QKeyEvent *event);
std::int16_t shiftStateOf(const QKeyEvent *event);
// The character the keyboard layout made of the key, or 0 for none.
char32_t characterOf(const QKeyEvent *event);

}
