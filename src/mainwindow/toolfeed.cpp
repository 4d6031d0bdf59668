/*
 * Passes each event on the page to those who follow it: the inspector's feed, the changes window
 * if attached, and the reader's news. A key is bracketed by keyStarted() and keyHandled(), and the
 * latter asks the page which byte was written. `changes` stays null until attachChanges(), so each
 * use tests it first. Text for a reader comes from the page's cells or, after a typed byte, from
 * the file.
 */
#include "mainwindow/toolfeed.h"

#include <optional>

#include "bytefile/io2.h"
#include "changes/frmChanges.h"
#include "mainwindow/page.h"
#include "mainwindow/pagemath.h"
#include "support/hexnumbers.h"

namespace korvan {

namespace {

QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

}

ToolFeed::ToolFeed(QWidget &window, const Page &page, io2 &file) : page(page), file(file), readerNews(window) {}

void ToolFeed::attachInspector(inspector::PageWatcher &inspector)
{
    inspectorFeed.attach(inspector);
}

void ToolFeed::attachChanges(frmChanges &made)
{
    changes = &made;
    // The file may have been opened before this window was made, so it gets the descriptor and
    // page start now rather than at the next open.
    fileHeld();
}

void ToolFeed::keyStarted()
{
    if (changes != nullptr)
        changes->keyStarted();
    readerNews.keyStarted();
}

void ToolFeed::keyHandled()
{
    inspectorFeed.keyHandled(page.byteWrittenByLastKey());
    if (changes != nullptr)
        changes->keyHandled(page.byteWrittenByLastKey());
    tellKeyDone();
}

void ToolFeed::selectionShown()
{
    inspectorFeed.selectionShown(cellOffset(page.topOffset(), page.selectedCell()));
    if (changes != nullptr)
        changes->pageAt(page.topOffset());
}

void ToolFeed::fileHeld()
{
    if (changes != nullptr)
        changes->fileHeld(file.heldDescriptor(), page.topOffset());
}

void ToolFeed::reReadCame(bool bKeyBusy, const std::vector<std::int16_t> &redCells)
{
    inspectorFeed.reReadCame(bKeyBusy);
    tellChangedElsewhere(redCells);
}

void ToolFeed::arrived(std::int16_t index)
{
    // Made only for a reader: without one, an arrival costs no text.
    if (!readersListen())
        return;
    const CellView &shown = page.cell(index);
    readerNews.arrived(toQString(arrivalNews(shown.readerName, shown.text, shown.readerDescription)));
}

void ToolFeed::ownBytesWritten(std::int32_t offset, std::size_t count)
{
    if (changes != nullptr)
        changes->ownBytesWritten(offset, count);
}

void ToolFeed::tellKeyDone()
{
    // The first digit of a byte writes it too, and the cell shows that digit
    // alone: the byte is told once it is whole (the reader echoes the digit).
    const std::optional<std::int32_t> written = page.byteWrittenByLastKey();
    // The cell index of the written byte: with the page at 256, offset 260 gives 4. It is -1 when
    // the key wrote none, and the 64-bit difference cannot overflow.
    const std::int64_t index = written ? std::int64_t{*written} - page.topOffset() : -1;
    // The range is tested before the cast and page.cell(); a byte written outside the shown cells
    // counts as whole.
    const bool bHalfTyped =
        index >= 0 && index <= page.lastCellIndex() && page.cell(static_cast<std::int16_t>(index)).text.size() < 2;
    // Read back only for a reader: without one, a key costs no read more.
    readerNews.keyDone(written && !bHalfTyped && readersListen()
                           ? std::optional<QString>(toQString(hexDigits(file.READ_IO_BYTE(*written), 2)))
                           : std::nullopt);
}

void ToolFeed::tellChangedElsewhere(const std::vector<std::int16_t> &cells)
{
    if (cells.empty())
        return;
    std::vector<std::int32_t> offsets;
    // A cell without an offset is left out, so `offsets` can be shorter than `cells`.
    for (const std::int16_t index : cells)
        if (const std::optional<std::int32_t> offset = cellOffset(page.topOffset(), index))
            offsets.push_back(*offset);
    const std::int16_t selected = page.selectedCell();
    readerNews.changedElsewhere(offsets, cellOffset(page.topOffset(), selected), toQString(page.cell(selected).text));
}

}
