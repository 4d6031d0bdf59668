#pragma once
// What the inspector shows for the selected offset, kept true to the file as
// the page is: read again whenever the page is, a value that another program
// changed since the last reading in red, a value the user wrote in blue.
// Plain rules; the window shows what they hold.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "bytefile/bytesource.h"
#include "inspector/valuerules.h"

namespace korvan::inspector {

enum class ValueColour { Black, Red, Blue };

struct RowView {
    std::string text = kNoValue;
    ValueColour colour = ValueColour::Black;
    std::string sNote; // why an entry was refused or not written; empty otherwise
};

// What became of a typed entry.
enum class Outcome { Written, Refused, NotWritten };

// Writes 1 to 4 bytes at an offset in one access; whether the file took them.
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
    // The user typed `text` into the row and pressed Enter.
    Outcome enter(Row row, const std::string &text);

    std::optional<std::int32_t> offset() const { return selected; }
    const RowView &row(Row row) const { return rows[static_cast<std::size_t>(row)]; }

private:
    struct Reading {
        Bytes bytes{};
        std::size_t available = 0;
    };
    Reading readFile() const;
    void show(const Reading &reading);

    ByteSource &file;
    ValueWriter writer;
    std::optional<std::int32_t> selected;
    Reading last;
    std::array<RowView, kRowCount> rows;
};

}
