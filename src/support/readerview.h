#pragma once
// What a screen reader is shown of a window, through the accessibility
// interfaces Qt gives the desktop's accessibility bus.

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

#include "support/readernews.h"

class QWidget;

namespace korvan {

// From now on the window lists to screen readers only the controls it shows
// and has not kept from them, and is a window to them, not a bare panel.
// Call before the window is first shown.
void listShownControlsToReaders(QWidget *window);
// The control stays out of what readers are shown of its window: what it
// says, the controls readers see say too, or it is never seen.
void keepFromReaders(QWidget *control);
// Sets the control's name for readers; readers hear of it only when it changes.
void nameToReaders(QWidget *control, const QString &name);
// Sets the control's description for readers; readers hear of it only when it changes.
void describeToReaders(QWidget *control, const QString &description);

// Readers speak the news at once, whatever has the focus; nothing on the
// screen shows it.
void tellReaders(QWidget *window, const QString &news);

// Whether a reader listens: news no one hears need not be made.
bool readersListen();

// While one lives (a re-read's showing), the texts set, their selections and
// carets are told to no reader: a writer changing many cells a millisecond
// would flood it with them, the focused cell's too, and a reader falls silent
// for good. What changed is told as it changed: a cell's description once it
// turns red, and the window's paced news of the focused cell and of how many
// others; a reader reads a text when it comes to it.
class TextsUntold
{
public:
    TextsUntold();
    ~TextsUntold();
    TextsUntold(const TextsUntold &) = delete;
    TextsUntold &operator=(const TextsUntold &) = delete;

private:
    QAccessible::UpdateHandler previous;
};

// What the window tells readers in words of its own: a cell arrived at while
// a key is handled is told after what the key wrote, and another program's
// changes at most once every two seconds.
class ReaderNews : public QObject
{
public:
    explicit ReaderNews(QWidget &window);

    void keyStarted();
    // A cell arrived at: told now, once the key that moved to it is handled,
    // or, in a window not yet active, as it activates.
    void arrived(const QString &news);
    // The key is handled; `written`, the whole byte it wrote, is told first.
    void keyDone(const std::optional<QString> &written);
    // A re-read found these offsets (ascending) changed by another program;
    // the focused cell's offset and value as it shows them.
    void changedElsewhere(const std::vector<std::int32_t> &offsets, std::optional<std::int32_t> focusedOffset,
                          const QString &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tellChanges();

    QWidget &window;
    ChangeNewsPacing pacing;
    QTimer wake;
    bool bInKey = false;
    QString heldArrival;
    QString arrivalAtActivation;
    std::optional<std::int32_t> focused;
    QString focusedValue;
};

}
