#include "mainwindow/page.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

#include "mainwindow/gotoanswer.h"
#include "mainwindow/hextext.h"
#include "mainwindow/pagemath.h"
#include "mainwindow/scrollrule.h"
#include "support/hexnumbers.h"

namespace korvan {

namespace {

// What the status line names when the selected cell lies past the 32-bit edge.
constexpr char kPastTheEdge[] = "past 7FFFFFFF";

void replaceFirst(std::string &text, const std::string &placeholder, const std::string &value)
{
    const std::size_t at = text.find(placeholder);
    if (at != std::string::npos)
        text.replace(at, placeholder.size(), value);
}

}

std::string cellReaderName(std::optional<std::int32_t> offset)
{
    return "offset " + (offset ? offsetToHex(*offset) : std::string(kPastTheEdge));
}

std::string cellReaderDescription(CellColour colour)
{
    switch (colour) {
    case CellColour::Blue:
        return "written by you";
    case CellColour::Red:
        return "changed by another program";
    case CellColour::Grey:
        return "past the end of the file";
    case CellColour::Black:
    case CellColour::Design:
        break;
    }
    return {};
}

bool PageChanges::operator==(const PageChanges &other) const
{
    const auto fields = [](const PageChanges &c) {
        return std::tie(c.cells, c.bRowLabels, c.bStatus, c.bCaption, c.bInfoRed, c.scrollValue, c.bPauseReRead,
                        c.bBounceFocus, c.bSelectSelectedCell, c.focusTarget, c.bPumpAfterFocus);
    };
    return fields(*this) == fields(other);
}

Page::Page(ByteSource &file, std::int16_t cellCount, std::int16_t rowCount)
    : file(file),
      cells(static_cast<std::size_t>(cellCount)),
      rowLabels(static_cast<std::size_t>(rowCount)),
      lVScroll1Tag(kScrollTopRest)
{
    for (std::size_t row = 0; row < rowLabels.size(); ++row)
        rowLabels[row] = offsetToHex(static_cast<std::int32_t>(row) * kRowLength);
    moveTopTo(lTopOffset);
    // Named before any page shows: nothing to show yet.
    changes.cells.clear();
}

std::string Page::readerSummary() const
{
    if (iChangedElsewhere == 0)
        return sStatus;
    const char *bytes = iChangedElsewhere == 1 ? " byte" : " bytes";
    return sStatus + "; " + std::to_string(iChangedElsewhere) + bytes + " changed by another program";
}

PageChanges Page::takeChanges()
{
    std::sort(changes.cells.begin(), changes.cells.end());
    changes.cells.erase(std::unique(changes.cells.begin(), changes.cells.end()), changes.cells.end());
    return std::exchange(changes, PageChanges{});
}

// ---- Rendering ----

void Page::showCell(std::int16_t index, const std::string &text, CellColour colour)
{
    CellView &shown = cells[static_cast<std::size_t>(index)];
    if (shown.text == text && shown.colour == colour)
        return;
    shown.text = text;
    shown.colour = colour;
    shown.readerDescription = cellReaderDescription(colour);
    changes.cells.push_back(index);
}

void Page::moveTopTo(std::int32_t pageStart)
{
    lTopOffset = pageStart;
    dropNote();
    // The names follow the page start, so they are made here and not at each
    // re-read: a cell that shows the same byte in the same colour at another
    // offset is a change too.
    for (std::size_t index = 0; index < cells.size(); ++index) {
        std::string name = cellReaderName(cellOffset(lTopOffset, static_cast<std::int16_t>(index)));
        if (cells[index].readerName == name)
            continue;
        cells[index].readerName = std::move(name);
        changes.cells.push_back(static_cast<std::int16_t>(index));
    }
}

void Page::noteChangedElsewhere(int count)
{
    if (count == iChangedElsewhere)
        return;
    iChangedElsewhere = count;
    changes.bStatus = true;
}

std::uint8_t Page::byteShownBy(std::int16_t index)
{
    const auto offset = cellOffset(lTopOffset, index);
    return offset ? file.READ_IO_BYTE(*offset) : 0;
}

bool Page::holdsTypedByte(std::int16_t index, std::uint8_t fileByte) const
{
    const auto offset = cellOffset(lTopOffset, index);
    const auto typed = parseCellByte(cell(index).text);
    return offset && isInsideFile(*offset, file.get_IO_file_size()) && typed == fileByte;
}

bool Page::showFileByte(std::int16_t index)
{
    CellView &shown = cells[static_cast<std::size_t>(index)];
    const std::uint8_t byte = byteShownBy(index);
    // A re-read leaves a half-typed byte as the user left it, waiting for its
    // second digit, as long as nobody else changed it in the file.
    if (bReReading && shown.bTypedInto && holdsTypedByte(index, byte))
        return false;
    const std::string text = byteToHex(byte);
    CellColour colour = shown.colour;
    // Past the 32-bit edge a cell names no offset: 00 in grey, as past the
    // end of the file. Red is what another program changed since the last reading.
    const bool changedElsewhere = cellOffset(lTopOffset, index) && bReReading && text != shown.text;
    if (!cellOffset(lTopOffset, index))
        colour = CellColour::Grey;
    else if (changedElsewhere)
        colour = CellColour::Red;
    // The next digit typed there starts a new byte (also past the 32-bit
    // edge, where the typed text was never written).
    if (bReReading && shown.bTypedInto && index == iSelected && text != shown.text)
        changes.bSelectSelectedCell = true;
    shown.bTypedInto = false;
    showCell(index, text, colour);
    return changedElsewhere;
}

void Page::showHex()
{
    if (!bFileShown) {
        changes.bInfoRed = true;
        return;
    }
    int changedElsewhere = 0;
    for (std::size_t index = 0; index < cells.size(); ++index)
        if (showFileByte(static_cast<std::int16_t>(index)))
            ++changedElsewhere;
    if (changedElsewhere > 0)
        noteChangedElsewhere(changedElsewhere);
    for (std::size_t row = 0; row < rowLabels.size(); ++row) {
        // A row that starts past the 32-bit edge names no offset.
        const auto offset = cellOffset(lTopOffset, static_cast<std::int32_t>(row) * kRowLength);
        const std::string label = offset ? offsetToHex(*offset) : std::string();
        if (rowLabels[row] != label) {
            rowLabels[row] = label;
            changes.bRowLabels = true;
        }
    }
    showStatus();
}

// Black for a byte inside the file, grey at or past its end or the 32-bit edge.
CellColour Page::plainColour(std::int16_t index, std::int64_t fileSize) const
{
    const auto offset = cellOffset(lTopOffset, index);
    return offset && isInsideFile(*offset, fileSize) ? CellColour::Black : CellColour::Grey;
}

void Page::resetCellColors()
{
    // No cell is marked as another program's any more.
    noteChangedElsewhere(0);
    const std::int64_t size = file.get_IO_file_size();
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const auto cell = static_cast<std::int16_t>(index);
        showCell(cell, cells[index].text, plainColour(cell, size));
    }
}

