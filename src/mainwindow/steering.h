#pragma once
// The window as other programs see it through the session bus, kept as the
// window tells what happened (a file held, a page shown, an activation), and
// the go tos they ask of it until the window may take one. Plain rules; the
// window tells and asks, the bus object reads.

#include <cstdint>
#include <optional>
#include <string>

#include "mainwindow/gotoanswer.h"
#include "mainwindow/steeredwindow.h"

namespace korvan {

class Steering {
public:
    // The window was made at this time of the monotonic clock, in milliseconds.
    explicit Steering(std::uint64_t nowMs);

    // The file held now: at each open, after a save by rename is followed, and
    // at the close (an empty path and a zero identity).
    void fileHeld(const std::string &shownPath, FileIdentity file, bool bReadOnly);
    // The page shows this start, with this cell selected.
    void pageShown(std::int32_t pageStart, std::int16_t selectedCell);
    void activated(std::uint64_t nowMs);
    const SteeredState &state() const { return shown; }

    // A go to asked from elsewhere; the latest wins.
    void goToAsked(std::int32_t pageStart);
    // The user answered the go-to box: what was asked meanwhile is dropped.
    void userAnswered();
    // Whether the window is to ask the event loop for a take now: a go to
    // waits, no handler of the window is under way (it asks again when its
    // handler is done), and no take was asked for yet.
    bool wantsTake(bool bHandlerBusy);
    // The page start to go to now, once: none while a handler is under way
    // or while the user goes to an offset (the window asks again after each).
    std::optional<std::int32_t> takeGoTo(bool bHandlerBusy, bool bUserGoingTo);

private:
    SteeredState shown;
    GoToFromElsewhere asked;
    bool bTakeAsked = false;
};

}
