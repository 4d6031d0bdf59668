#pragma once
// The go tos other programs ask for, taken from the event loop once the
// handler that held them back has returned: calls that come until then go to
// the latest start, and keys, paints and a close are handled between two go
// tos however fast the calls come. None is taken while a handler of the
// window pumps (a key must be written at the page where it was typed) nor
// while the go-to box is open. Steering keeps what was asked and its rules.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class GoToBox;
class io2;

namespace korvan {

class Steering;

class SteeredGoTos : public QObject
{
public:
    // `show` shows the page at the start taken and gives cell 0 the focus.
    SteeredGoTos(Steering &steering, const GoToBox &box, std::function<void(std::int32_t pageStart)> show);

    void asked(std::int32_t pageStart);
    // Around each pump of the window: the go tos asked meanwhile wait.
    void pumpStarted();
    void pumpEnded();
    // After the go-to box's own go to: one asked meanwhile may go now.
    void takeLater();
    // Whether a handler of the window is in the middle of a pump.
    bool isPumping() const { return iPumping > 0; }

    // What other programs read of the window, told on its Qt side: the
    // steady clock of its times, and the file held as io2 holds it.
    static std::uint64_t nowMs();
    void activated();
    void fileHeld(const io2 &file);

private:
    void take();

    Steering &steering;
    const GoToBox &box;
    std::function<void(std::int32_t pageStart)> show;
    int iPumping = 0; // pumps under way: a handler is in the middle of its work
    // A zero-time timer: with a queued call instead, a flood of bus calls
    // under load could keep the page from ever showing the latest start.
    QTimer takeTimer;
};

}