void Page::showStatus()
{
    std::string status = kStatusTemplate;
    const auto offset = cellOffset(lTopOffset, iSelected);
    replaceFirst(status, "[off]", offset ? offsetToHex(*offset) : std::string(kPastTheEdge));
    replaceFirst(status, "[size]", std::to_string(file.get_IO_file_size()));
    // The line is too short for both.
    sStatus = sNote.empty() ? status : sNote;
    changes.bStatus = true;
}

void Page::followReplacedFile()
{
    if (file.followReplacedFile())
        changes.bCaption = true;
}

// ---- Opening ----

PageChanges Page::openFile(std::int32_t pageStart)
{
    moveTopTo(pageStart);
    showHex();
    bFileShown = true;
    resetCellColors();
    showHex();
    return takeChanges();
}

// ---- Row moves and the scroll bar ----

void Page::moveRow(RowMove move)
{
    if (move == RowMove::None)
        return;
    moveTopTo(move == RowMove::Back ? offsetAfterRowBack(lTopOffset) : offsetAfterRowOn(lTopOffset));
    showHex();
    resetCellColors();
    // Whatever the cell held before, typed or not.
    changes.bSelectSelectedCell = true;
}

PageChanges Page::cmdPrev_Click()
{
    moveRow(RowMove::Back);
    return takeChanges();
}

PageChanges Page::cmdNext_Click()
{
    moveRow(RowMove::On);
    return takeChanges();
}

PageChanges Page::VScroll1_Change(int value)
{
    // The program put the bar back to its rest: that is no move of the user's.
    if (bScrollBusy) {
        bScrollBusy = false;
        return takeChanges();
    }
    const ScrollDecision decision = decideScroll(value, lVScroll1Tag);
    lVScroll1Tag = decision.seen;
    if (decision.restValue) {
        bScrollBusy = true;
        changes.scrollValue = decision.restValue;
        return takeChanges();
    }
    // A step up at page 0 has no row to move: the page and a half-typed byte stay.
    moveRow(rowStepAt(decision.rowMove, lTopOffset));
    return takeChanges();
}

