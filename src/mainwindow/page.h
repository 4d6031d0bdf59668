#pragma once
// The page the main window shows: where it starts, which cell is selected,
// what each cell shows, and the rules that keep it true to the file while the
// user types and another program writes. It needs no toolkit: the window hands
// it keys, focus arrivals, clicks and timer ticks, and shows what each
// operation reports as changed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bytefile/bytesource.h"
#include "hexclip/hexclip.h"
#include "mainwindow/keyrules.h"
#include "mainwindow/wheelrows.h"

namespace korvan {

// The status line as designed, and the template that every status fills.
constexpr char kStatusTemplate[] = "selected: [off]    file size: [size] bytes";

enum class CellColour {
    Design, // light grey: no page shown yet
    Black,  // a byte inside the file
    Grey,   // an offset at or past the end of the file
    Red,    // changed by another program since the page was last read
    Blue,   // written by the user
};

// What a screen reader is told of a cell: its offset as the row labels write
// it ("offset 0010"), and what its colour means (empty for a plain byte).
std::string cellReaderName(std::optional<std::int32_t> offset);
std::string cellReaderDescription(CellColour colour);

struct CellView {
    std::string text = "00";
    CellColour colour = CellColour::Design;
    // Kept with the text and colour, so a change of either is reported with them.
    std::string readerName;
    std::string readerDescription;
    // The user typed into the cell since it last showed the file's byte: only
    // then does a key that rewrites the cell write it.
    bool bTypedInto = false;
};

// A key as a cell receives it.
struct CellKey {
    std::int16_t keyCode = 0;
    std::int16_t shiftState = 0;
    char32_t character = 0;
};

// What an operation changed that the screen must show, in this order: texts
// and colours, row labels, status, caption, the re-read's pause, the scroll
// bar; then the focus; then a pump.
struct PageChanges {
    std::vector<std::int16_t> cells; // ascending, each once
    bool bRowLabels = false;
    bool bStatus = false;
    bool bCaption = false;  // the held file is a new one under the same name
    bool bInfoRed = false;  // a render before any file was shown: the hint turns red
    std::optional<int> scrollValue; // the scroll bar is put back to its rest
    bool bPauseReRead = false;      // the focused cell holds text the user changed: no re-read for a while
    bool bBounceFocus = false;      // through the focus holder, so the target gets a real arrival
    // The selected cell's byte is selected whole, as a focus arrival leaves
    // it, so that the next digit starts a new byte: after a page move, and
    // after a re-read put the file's byte over the text the user typed there.
    bool bSelectSelectedCell = false;
    std::optional<std::int16_t> focusTarget;
    bool bPumpAfterFocus = false;

    bool operator==(const PageChanges &other) const;
};

// A value the user wrote from elsewhere (the inspector): whether the file
// took it, and what the page shows of it.
struct ElsewhereWrite {
    bool bWritten = false;
    PageChanges changes;
};

class Page {
public:
    Page(ByteSource &file, std::int16_t cellCount, std::int16_t rowCount);

    std::int32_t topOffset() const { return lTopOffset; }
    std::int16_t selectedCell() const { return iSelected; }
    std::int16_t lastCellIndex() const { return static_cast<std::int16_t>(cells.size() - 1); }
    const CellView &cell(std::int16_t index) const { return cells.at(static_cast<std::size_t>(index)); }
    const std::string &rowLabel(std::int16_t row) const { return rowLabels.at(static_cast<std::size_t>(row)); }
    std::size_t rowCount() const { return rowLabels.size(); }
    const std::string &statusText() const { return sStatus; }
    // The status line for a screen reader, and how many bytes another program
    // changed at the last re-read that changed any, until the colours are
    // reset; it changes with the status (PageChanges::bStatus).
    std::string readerSummary() const;
    bool isKeyBusy() const { return bKeyBusy; }
    // Where the last key handled wrote its byte; none when it wrote nothing.
    std::optional<std::int32_t> byteWrittenByLastKey() const { return lastKeyWrite; }

    // A file was opened (or none could be): the page shows it from `pageStart`.
    PageChanges openFile(std::int32_t pageStart);

    PageChanges cmdPrev_Click();
    PageChanges cmdNext_Click();
    // The scroll bar's value changed, by the user or by the program.
    PageChanges VScroll1_Change(int value);
    // The mouse wheel over the page turned by this vertical angle (WheelRows).
    PageChanges wheelTurned(int angle);

