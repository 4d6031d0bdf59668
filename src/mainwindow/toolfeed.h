#pragma once
// What the tool windows are told of the page: the inspector (by its feed),
// the changes window once it is made, and a screen reader's news. The window
// tells the feed once what happened; the feed tells each of them.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "inspector/inspectorfeed.h"
#include "support/readerview.h"

class QWidget;
class frmChanges;
class io2;

namespace korvan {

class Page;

class ToolFeed {
public:
    ToolFeed(QWidget &window, const Page &page, io2 &file);

    // The tool windows, once made; each is told at once where the page is.
    void attachInspector(inspector::PageWatcher &inspector);
    void attachChanges(frmChanges &made);

    // A key is being handled; it is handled (the page tells what it wrote).
    void keyStarted();
    void keyHandled();
    // The page shows its selection (and its start) anew.
    void selectionShown();
    // The held file was opened, followed or closed.
    void fileHeld();
    // A re-read came (while a key was handled the page read nothing); these
    // cells, ascending, are red from it.
    void reReadCame(bool bKeyBusy, const std::vector<std::int16_t> &redCells);
    // The focus arrived in this cell.
    void arrived(std::int16_t index);
    // Bytes this program wrote other than by a key on the page.
    void ownBytesWritten(std::int32_t offset, std::size_t count);

private:
    void tellKeyDone();
    void tellChangedElsewhere(const std::vector<std::int16_t> &cells);

    const Page &page;
    io2 &file;
    inspector::InspectorFeed inspectorFeed;
    ReaderNews readerNews;
    frmChanges *changes = nullptr;
};

}