PageChanges Page::wheelTurned(int angle)
{
    moveRow(rowStepAt(wheelRows.turned(angle), lTopOffset));
    return takeChanges();
}

PageChanges Page::setupScroll()
{
    lVScroll1Tag = 0;
    changes.scrollValue = 0;
    return takeChanges();
}

// ---- Cells ----

PageChanges Page::txtByte_GotFocus(std::int16_t index)
{
    iSelected = index;
    dropNote();
    showStatus();
    return takeChanges();
}

void Page::txtByte_Edited(std::int16_t index, const std::string &text)
{
    CellView &shown = cells.at(static_cast<std::size_t>(index));
    shown.text = text;
    shown.bTypedInto = true;
}

bool Page::startKey()
{
    if (bKeyBusy)
        return false;
    bKeyBusy = true;
    dropNote();
    keyFocusCell.reset();
    lastKeyWrite.reset();
    return true;
}

PageChanges Page::endKey()
{
    bKeyBusy = false;
    // A written whole byte is shown from the file again, which clears the
    // mark: a marked cell holds text that no re-read may overwrite yet.
    if (keyFocusCell && cells[static_cast<std::size_t>(*keyFocusCell)].bTypedInto)
        changes.bPauseReRead = true;
    keyFocusCell.reset();
    return takeChanges();
}

PageChanges Page::txtByte_KeyDown(std::int16_t index, const CellKey &key, const std::string &textAfterKey)
{
    cells.at(static_cast<std::size_t>(index)).text = textAfterKey;
    if (isNonEditKey(key.keyCode, key.shiftState, key.character))
        moveForKey(index, key.keyCode);
    else
        writeTypedByte(index, key.keyCode);
    keyFocusCell = changes.focusTarget.value_or(index);
    return takeChanges();
}

void Page::moveForKey(std::int16_t index, std::int16_t keyCode)
{
    const MoveDecision move = decideMove(index, keyCode, lTopOffset, lastCellIndex());
    moveRow(move.rowMove);
    changes.bBounceFocus = move.bounce;
    changes.focusTarget = move.target;
}

bool Page::completesByte(std::int16_t index, std::int16_t keyCode) const
{
    const CellView &shown = cells[static_cast<std::size_t>(index)];
    const std::size_t typed = characterCount(shown.text);
    // Space ends a half-typed byte as a second digit would.
    return typed >= 2 || (keyCode == vk::Space && shown.bTypedInto && typed == 1);
}

void Page::writeTypedByte(std::int16_t index, std::int16_t keyCode)
{
    const bool complete = completesByte(index, keyCode);
    // A key that only rewrites the cell's byte writes nothing the user did not
    // type: the file may hold a newer byte than the cell shows, or none at all.
    const bool written = cells[static_cast<std::size_t>(index)].bTypedInto && writeCellByte(index);
    if (!complete) {
        // The key's release may have come before this write extended the file.
        showStatus();
        return;
    }
    if (index < lastCellIndex()) {
        if (written)
            showFileByte(index);
        changes.focusTarget = static_cast<std::int16_t>(index + 1);
        return;
    }
    for (std::size_t row = 0; row < rowLabels.size(); ++row)
        moveRow(RowMove::On);
    changes.focusTarget = 0;
    changes.bPumpAfterFocus = true;
}

bool Page::writeCellByte(std::int16_t index)
{
    // A file saved by rename meanwhile takes the byte, not the deleted one.
    followReplacedFile();
    const CellView &shown = cells[static_cast<std::size_t>(index)];
    const auto offset = cellOffset(lTopOffset, index);
    const auto value = parseCellByte(shown.text);
    // A byte that did not reach the file must not look written.
    const bool written = offset && value && file.WRITE_IO_BYTE(*offset, *value);
    if (written) {
        showCell(index, shown.text, CellColour::Blue);
        lastKeyWrite = *offset;
    } else
        showFileByte(index);
    return written;
}

ElsewhereWrite Page::writeFromElsewhere(std::int32_t offset, const std::uint8_t *bytes, std::size_t count)
{
    followReplacedFile();
    const bool written = file.WRITE_IO_BYTES(offset, bytes, count);
    if (written && bFileShown) {
        for (std::size_t n = 0; n < count; ++n) {
            const std::int64_t index = std::int64_t{offset} + static_cast<std::int64_t>(n) - lTopOffset;
            if (index < 0 || index >= static_cast<std::int64_t>(cells.size()))
                continue;
            const auto cell = static_cast<std::int16_t>(index);
            if (!cells[static_cast<std::size_t>(cell)].bTypedInto)
                showCell(cell, byteToHex(byteShownBy(cell)), CellColour::Blue);
        }
        // The write may have made the file longer.
        showStatus();
    }
    return {written, takeChanges()};
}