    // Ctrl+Shift+C: the page as hex text, a line a row, the bytes as the
    // cells show them, none past the end of the file.
    std::string pageAsHex();
    // Ctrl+Shift+V: the text's bytes written at the selected offset in one
    // write and shown blue; or nothing written, and the status line says why.
    // bReadOnly: the file is held read-only.
    PageChanges pasteHex(const std::string &text, bool bReadOnly);
    // A tool's word for the status line (the search's progress and outcome):
    // it stands there as a paste's refusal does, through re-reads.
    PageChanges showNote(const std::string &text);
    // After an open: the bar goes through its top end to its rest.
    PageChanges setupScroll();

    PageChanges txtByte_GotFocus(std::int16_t index);
    // The user changed the cell's text (typing, pasting, deleting, an undo).
    void txtByte_Edited(std::int16_t index, const std::string &text);
    // A key down in a cell is handled in three steps: false from startKey
    // while another key's handling is under way (the cell then takes the key
    // as a text box does); txtByte_KeyDown with the cell's text once the key's
    // character is in it; endKey once its changes are shown and the text box
    // has acted on a key that it applies after the handler (Delete). endKey
    // pauses the re-read when the cell that has the focus after the key holds
    // text the user changed: a re-read would put the file's byte over it.
    bool startKey();
    PageChanges txtByte_KeyDown(std::int16_t index, const CellKey &key, const std::string &textAfterKey);
    PageChanges endKey();
    PageChanges txtByte_KeyUp(std::int16_t index);

    PageChanges timerReReadFile_Timer();
    // Which of these cells are red, in their order.
    std::vector<std::int16_t> redCellsAmong(const std::vector<std::int16_t> &indices) const;
    // Each of these cells that is still red goes back to the colour a colour
    // reset gives it; its text, and every other cell, stay as they are.
    PageChanges fadeRed(const std::vector<std::int16_t> &indices);
    // Bytes the user entered outside the page, written as one access to the
    // file (after following a file saved by rename). The cells of the written
    // bytes show them at once, blue as a typed byte; a cell the user is
    // typing into keeps its text, and a byte the file did not take changes
    // nothing.
    ElsewhereWrite writeFromElsewhere(std::int32_t offset, const std::uint8_t *bytes, std::size_t count);
    // The go-to box's answer; nothing valid keeps the page start.
    PageChanges goToAnswer(const std::string &answer);

private:
    void showHex();
    void resetCellColors();
    CellColour plainColour(std::int16_t index, std::int64_t fileSize) const;
    void showStatus();
    void showCell(std::int16_t index, const std::string &text, CellColour colour);
    void showPasted(std::int32_t offset, const std::vector<std::uint8_t> &bytes);
    // The note, if any, goes and the status line is filled again.
    void dropNote();
    void noteChangedElsewhere(int count);
    // Whether a re-read found the byte changed since the cell last showed it.
    bool showFileByte(std::int16_t index);
    // The file holds the byte that the user's text in the cell stands for.
    bool holdsTypedByte(std::int16_t index, std::uint8_t fileByte) const;
    std::uint8_t byteShownBy(std::int16_t index);
    void followReplacedFile();

    // Every top move goes through here: it names the cells by their offsets.
    void moveTopTo(std::int32_t pageStart);
    void moveRow(RowMove move);
    void moveForKey(std::int16_t index, std::int16_t keyCode);
    bool completesByte(std::int16_t index, std::int16_t keyCode) const;
    void writeTypedByte(std::int16_t index, std::int16_t keyCode);
    bool writeCellByte(std::int16_t index);
    PageChanges takeChanges();

    ByteSource &file;
    std::vector<CellView> cells;
    std::vector<std::string> rowLabels;
    std::string sStatus = kStatusTemplate;
    // Why the last paste wrote nothing, or a tool's word; it stands in the
    // status line until the next key, focus arrival or page move.
    std::string sNote;
    int iChangedElsewhere = 0;
    PageChanges changes;

    std::int32_t lTopOffset = 0;
    std::int16_t iSelected = 0;
    // The cell that has the focus once the key being handled is done.
    std::optional<std::int16_t> keyFocusCell;
    std::optional<std::int32_t> lastKeyWrite;
    // The last value the scroll bar's change handler saw.
    int lVScroll1Tag;
    WheelRows wheelRows;
    bool bFileShown = false;
    bool bKeyBusy = false;
    bool bReReading = false;
    bool bScrollBusy = false;
};

}
