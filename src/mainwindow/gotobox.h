#pragma once
// The go-to box (Ctrl+G): when the window's keys open it, the box itself, and
// the keys typed after its Enter, which must reach the page and not be lost
// while the focus comes back to the window.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QInputDialog;
class QKeyEvent;
class QObject;
class QWidget;

class GoToBox {
public:
    // The box belongs to `window`, the main window, comes up at its place,
    // and has the window's event filter, which sees the box's keys too.
    explicit GoToBox(QWidget &window);

    // Ctrl+G may be let go of Ctrl first: a press of G is noted with its shift
    // state, and its release opens the box when that state and the state at
    // the release call for it.
    void noteKeyPress(const QKeyEvent *key);
    bool opensOnRelease(std::int16_t shiftState);

    // Asks for an offset, then hands the answer (empty when cancelled) to
    // `showAnswer`, which shows the page it names and moves the focus there.
    // Keys that reach the window meanwhile are held and then handed on to
    // where the focus is, in order.
    void goTo(const std::function<void(const std::optional<QString> &answer)> &showAnswer);
    // From the box's coming up until its answer is shown.
    bool isGoingTo() const { return bGoingTo; }

    // The window's event filter asks this first, for every event of its
    // controls and of the box: true for a key for the closed box, which it
    // then holds or hands on to where the window's focus is.
    bool takesEvent(const QObject *watched, const QEvent *event);

private:
    QInputDialog &box();
    void handOnKeys();

    QWidget &window;
    QInputDialog *dialog = nullptr; // made at the first Ctrl+G, kept for the next
    bool bGoingTo = false;
    std::vector<std::unique_ptr<QKeyEvent>> keysAfterGoTo;
    std::int16_t iShiftAtGDown = 0;
};
