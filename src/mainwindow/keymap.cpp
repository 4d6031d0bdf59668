/*
 * Translates a Qt key event into plain values: a key code, a set of shift bits and a character.
 * Each is worked out from the event alone, with 0 standing for no known key, no modifier or no
 * single character, so the key rules can work without Qt types.
 */
#include "mainwindow/keymap.h"

#include <QKeyEvent>

#include "mainwindow/keyrules.h"

namespace korvan {

namespace {

struct KeyPair {
    int qtKey;
    std::int16_t code;
};

// Several Qt keys may share one code: Return and the keypad's Enter both give vk::Enter.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, vk::Backspace}, {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Return, vk::Enter},        {Qt::Key_Enter, vk::Enter},
    {Qt::Key_Shift, vk::Shift},         {Qt::Key_Control, vk::Control},
    {Qt::Key_Alt, vk::Alt},             {Qt::Key_CapsLock, vk::CapsLock},
    {Qt::Key_Escape, vk::Escape},       {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::PageUp},       {Qt::Key_PageDown, vk::PageDown},
    {Qt::Key_End, vk::End},             {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},           {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},         {Qt::Key_Down, vk::Down},
    {Qt::Key_Insert, vk::Insert},       {Qt::Key_Delete, vk::Delete},
    {Qt::Key_AltGr, vk::RightAlt},      {Qt::Key_Meta, vk::LeftWindows},
    {Qt::Key_Super_L, vk::LeftWindows}, {Qt::Key_Super_R, vk::RightWindows},
};

}

std::int16_t keyCodeOf(const QKeyEvent *event)
{
    const int key = event->key();
    // Qt numbers digits and letters by their ASCII codes, as the key codes do.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<std::int16_t>(key);
    // F5 lies 4 past F1 and gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::int16_t>(vk::F1 + (key - Qt::Key_F1));
    for (const KeyPair &pair : kNamedKeys) {
        if (pair.qtKey == key)
            return pair.code;
    }
    return 0;
}

std::int16_t shiftStateOf(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    std::int16_t state = 0;
    // Other modifier flags, such as Qt's keypad flag, are left out, so a plain keypad key has
    // state 0.
    if (modifiers & Qt::ShiftModifier)
        state |= shiftbit::Shift;
    if (modifiers & Qt::ControlModifier)
        state |= shiftbit::Ctrl;
    if (modifiers & Qt::AltModifier)
        state |= shiftbit::Alt;
    return state;
}

char32_t characterOf(const QKeyEvent *event)
{
    // Counted in code points, since a character past U+FFFF takes two units in a QString; a key
    // that yields several characters gives 0.
    const QList<uint> characters = event->text().toUcs4();
    return characters.size() == 1 ? static_cast<char32_t>(characters.first()) : 0;
}

}
