#pragma once
// Which events are the user's input: keys, and the pointer's clicks, moves
// and wheel steps. One list for every part that orders or holds input.

class QEvent;

namespace korvan {

bool isKeyInput(const QEvent &event);
bool isPointerInput(const QEvent &event);
// A key or the pointer's.
bool isUserInput(const QEvent &event);

}
