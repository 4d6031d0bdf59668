#pragma once
// The page as hexadecimal text for the clipboard, and a text from the
// clipboard read as the bytes to write: plain rules, no toolkit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::hexclip {

// More than this in one paste is refused.
constexpr std::size_t kMostPastedBytes = 65536;

// A row as the page shows it: its label and the bytes of its cells that lie
// inside the file.
struct ShownRow {
    std::string label;
    std::vector<std::uint8_t> bytes;
};

// One line a row, "0010  41 42 43": the label, two blanks, the bytes. A row
// with no byte inside the file gives no line.
std::string pageText(const std::vector<ShownRow> &rows);

enum class Refusal {
    None,
    NoFile,      // no file is held
    ReadOnly,    // the file is held read-only
    NotHex,      // the text is not hexadecimal bytes
    Empty,       // the text holds no byte at all
    TooMany,     // more than kMostPastedBytes
    PastLast,    // the bytes would reach 7FFFFFFF, where no byte is written, or past it
    NotWritten,  // the file refused the write
};

// Why a paste wrote nothing, for the status line.
std::string refusalText(Refusal refusal);

// The bytes of a text: blanks, line breaks and commas part them and are
// left out, and so is a 0x before a run of digits; each run holds two digits
// a byte. A line in pageText's form ("0010  41 42") gives its bytes, not its
// label. Empty with the reason when the text is anything else.
struct Parsed {
    std::vector<std::uint8_t> bytes;
    Refusal refusal = Refusal::None;
};
Parsed parseHexBytes(std::string_view text);

// A paste at the selected offset (none past the 32-bit edge): what to write,
// or why nothing is written.
enum class Hold { None, ReadWrite, ReadOnly };
struct Paste {
    std::int32_t offset = 0;
    std::vector<std::uint8_t> bytes;
    Refusal refusal = Refusal::None;
};
Paste planPaste(std::string_view text, std::optional<std::int32_t> selectedOffset, Hold hold);

}
