#pragma once
// The order of the user's input while a screen reader's keystroke listener
// holds keys: the toolkit hands each key to the listener and delivers a copy
// of it once the listener answered, or never if the listener kept the key.
// Clicks and wheel steps that came after a held key wait for its copy.

#include <cstdint>
#include <deque>
#include <optional>

namespace korvan {

class InputOrder
{
public:
    // Names one piece of waiting input for whoever delivers it.
    using Ticket = std::uint64_t;
    using Millis = std::int64_t;
    // Tells a key's press or release from others; its copy has the same.
    using Key = std::uint64_t;

    // A key went to the listener at `now`; its copy comes later, or never.
    void keyHeld(Millis now, Key key);
    // True while input must wait: a key is held, or input is still to be
    // delivered before what arrives now.
    bool mustWait() const;
    // Input that is no key's copy waits in its place, after all there is.
    void inputWaits(Ticket input);
    // A held key's copy takes the place of the oldest such key still held.
    // The listener answers in turn, so keys held before it were kept. With
    // no such key held, the copy waits after all there is.
    void copyWaits(Ticket copy, Key key);
    // The input whose turn has come, taken out; none while the first in line
    // is a key still held.
    std::optional<Ticket> takeNext();
    // Keys held at `since` or before are taken as kept by the listener: the
    // input behind them goes on.
    void keysKeptSince(Millis since);
    // When the oldest key still held was held; none if no key is held.
    std::optional<Millis> oldestHeld() const;

private:
    struct Place
    {
        bool held;
        Millis heldAt;
        Key key;
        Ticket input;
    };
    std::deque<Place> m_line;
};

}
