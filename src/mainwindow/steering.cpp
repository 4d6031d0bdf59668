/*
 * Keeps a snapshot of the window for readers and gates the go tos asked of it. A request is stored
 * first, wantsTake() then lets one take be scheduled, and takeGoTo() ends that round. The two
 * share bTakeAsked, set by the first and cleared by the second.
 */
#include "mainwindow/steering.h"

namespace korvan {

Steering::Steering(std::uint64_t nowMs)
{
    shown.lastUsedMs = nowMs;
}

void Steering::fileHeld(const std::string &shownPath, FileIdentity file, bool bReadOnly)
{
    shown.heldPath = shownPath;
    shown.heldFile = file;
    shown.bHeldReadOnly = bReadOnly;
}

void Steering::pageShown(std::int32_t pageStart, std::int16_t selectedCell)
{
    shown.pageStart = pageStart;
    // Past the 32-bit edge too: the bus's offsets are 64-bit.
    shown.selectedOffset = std::int64_t{pageStart} + selectedCell;
}

void Steering::activated(std::uint64_t nowMs)
{
    shown.lastUsedMs = nowMs;
}

void Steering::goToAsked(std::int32_t pageStart)
{
    asked.ask(pageStart);
}

void Steering::userAnswered()
{
    asked.userAnswered();
}

bool Steering::wantsTake(bool bHandlerBusy)
{
    if (!asked.isWaiting() || bHandlerBusy || bTakeAsked)
        return false;
    bTakeAsked = true;
    return true;
}

std::optional<std::int32_t> Steering::takeGoTo(bool bHandlerBusy, bool bUserGoingTo)
{
    // Cleared even when nothing may be taken now, or wantsTake() would refuse every later request.
    bTakeAsked = false;
    if (bHandlerBusy || bUserGoingTo)
        return std::nullopt;
    return asked.take();
}

}
