#pragma once
// The main window's tool windows and their keys: Ctrl+I the inspector and
// Ctrl+J the changes window, each made at its first key (its close box hides
// it), and the find box (Ctrl+F, F3, Shift+F3). The window tells the feed
// what happens on the page; the tool windows hear it from there.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QEvent;
class QWidget;
class FileFinder;
class frmChanges;
class frmInspector;
class io2;

namespace korvan {

class Page;
struct PageChanges;
class PageReading;
class ToolFeed;

class ToolWindows {
public:
    // What the tool windows ask of the main window.
    struct Window {
        std::function<void(const PageChanges &changes)> showChanges; // what a page operation changed
        std::function<void(std::int32_t offset)> goTo;  // as a go to asked from elsewhere
        std::function<void()> focusPage;                // the selected cell gets the keys back
        std::function<bool()> mayGoNow;                 // no key, pump or go-to box under way
        std::function<void(const QString &text)> showStatus;
    };

    // `tickMs`: the re-read interval, which the changes window keeps too;
    // `reading` says when the find box's match may be gone to.
    ToolWindows(QWidget &window, Page &page, io2 &file, ToolFeed &feed, PageReading &reading, int tickMs,
                Window asked);
    ~ToolWindows();

    void toggleInspector();
    void toggleChanges();
    // F6 on the page: the keys go to the inspector, shown first if it is not.
    // True when `event` was that key.
    bool takesFocusSwitch(const QEvent *event);
    // Before the main window closes: each one shown is put away, its place stored.
    void putAway();

private:
    void focusInspector(std::uint64_t userTime);

    QWidget &window;
    Page &page;
    io2 &file;
    ToolFeed &feed;
    int tickMs;
    Window asked;
    frmInspector *inspector = nullptr;
    frmChanges *changes = nullptr;
    std::unique_ptr<FileFinder> finder;
};

}
