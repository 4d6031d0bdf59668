#pragma once
// What the inspector shows for the selected offset, kept true to the file as
// the page is: read again whenever the page is, a value that another program
// changed since the last reading in red, a value the user wrote in blue.
// The row the user is in is theirs: no reading changes what it shows until
// they leave it, and only what they typed there is ever written.
// Plain rules; the window shows what they hold.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bytefile/bytesource.h"
#include "inspector/valuerules.h"

namespace korvan::inspector {

enum class ValueColour { Black, Red, Blue };

struct RowView {
    std::string text = kNoValue;
    ValueColour colour = ValueColour::Black;
    std::string sNote; // why an entry was refused or not written; empty otherwise

    bool operator==(const RowView &other) const;
    bool operator!=(const RowView &other) const { return !(*this == other); }
};

// What became of a typed entry.
// Unedited: the user typed nothing in the row since it last showed the file,
// so nothing is written (what it shows may be older than the file).
enum class Outcome { Written, Refused, NotWritten, Unedited };

// Writes 1 to 8 bytes at an offset in one access; whether the file took them.
using ValueWriter = std::function<bool(std::int32_t offset, const std::uint8_t *bytes, std::size_t count)>;

// "Inspector at 0005"; "Inspector" while no offset is selected.
std::string titleFor(std::optional<std::int32_t> offset);

class Inspection {
public:
    Inspection(ByteSource &file, ValueWriter writer);

    // The selected cell names this offset (none past the 32-bit edge). A new
    // offset is read with every row plain; the same one changes nothing.
    void select(std::optional<std::int32_t> offset);
    // The file was read again: a row whose value changed since the last
    // reading turns red, unless the change is one this program made.
    void readAgain();
    // This program wrote the bytes from `offset` (a typed byte on the page):
    // what the file holds there now is no other program's change.
    void noteOwnBytes(std::int32_t offset, std::size_t count);
    // The user is in the row (it has the focus); a reading leaves what it
    // shows as it is until they leave it.
    void userEnters(Row row);
    // The user's text in the row, as they change it; the row shows it.
    void userEdits(Row row, const std::string &text);
    // Escape in the row: the user stays, with the file's value shown again.
    void userCancels(Row row);
    // The user left the row: it shows the file's value, red if another
    // program changed it meanwhile.
    void userLeaves(Row row);
    // The user pressed Enter in the row: what they typed there is written.
    Outcome enter(Row row);

    std::optional<std::int32_t> offset() const { return selected; }
    // What the row shows: for the row the user is in, what it showed when
    // they came in, or what they typed.
    const RowView &row(Row row) const;
    // The rows whose view changed (or must be shown again) since the last
    // call, in the window's order; the row the user is in only after an act
    // of theirs.
    std::vector<Row> takeChanges();

private:
    struct Reading {
        Bytes bytes{};
        std::size_t available = 0;
    };
    // The row the user is in, as it shows while they are there.
    struct Held {
        Row row;
        RowView shown;
        bool bEdited = false;
    };
    Reading readFile() const;
    void show(const Reading &reading);
    void setRow(Row row, const RowView &view);
    bool isHeld(Row row) const { return held && held->row == row; }
    // The held row shows the file's value again after an act of the user's.
    void showFileInHeldRow();
    Outcome write(Row row, const std::string &text);

    ByteSource &file;
    ValueWriter writer;
    std::optional<std::int32_t> selected;
    Reading last;
    std::array<RowView, kRowCount> rows; // what the file holds, row by row
    std::optional<Held> held;
    std::array<bool, kRowCount> changed{};
};

}
