/*
 * Makes the inspector and the changes window on their first toggle, joins each to the feed, and
 * afterwards reuses the same object. What they need of the main window goes through the callbacks
 * in `asked`, while bytes written in the inspector go to the page, then the feed, then the
 * display. The find box is made in the constructor and reads the descriptor and offset afresh
 * through its callbacks.
 */
#include "mainwindow/toolwindows.h"

#include <QKeyEvent>
#include <QShortcut>

#include "bytefile/io2.h"
#include "changes/frmChanges.h"
#include "inspector/frmInspector.h"
#include "mainwindow/filefinder.h"
#include "mainwindow/page.h"
#include "mainwindow/pagemath.h"
#include "mainwindow/toolfeed.h"
#include "support/readerview.h"

namespace korvan {

ToolWindows::ToolWindows(QWidget &window, Page &page, io2 &file, ToolFeed &feed, PageReading &reading, int tickMs,
                         Window asked)
    : window(window), page(page), file(file), feed(feed), tickMs(tickMs), asked(std::move(asked))
{
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), &window), &QShortcut::activated,
                     [this] { toggleInspector(); });
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), &window), &QShortcut::activated,
                     [this] { toggleChanges(); });
    // A match is gone to as a go to from elsewhere is, when the window may.
    finder = std::make_unique<FileFinder>(window, reading, FileFinder::Window{
        [this] { return this->file.heldDescriptor(); },
        [this] {
            // Falls back to the page start when the selected cell has no offset.
            return cellOffset(this->page.topOffset(), this->page.selectedCell()).value_or(this->page.topOffset());
        },
        this->asked.mayGoNow, this->asked.goTo, this->asked.focusPage, this->asked.showStatus});
}

// Defaulted here, where FileFinder is a complete type: unique_ptr needs that to delete it, and the
// header only declares the class.
ToolWindows::~ToolWindows() = default;

void ToolWindows::toggleInspector()
{
    if (inspector == nullptr) {
        // Its values are written as the page's typed bytes are, and shown on the page at once.
        const auto write = [this](std::int32_t offset, const std::uint8_t *bytes, std::size_t count) {
            const ElsewhereWrite written = page.writeFromElsewhere(offset, bytes, count);
            feed.ownBytesWritten(offset, count);
            asked.showChanges(written.changes);
            return written.bWritten;
        };
        inspector = new frmInspector(&window, file, write);
        feed.attachInspector(*inspector);
        // With the inspector as context object, the connection ends when it is destroyed.
        QObject::connect(inspector, &frmInspector::pageAsked, inspector, [this] { asked.focusPage(); });
    }
    inspector->toggle(asked.focusPage);
    // Told after the toggle, so isVisible() gives the new state.
    tellReaders(&window, QString::fromStdString(
                             inspectorNews(cellOffset(page.topOffset(), page.selectedCell()), inspector->isVisible())));
}

bool ToolWindows::takesFocusSwitch(const QEvent *event)
{
    if (!isFocusSwitchKey(event))
        return false;
    // The cast relies on isFocusSwitchKey() accepting key events only.
    focusInspector(static_cast<const QKeyEvent *>(event)->timestamp());
    return true;
}

void ToolWindows::focusInspector(std::uint64_t userTime)
{
    // Toggling a shown inspector would hide it, so this is done only when it is missing or hidden.
    // The call also makes it at first use, so the pointer is set for takeFocus().
    if (inspector == nullptr || !inspector->isVisible())
        toggleInspector();
    inspector->takeFocus(userTime);
}

void ToolWindows::toggleChanges()
{
    if (changes == nullptr) {
        changes = new frmChanges(&window, tickMs);
        // A row's offset is gone to as an answer of the go-to box is.
        QObject::connect(changes, &frmChanges::goToAsked, changes, [this](std::int32_t offset) {
            window.activateWindow();
            asked.goTo(offset);
        });
        feed.attachChanges(*changes);
    }
    changes->toggle([this] {
        window.activateWindow();
        asked.focusPage();
    });
}

void ToolWindows::putAway()
{
    // Inside the main window the inspector would be stored in its size.
    if (inspector != nullptr && inspector->isVisible())
        inspector->putAway();
    if (changes != nullptr && changes->isVisible())
        changes->close();
}

}
