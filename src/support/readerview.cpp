#include "support/readerview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <utility>

namespace korvan {

namespace {

constexpr char kListsShownControls[] = "korvanListsShownControls";
constexpr char kKeptFromReaders[] = "korvanKeptFromReaders";
constexpr char kNewsBoard[] = "korvanReaderNews";
// A reader asks a board's name and state only as it gets to the board's event,
// maybe after more news: each message has a board of its own until this many follow.
constexpr int kNewsBoards = 4;

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Qt's own interface lists every child widget, hidden ones too, and a reader
// walking the tree finds them all: this one lists the controls readers are
// meant to meet, in the order of the window's children.
class ShownControlsWindow : public QAccessibleWidget
{
public:
    explicit ShownControlsWindow(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(shownControls().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> controls = shownControls();
        return index >= 0 && index < controls.size() ? QAccessible::queryAccessibleInterface(controls.at(index))
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child == nullptr ? -1 : static_cast<int>(shownControls().indexOf(child->object()));
    }

private:
    QList<QWidget *> shownControls() const
    {
        QList<QWidget *> controls;
        for (QObject *child : widget()->children()) {
            auto *control = qobject_cast<QWidget *>(child);
            // Dialogs owned by the window are windows of their own.
            if (control != nullptr && !control->isWindow() && !control->isHidden()
                && !control->property(kKeptFromReaders).toBool())
                controls.append(control);
        }
        return controls;
    }
};

QAccessibleInterface *shownControlsFactory(const QString &className, QObject *object)
{
    // Asked for the most derived class first: the widget's own class answers.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr)
        return nullptr;
    if (widget->objectName() == QLatin1String(kNewsBoard))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    auto *window = widget;
    if (!window->property(kListsShownControls).toBool())
        return nullptr;
    return new ShownControlsWindow(window);
}

bool isTextNews(const QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextUpdated:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextCaretMoved:
        return true;
    default:
        return false;
    }
}

// The handler in place while texts are untold (the program has no other);
// Qt's own path takes the rest.
void tellAllButTexts(QAccessibleEvent *event)
{
    if (isTextNews(event))
        return;
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(tellAllButTexts);
}

// The window's boards, made at its first news. A board is a notification that
// takes no room: readers speak one as it becomes showing (Qt 6.4 has no
// announcement of its own), and nothing on the screen changes.
QWidget *nextNewsBoard(QWidget *window)
{
    const QList<QWidget *> boards = window->findChildren<QWidget *>(QLatin1String(kNewsBoard), Qt::FindDirectChildrenOnly);
    if (boards.size() < kNewsBoards) {
        auto *board = new QWidget(window);
        QAccessible::installFactory(shownControlsFactory);
        board->setObjectName(QLatin1String(kNewsBoard));
        // Out of the window's list: a reader hears a board, it never meets one.
        board->setProperty(kKeptFromReaders, true);
        board->setGeometry(0, 0, 0, 0);
        board->setFocusPolicy(Qt::NoFocus);
        board->hide();
        return board;
    }
    // Each board is raised as it shows its news: the first shown longest ago.
    return boards.front();
}

}

void listShownControlsToReaders(QWidget *window)
{
    window->setProperty(kListsShownControls, true);
    // Installed once; installing it again changes nothing.
    QAccessible::installFactory(shownControlsFactory);
}

void tellReaders(QWidget *window, const QString &news)
{
    // No reader listens: no board, nothing made or shown at each key.
    if (!readersListen())
        return;
    // The others stay shown: a reader passes over a notification hidden by
    // the time it gets to its event.
    QWidget *board = nextNewsBoard(window);
    board->hide();
    board->setAccessibleName(news);
    board->raise();
    board->show();
}

bool readersListen()
{
    return QAccessible::isActive();
}

void keepFromReaders(QWidget *control)
{
    control->setProperty(kKeptFromReaders, true);
}

void nameToReaders(QWidget *control, const QString &name)
{
    // Qt tells readers of every name set, the same one too.
    if (control->accessibleName() != name)
        control->setAccessibleName(name);
}

void describeToReaders(QWidget *control, const QString &description)
{
    // Qt tells readers of the change itself.
    if (control->accessibleDescription() != description)
        control->setAccessibleDescription(description);
}

// Inside another's time (a re-read in a re-read's pump), the one before is this handler too.
TextsUntold::TextsUntold() : previous(QAccessible::installUpdateHandler(tellAllButTexts)) {}

TextsUntold::~TextsUntold()
{
    QAccessible::installUpdateHandler(previous);
}

ReaderNews::ReaderNews(QWidget &window) : window(window)
{
    wake.setSingleShot(true);
    connect(&wake, &QTimer::timeout, this, &ReaderNews::tellChanges);
    window.installEventFilter(this);
}

bool ReaderNews::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window && event->type() == QEvent::WindowActivate && !arrivalAtActivation.isEmpty())
        tellReaders(&window, std::exchange(arrivalAtActivation, QString()));
    return QObject::eventFilter(watched, event);
}

void ReaderNews::keyStarted()
{
    bInKey = true;
}

void ReaderNews::arrived(const QString &news)
{
    // A cell arrived at before its window is active (its first focus, a go
    // to shown meanwhile, F6 from a tool window of its own) is told as the
    // window activates: a reader hears what the window's focus is only then.
    if (!window.isActiveWindow()) {
        arrivalAtActivation = news;
        return;
    }
    arrivalAtActivation.clear();
    if (bInKey)
        heldArrival = news;
    else
        tellReaders(&window, news);
}

void ReaderNews::keyDone(const std::optional<QString> &written)
{
    bInKey = false;
    if (written)
        tellReaders(&window, QString::fromStdString(writtenNews(written->toStdString())));
    if (!heldArrival.isEmpty())
        tellReaders(&window, std::exchange(heldArrival, QString()));
}

void ReaderNews::changedElsewhere(const std::vector<std::int32_t> &offsets, std::optional<std::int32_t> focusedOffset,
                                  const QString &value)
{
    focused = focusedOffset;
    focusedValue = value;
    if (pacing.changed(offsets, steadyMs())) {
        tellChanges();
        return;
    }
    if (const std::optional<std::int64_t> due = pacing.dueAt(); due && !wake.isActive())
        wake.start(std::chrono::milliseconds(std::max<std::int64_t>(0, *due - steadyMs())));
}

void ReaderNews::tellChanges()
{
    wake.stop();
    const std::vector<std::int32_t> offsets = pacing.take(steadyMs());
    if (!offsets.empty())
        tellReaders(&window, QString::fromStdString(changedElsewhereNews(offsets, focused, focusedValue.toStdString())));
}

}
