#pragma once
// What a whole session of a user and another program must leave in the file,
// on the page and in the selection, action by action. Plain C++: it knows
// the rules as the user meets them, not the program's code, so that a fault
// anywhere between windows, keys, timers and callers shows as a difference.
// No action here depends on time: a pause changes nothing the model knows.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sessions {

enum class Kind {
    Digit,       // "digit 4": a hexadecimal digit; a capital one is typed with Shift
    Character,   // "char g": a character that is no hexadecimal digit (UTF-8)
    Key,         // "key Return": a key by its X name
    Modifier,    // "modifier ctrl": Shift, Ctrl or Alt pressed and let go alone
    Click,       // "click 17": a click into a cell of the page
    Wheel,       // "wheel down": one wheel step over the scroll bar; "wheel down page": over the page
    GoTo,        // "goto 1a0" or "goto 1a0 then 4b": Ctrl+G, the answer, Enter, keys right after
    GoToCancel,  // "goto-cancel 1a0": Ctrl+G, the answer, Escape
    GoToBusy,    // "goto-busy 1a0 40 answer|cancel": a bus GoTo(0x40) while the box is open
    Inspector,   // "inspector": Ctrl+I
    Row,         // "row 4": a click into the inspector's row, its text selected (Ctrl+A)
    Entry,       // "entry 1000": text typed into the inspector's row
    Write,       // "write 12 aabb": another program's write(2) at offset 0x12
    MapStore,    // "map 12 aabb": another program's store through a shared map
    Pause,       // "pause 2500": the user does nothing for so many milliseconds
    BusGoTo,     // "bus-goto 0x40": a GoTo call on the session bus, as gdbus writes its argument
    Stop,        // "stop": SIGSTOP to the program; what follows waits in its queue
    Continue,    // "cont": SIGCONT
    About,       // "about": F1, then the About window closed by its window manager
    Activate,    // "activate": an Activate call on the session bus
    Rename,      // "rename 12 aabb": another program saves the file by rename, with these bytes changed
    Resize,      // "resize 1c0": another program truncates the file to 0x1c0 bytes, or makes it that long with zeros
    CapsLock,    // "capslock": Caps Lock pressed, turning it on or off
    Clip,        // "clip 4b": another program puts the text on the clipboard
    Copy,        // "copy": Ctrl+C in the cell
    Cut,         // "cut": Ctrl+X in the cell
    Paste,       // "paste": Ctrl+V in the cell
    Label,       // "label 2": a click on the row label of row 2
    Bar,         // "bar up", "bar down", "bar trough": a click on the scroll bar's arrow, or its trough below the thumb
    Burst,       // "burst 12=aabb 40=cc": another program's writes, one right after the other
    SecondStart, // "start 1a0": a second start with --offset 1a0 on the held file, handed to the running program
    Home,        // "home": Home in the cell
    End,         // "end": End in the cell
    Away,        // "away": a switch to another program's window, and back with a click on the main window's caption
};

struct Action {
    explicit Action(Kind kind = Kind::Pause) : kind(kind) {}

    Kind kind;
    std::string text;            // the digit, character, key, answer, entry or bus argument
    std::int64_t number = 0;     // the cell, row, offset, pause or bus offset
    std::string then;            // digits typed right after the go-to box's Enter
    bool cancel = false;         // goto-busy: the user cancels the box
    std::vector<std::uint8_t> bytes;
    // burst: the writes in turn, each at its offset.
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> writes;
};

std::string toLine(const Action &action);
// Empty for a line that names no action (a blank line or a comment is no action either).
std::optional<Action> fromLine(const std::string &line);

// The go-to box is open only within one action: it has no focus of its own here.
// A click on the scroll bar gives it the keys until a click into a cell.
enum class Focus { Page, Inspector, Bar };

// Details that are the program's own choice rather than the user's rules,
// in one place so that the model follows the program when they change.
struct Choices {
    // Backspace, or Enter, on a cell whose text the user emptied writes 00.
    bool emptyCellWritesZero = true;
    // The go-to box closed without an answer takes the page to 0, as an empty answer.
    bool cancelGoesToZero = true;
    // Tab in the last cell goes to cell 0 of the same page.
    bool tabWrapsOnPage = true;
    // Up or Page Up in the first row of the file's first page shows the page
    // again where it is: a half-typed byte there becomes a whole one.
    bool rowMoveAtTopShowsPageAgain = true;
};

class SessionModel {
public:
    static constexpr int kCells = 64;
    static constexpr int kRowLength = 16;
    static constexpr std::int64_t kLastOffset = 0x7FFFFFFF;
    // A pause this long after the last key lets the re-read come: 2 s of
    // pause after a key, then a re-read within the next second.
    static constexpr std::int64_t kReReadAfterKeyMs = 3500;

