#pragma once
// What the main window tells the inspector of the page: the offset selected,
// each re-read, each byte a key wrote. The window tells the feed as things
// happen, whether or not the inspector is made yet; once made, it starts at
// the offset selected then. Plain rules; the inspector window is told.

#include <cstdint>
#include <optional>

namespace korvan::inspector {

// The inspector's side: what it is told.
class PageWatcher {
public:
    // The selected cell names this offset (none past the 32-bit edge).
    virtual void showOffset(std::optional<std::int32_t> offset) = 0;
    virtual void pageReadAgain() = 0;
    // The user typed a byte on the page at this offset.
    virtual void pageByteTyped(std::int32_t offset) = 0;

protected:
    ~PageWatcher() = default;
};

class InspectorFeed {
public:
    // The inspector was made: it is told the offset selected now, and from
    // then on what happens.
    void attach(PageWatcher &inspector);

    // The page shows this offset selected.
    void selectionShown(std::optional<std::int32_t> offset);
    // A re-read came; while a key was being handled the page read nothing,
    // and neither does the inspector: it reads with the page.
    void reReadCame(bool bKeyBusy);
    // A key was handled; the byte it wrote, if it wrote one.
    void keyHandled(std::optional<std::int32_t> writtenAt);

private:
    PageWatcher *inspector = nullptr;
    std::optional<std::int32_t> selected;
};

}