std::string Page::pageAsHex()
{
    const std::int64_t size = file.get_IO_file_size();
    std::vector<hexclip::ShownRow> rows;
    for (std::size_t row = 0; row < rowLabels.size(); ++row) {
        hexclip::ShownRow shown{rowLabels[row], {}};
        for (std::size_t column = 0; column < static_cast<std::size_t>(kRowLength); ++column) {
            const std::size_t index = row * static_cast<std::size_t>(kRowLength) + column;
            const auto cellIndex = static_cast<std::int16_t>(index);
            const auto offset = cellOffset(lTopOffset, cellIndex);
            if (index >= cells.size() || !offset || !isInsideFile(*offset, size))
                continue;
            // A half-typed digit is the byte it wrote; an emptied cell still stands for the file's byte.
            const std::string &text = cells[index].text;
            shown.bytes.push_back(text.empty() ? byteShownBy(cellIndex) : parseCellByte(text).value_or(0));
        }
        rows.push_back(std::move(shown));
    }
    return hexclip::pageText(rows);
}

PageChanges Page::pasteHex(const std::string &text, bool bReadOnly)
{
    followReplacedFile();
    const hexclip::Hold hold =
        !bFileShown ? hexclip::Hold::None : (bReadOnly ? hexclip::Hold::ReadOnly : hexclip::Hold::ReadWrite);
    const hexclip::Paste paste = hexclip::planPaste(text, cellOffset(lTopOffset, iSelected), hold);
    hexclip::Refusal refusal = paste.refusal;
    if (refusal == hexclip::Refusal::None
        && !file.WRITE_IO_BYTES(paste.offset, paste.bytes.data(), paste.bytes.size()))
        refusal = hexclip::Refusal::NotWritten;
    if (refusal == hexclip::Refusal::None)
        showPasted(paste.offset, paste.bytes);
    sNote = hexclip::refusalText(refusal);
    showStatus();
    return takeChanges();
}

PageChanges Page::showNote(const std::string &text)
{
    sNote = text;
    showStatus();
    return takeChanges();
}

// The written bytes as written, blue: a half-typed byte among them is over,
// and the selected cell is ready for a new byte.
void Page::showPasted(std::int32_t offset, const std::vector<std::uint8_t> &bytes)
{
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const std::int64_t index = std::int64_t{offset} + static_cast<std::int64_t>(n) - lTopOffset;
        if (index < 0 || index >= static_cast<std::int64_t>(cells.size()))
            continue;
        const auto cell = static_cast<std::int16_t>(index);
        cells[static_cast<std::size_t>(cell)].bTypedInto = false;
        showCell(cell, byteToHex(bytes[n]), CellColour::Blue);
        if (cell == iSelected)
            changes.bSelectSelectedCell = true;
    }
}

void Page::dropNote()
{
    if (sNote.empty())
        return;
    sNote.clear();
    showStatus();
}

PageChanges Page::txtByte_KeyUp(std::int16_t)
{
    showStatus();
    return takeChanges();
}

// ---- Live re-read and go to ----

PageChanges Page::timerReReadFile_Timer()
{
    if (bKeyBusy)
        return takeChanges();
    followReplacedFile();
    bReReading = true;
    showHex();
    bReReading = false;
    return takeChanges();
}

std::vector<std::int16_t> Page::redCellsAmong(const std::vector<std::int16_t> &indices) const
{
    std::vector<std::int16_t> red;
    std::copy_if(indices.begin(), indices.end(), std::back_inserter(red),
                 [this](std::int16_t index) { return cell(index).colour == CellColour::Red; });
    return red;
}

PageChanges Page::fadeRed(const std::vector<std::int16_t> &indices)
{
    const std::int64_t size = file.get_IO_file_size();
    for (const std::int16_t index : indices) {
        const CellView &shown = cell(index);
        if (shown.colour == CellColour::Red)
            showCell(index, shown.text, plainColour(index, size));
    }
    return takeChanges();
}

PageChanges Page::goToAnswer(const std::string &answer)
{
    if (const auto start = pageStartFromAnswer(answer))
        moveTopTo(*start);
    showHex();
    resetCellColors();
    changes.bSelectSelectedCell = true;
    return takeChanges();
}

}
