#pragma once
// The search of the whole file, as the window offers it: Ctrl+F opens the
// find box below the page (the window grows to hold it, so it never lies
// over the page, on X11 and Wayland alike); Enter finds from the selected
// offset on, F3 the next, Shift+F3 the previous; the page goes to a match as
// a go to does. The scan runs off the window's thread; Escape stops it, and
// its progress and result are in the status line. A match found while the
// window is in the middle of a key (or a pump, or the go-to box) is gone to
// once that is over: a typed byte lands where it was typed.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "filescan/searchrules.h"

class QShortcut;
class QWidget;

namespace korvan {
class PageReading;
}
namespace korvan::filescan {
class FileSearch;
}

class FindBox;

class FileFinder {
public:
    // What the finder asks of the window.
    struct Window {
        std::function<int()> heldDescriptor;            // -1 without a file
        std::function<std::int32_t()> selectedOffset;
        std::function<bool()> mayGoNow;                 // no key, pump or go-to box under way
        std::function<void(std::int32_t offset)> goTo;  // as a go to: the page starts there, cell 0 focused
        std::function<void()> focusPage;                // the selected cell gets the focus back
        std::function<void(const QString &text)> showStatus;
    };

    // A match is gone to when `reading` says the page may move.
    FileFinder(QWidget &window, korvan::PageReading &reading, Window asked);
    ~FileFinder();

private:
    void openBox();
    void putBoxAway();
    void find(korvan::filescan::SearchStep step);
    void stopSearch();
    void showProgress(int percent);
    void showResult(const korvan::filescan::ScanResult &result, korvan::filescan::Direction direction);
    void goToMatch(std::int32_t offset);

    QWidget &window;
    korvan::PageReading &reading;
    Window asked;
    FindBox *box = nullptr;
    std::unique_ptr<korvan::filescan::FileSearch> search;
    QShortcut *stopKey = nullptr; // Escape, only while a search runs
    QString sMatchText;
};