    explicit SessionModel(std::vector<std::uint8_t> bytes, Choices choices = {});

    const std::vector<std::uint8_t> &file() const { return bytes; }
    std::int64_t pageStart() const { return top; }
    std::int64_t selectedOffset() const { return top + selected; }
    int selectedCell() const { return selected; }
    Focus focus() const { return focused; }
    bool inspectorShown() const { return inspectorOpen; }
    std::optional<int> inspectorRow() const { return row; }
    bool rowTextSelected() const { return rowSelected; }
    bool isStopped() const { return stopped; }
    bool capsLockOn() const { return capsLock; }
    const std::optional<std::string> &clipboard() const { return clipText; }

    // Whether the action means something now: the window it needs is there
    // and nothing in it depends on when the program reads the file again.
    bool applicable(const Action &action) const;
    void apply(const Action &action);

    // The inspector's rows, as it lists them, and which take an entry.
    static constexpr int kRowCount = 14;
    static bool isEditableRow(int row);
    static int rowWidth(int row);
    // The bytes the entry stands for in the row, or nothing when it is refused.
    static std::optional<std::vector<std::uint8_t>> entryBytes(int row, const std::string &entry);
    // The page start an answer of the go-to box stands for, or nothing when refused.
    static std::optional<std::int64_t> answerPageStart(const std::string &answer);
    // A GoTo call's argument as gdbus reads it, or nothing when refused.
    static std::optional<std::int64_t> busOffset(const std::string &argument);
    // A second start's --offset as the command line reads it, or nothing when refused.
    static std::optional<std::int64_t> startOffset(const std::string &argument);

private:
    struct Cell {
        std::string text;     // what the user typed; the file's byte when not typed
        bool typed = false;
        bool unwritten = false; // pasted: shown, but not in the file until an edit key
    };

    void typeDigit(char digit);
    void pressKey(const std::string &key);
    void pressInInspector(const std::string &key);
    void rewriteKey(bool space);
    void backspace();
    void deleteKey();
    void moveBy(const std::string &key);
    void tab();
    void clickCell(int cell);
    void wheel(bool down);
    void barRowMove(bool down);
    void goTo(const Action &action);
    void goToPage(std::int64_t start);
    void enterRow();
    void typeEntry(const std::string &entry);
    void caretToEnd(bool end);
    void copyText(bool cut);
    void pasteText();
    void clickBar(const std::string &part);
    void comeBack();

    // The selected cell's text as the user sees it: what was typed, or the file's byte.
    std::string shownText() const;
    // Whether the selected cell shows the file's byte as it is now: no other
    // program changed it since the page last moved, so no re-read is due there.
    bool shownByteIsCurrent() const;
    bool applicableInCell(const Action &action) const;
    bool applicableOnBar(const Action &action) const;
    bool applicableAfterPaste(const Action &action) const;
    bool pasteUnwritten() const { return cells[selected].unwritten; }
    void reReadOverPaste();
    void noteOtherWrite(std::int64_t offset, std::size_t count);

    void writeByte(std::int64_t offset, std::uint8_t value);
    void writeBytes(std::int64_t offset, const std::vector<std::uint8_t> &values);
    void writeCell();
    void completeAndMoveOn();
    void arriveAt(int cell);
    void movePage(std::int64_t newTop);
    void forgetTyping();
    void selectionMoved();
    bool coversTypedCell(std::int64_t offset, std::size_t count) const;
    bool insideFile(std::int64_t offset, std::size_t count) const;

    Choices choices;
    std::vector<std::uint8_t> bytes;
    std::int64_t top = 0;
    int selected = 0;
    Cell cells[kCells];
    bool cellSelected = true; // the focused cell's whole text is selected
    std::size_t caret = 0;    // where the next digit goes when nothing is selected
    // A re-read replaced a pasted text: where the caret is then, the model does not know.
    bool caretUnknown = false;
    // The pasted text replaced a byte the user had typed and written.
    bool pasteOverTyped = false;
    bool capsLock = false;
    // The scroll bar's value: it rests at 2 once a file is open.
    int barValue = 2;
    std::optional<std::string> clipText;
    // Offsets another program changed since the page last moved: a cell
    // there may still show the byte from before until the next re-read.
    std::set<std::int64_t> otherWritten;
    Focus focused = Focus::Page;
    bool inspectorOpen = false;
    std::optional<int> row;
    bool rowSelected = false;
    bool rowEdited = false;
    std::string rowText;
    bool stopped = false;
};

}
