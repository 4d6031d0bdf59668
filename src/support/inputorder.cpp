/*
 * Keeps held keys and waiting input in one queue, in order of arrival. A held key at the front
 * stops takeNext, and so all behind it, until its copy fills its place or it is dropped as kept.
 */
#include "support/inputorder.h"

#include <algorithm>

namespace korvan {

void InputOrder::keyHeld(Millis now, Key key)
{
    m_line.push_back(Place{true, now, key, 0});
}

bool InputOrder::mustWait() const
{
    return !m_line.empty();
}

void InputOrder::inputWaits(Ticket input)
{
    m_line.push_back(Place{false, 0, 0, input});
}

void InputOrder::copyWaits(Ticket copy, Key key)
{
    const auto own = std::find_if(m_line.begin(), m_line.end(),
                                  [key](const Place &place) { return place.held && place.key == key; });
    if (own == m_line.end()) {
        inputWaits(copy);
        return;
    }
    own->held = false;
    own->input = copy;
    // Drops only held places ahead of the copy; waiting input there stays. Held A, a click, held
    // B: B's copy leaves the click, then B.
    m_line.erase(std::remove_if(m_line.begin(), own, [](const Place &place) { return place.held; }), own);
}

std::optional<InputOrder::Ticket> InputOrder::takeNext()
{
    if (m_line.empty() || m_line.front().held)
        return std::nullopt;
    const Ticket input = m_line.front().input;
    m_line.pop_front();
    return input;
}

void InputOrder::keysKeptSince(Millis since)
{
    m_line.erase(std::remove_if(m_line.begin(), m_line.end(),
                                [since](const Place &place) { return place.held && place.heldAt <= since; }),
                 m_line.end());
}

std::optional<InputOrder::Millis> InputOrder::oldestHeld() const
{
    // The first held place is the oldest as long as keyHeld gets times that never go back.
    const auto held = std::find_if(m_line.begin(), m_line.end(), [](const Place &place) { return place.held; });
    if (held == m_line.end())
        return std::nullopt;
    return held->heldAt;
}

}
