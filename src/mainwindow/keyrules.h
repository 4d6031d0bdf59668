#pragma once
// What a key in a cell does: Windows virtual-key codes and the shift state
// bit set (1 Shift, 2 Ctrl, 4 Alt) as the design states them.

#include <cstdint>

namespace korvan {

namespace vk {
constexpr std::int16_t Backspace = 8;
constexpr std::int16_t Tab = 9;
constexpr std::int16_t Enter = 13;
constexpr std::int16_t Shift = 16;
constexpr std::int16_t Control = 17;
constexpr std::int16_t Alt = 18;
constexpr std::int16_t CapsLock = 20;
constexpr std::int16_t Escape = 27;
constexpr std::int16_t Space = 32;
constexpr std::int16_t PageUp = 33;
constexpr std::int16_t PageDown = 34;
constexpr std::int16_t End = 35;
constexpr std::int16_t Home = 36;
constexpr std::int16_t Left = 37;
constexpr std::int16_t Up = 38;
constexpr std::int16_t Right = 39;
constexpr std::int16_t Down = 40;
constexpr std::int16_t Insert = 45;
constexpr std::int16_t Delete = 46;
constexpr std::int16_t Digit0 = 48;
constexpr std::int16_t A = 65;
constexpr std::int16_t G = 71;
constexpr std::int16_t LeftWindows = 91;
constexpr std::int16_t RightWindows = 92;
constexpr std::int16_t F1 = 112;
constexpr std::int16_t RightAlt = 165;
}

namespace shiftbit {
constexpr std::int16_t Shift = 1;
constexpr std::int16_t Ctrl = 2;
constexpr std::int16_t Alt = 4;
}

// A character that a cell never takes: anything printable but a hexadecimal
// digit or the blank (G, a letter past F, an accented letter, a sign).
bool isRefusedCharacter(char32_t character);

// Movement keys, Delete, a modifier key itself (Shift, Ctrl, Alt, AltGr, the
// Windows keys, Caps Lock), a key whose character the cell refuses, and any
// key with a modifier held write nothing. A modifier key's own press is told
// apart by its key code alone: some routes (a screen reader's copy of the key)
// deliver it without its own shift bit. A key whose character is a
// hexadecimal digit still writes with Shift alone: some layouts need Shift for
// the digits, and Shift or Caps Lock for the capitals.
bool isNonEditKey(std::int16_t keyCode, std::int16_t shiftState, char32_t character);

// What the cell's text box does with the key.
enum class CellAction {
    ApplyBeforeWrite,  // its character is in the text when the byte is written
    ApplyAfterHandler, // no character: Home, End and Delete act after the handler
    // Never given to the text box: a blank is no part of a byte (the key only
    // rewrites it), and an arrow or Page key moves between cells, never the
    // caret: one that moves nothing (Left in the first cell of the first page)
    // leaves a selected byte selected and a half-typed one waiting.
    Ignore,
};
CellAction cellActionOf(std::int16_t keyCode);

enum class RowMove { None, Back, On };

struct MoveDecision {
    std::int16_t target = 0;      // the cell that gets the focus
    RowMove rowMove = RowMove::None;
    bool bounce = false;          // the focus goes through the focus holder first
};

// Whether the release of G opens the go-to box: Ctrl alone was held as G went
// down or is held still (a chord tool lets go of Ctrl before G).
bool opensGoTo(std::int16_t shiftAtPress, std::int16_t shiftAtRelease);

// The movement branch of a key in cell `index`, the grid's last index being `lastIndex`.
MoveDecision decideMove(std::int16_t index, std::int16_t keyCode, std::int32_t topOffset,
                        std::int16_t lastIndex);

}
