/*
 * Decides from plain numbers what a key in a cell does: whether it writes, how the text box takes
 * it, where the focus goes and whether the page moves a row. No state is kept between calls, and a
 * move is only returned as a decision for the caller to carry out.
 */
#include "mainwindow/keyrules.h"

#include "mainwindow/hextext.h"
#include "mainwindow/pagemath.h"

namespace korvan {

namespace {

bool isHexDigitCharacter(char32_t character)
{
    // The range test comes first because the cast keeps only the low byte: U+0141 would become
    // 0x41, the letter A.
    return character < 0x80 && hexDigitValue(static_cast<char>(character)) >= 0;
}

bool isMovementOrDelete(std::int16_t keyCode)
{
    return (keyCode >= vk::PageUp && keyCode <= vk::Down) || keyCode == vk::Delete;
}

bool isModifierKey(std::int16_t keyCode)
{
    switch (keyCode) {
    case vk::Shift:
    case vk::Control:
    case vk::Alt:
    case vk::RightAlt:
    case vk::CapsLock:
    case vk::LeftWindows:
    case vk::RightWindows:
        return true;
    default:
        return false;
    }
}

MoveDecision moveLeft(std::int16_t index, std::int32_t topOffset)
{
    const std::int16_t target = static_cast<std::int16_t>(index - 1);
    if (target >= 0)
        return {target, RowMove::None, false};
    // Left of cell 0 lies the end of the row that comes in on top, cell 15; at offset 0 there is
    // no row to bring in.
    if (topOffset != 0)
        return {15, RowMove::Back, false};
    return {0, RowMove::None, false};
}

MoveDecision moveRight(std::int16_t index, std::int16_t lastIndex)
{
    const auto target = add16(index, 1);
    if (target && *target <= lastIndex)
        return {*target, RowMove::None, false};
    // A last index of 255 gives 240, the first cell of the bottom row.
    return {static_cast<std::int16_t>(lastIndex - 15), RowMove::On, false};
}

MoveDecision moveRow(std::int16_t index, std::int16_t delta, std::int16_t lastIndex)
{
    const auto target = add16(index, delta);
    if (target && *target >= 0 && *target <= lastIndex)
        return {*target, RowMove::None, false};
    // Up in cell 5 would give -11, so the index stays 5 and the page moves a row instead.
    return {index, delta < 0 ? RowMove::Back : RowMove::On, true};
}

}

bool isRefusedCharacter(char32_t character)
{
    // Control characters (Enter, Tab, Escape, Backspace, Delete) are keys, not text.
    const bool control = character < 0x20 || (character >= 0x7F && character < 0xA0);
    // A key without a character comes as 0, which falls in the control range and is not refused.
    return !control && character != U' ' && !isHexDigitCharacter(character);
}

bool isNonEditKey(std::int16_t keyCode, std::int16_t shiftState, char32_t character)
{
    // For a hexadecimal digit, state 1 (Shift) becomes 0 and the key may write, while 3 (Shift and
    // Ctrl) becomes 2 and it may not.
    const std::int16_t modifiers =
        isHexDigitCharacter(character) ? static_cast<std::int16_t>(shiftState & ~shiftbit::Shift) : shiftState;
    return isMovementOrDelete(keyCode) || isModifierKey(keyCode) || isRefusedCharacter(character) || modifiers != 0;
}

CellAction cellActionOf(std::int16_t keyCode)
{
    // Tested first, since isMovementOrDelete holds for these three as well and would have them
    // ignored.
    if (keyCode == vk::Home || keyCode == vk::End || keyCode == vk::Delete)
        return CellAction::ApplyAfterHandler;
    if (keyCode == vk::Space || isMovementOrDelete(keyCode))
        return CellAction::Ignore;
    return CellAction::ApplyBeforeWrite;
}

MoveDecision decideMove(std::int16_t index, std::int16_t keyCode, std::int32_t topOffset,
                        std::int16_t lastIndex)
{
    switch (keyCode) {
    case vk::Left:
        return moveLeft(index, topOffset);
    case vk::Right:
        return moveRight(index, lastIndex);
    case vk::Up:
    case vk::PageUp:
        return moveRow(index, -kRowLength, lastIndex);
    case vk::Down:
    case vk::PageDown:
        return moveRow(index, kRowLength, lastIndex);
    default:
        return {index, RowMove::None, false};
    }
}

bool opensGoTo(std::int16_t shiftAtPress, std::int16_t shiftAtRelease)
{
    // Compared whole, not by bit: Ctrl with Shift (3) at both press and release opens nothing.
    return shiftAtPress == shiftbit::Ctrl || shiftAtRelease == shiftbit::Ctrl;
}

}
