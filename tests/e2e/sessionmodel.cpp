#include "sessionmodel.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace sessions {

namespace {

struct KindName {
    Kind kind;
    const char *name;
};

constexpr KindName kKindNames[] = {
    {Kind::Digit, "digit"},         {Kind::Character, "char"},    {Kind::Key, "key"},
    {Kind::Modifier, "modifier"},   {Kind::Click, "click"},       {Kind::Wheel, "wheel"},
    {Kind::GoTo, "goto"},           {Kind::GoToCancel, "goto-cancel"}, {Kind::GoToBusy, "goto-busy"},
    {Kind::Inspector, "inspector"}, {Kind::Row, "row"},           {Kind::Entry, "entry"},
    {Kind::Write, "write"},         {Kind::MapStore, "map"},      {Kind::Pause, "pause"},
    {Kind::BusGoTo, "bus-goto"},    {Kind::Stop, "stop"},         {Kind::Continue, "cont"},
    {Kind::About, "about"},         {Kind::Activate, "activate"}, {Kind::Rename, "rename"},
    {Kind::Resize, "resize"},       {Kind::CapsLock, "capslock"}, {Kind::Clip, "clip"},
    {Kind::Copy, "copy"},           {Kind::Cut, "cut"},           {Kind::Paste, "paste"},
    {Kind::Label, "label"},         {Kind::Bar, "bar"},           {Kind::Burst, "burst"},
    {Kind::SecondStart, "start"},   {Kind::Away, "away"},         {Kind::Home, "home"},
    {Kind::End, "end"},
};

// Keys that write what the user typed into the cell and move on once it is
// a whole byte; they put no character into the cell.
const char *const kRewriteKeys[] = {"Return", "Escape", "F2", "Insert"};
const char *const kMoveKeys[] = {"Left", "Right", "Up", "Down", "Prior", "Next"};
const char *const kBarParts[] = {"up", "down", "trough"};
// Keys that step a scroll bar that has the focus, as its arrows do.
const char *const kBarKeys[] = {"Up", "Down", "Prior", "Next"};
// Keys of a cell that act the same wherever its caret is.
const char *const kCaretFreeKeys[] = {"Return", "Escape", "F2", "Insert", "space"};
// With Caps Lock on, the X server gives this key no text (ß has no capital
// there): a key that produces no character, an edit key as Enter is.
constexpr char kNoCapital[] = "\xc3\x9f";
constexpr int kRowLabels = 4;

template <typename List>
bool isOneOf(const std::string &name, const List &list)
{
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string hexText(std::int64_t value)
{
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

std::string bytesText(const std::vector<std::uint8_t> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::optional<std::int64_t> parseHex(const std::string &text)
{
    if (text.empty() || text.size() > 15)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = hexValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

std::optional<std::vector<std::uint8_t>> parseBytes(const std::string &text)
{
    if (text.empty() || text.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < text.size(); at += 2) {
        const auto value = parseHex(text.substr(at, 2));
        if (!value)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*value));
    }
    return bytes;
}

std::optional<std::int64_t> parseDecimal(const std::string &text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

bool isHexText(const std::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return hexValue(c) >= 0; });
}

// "12=aabb": a write of a burst.
std::optional<std::pair<std::int64_t, std::vector<std::uint8_t>>> parseWrite(const std::string &word)
{
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    const auto offset = parseHex(word.substr(0, equals));
    const auto bytes = parseBytes(word.substr(equals + 1));
    if (!offset || !bytes)
        return std::nullopt;
    return std::make_pair(*offset, *bytes);
}

std::vector<std::string> words(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> all;
    for (std::string word; in >> word;)
        all.push_back(word);
    return all;
}

// The inspector's rows from the third on: 8, 16 and 32 bits, unsigned then
// signed, each width little- then big-endian; the float rows last.
struct RowShape {
    int width;
    bool isSigned;
    bool bigEndian;
    bool isFloat = false;
};

std::optional<RowShape> shapeOf(int row)
{
    switch (row) {
    case 2: return RowShape{1, false, false};
    case 3: return RowShape{1, true, false};
    case 4: return RowShape{2, false, false};
    case 5: return RowShape{2, false, true};
    case 6: return RowShape{2, true, false};
    case 7: return RowShape{2, true, true};
    case 8: return RowShape{4, false, false};
    case 9: return RowShape{4, false, true};
    case 10: return RowShape{4, true, false};
    case 11: return RowShape{4, true, true};
    case 12: return RowShape{4, true, false, true};
    case 13: return RowShape{4, true, true, true};
    default: return std::nullopt;
    }
}

}

std::string toLine(const Action &action)
{
    std::string name;
    for (const KindName &entry : kKindNames)
        if (entry.kind == action.kind)
            name = entry.name;
    switch (action.kind) {
    case Kind::Digit:
    case Kind::Character:
    case Kind::Key:
    case Kind::Modifier:
    case Kind::Entry:
    case Kind::BusGoTo:
    case Kind::Clip:
    case Kind::Bar:
    case Kind::SecondStart:
        return name + ' ' + action.text;
    case Kind::Click:
    case Kind::Row:
    case Kind::Pause:
    case Kind::Label:
        return name + ' ' + std::to_string(action.number);
    case Kind::Burst:
        for (const auto &write : action.writes)
            name += ' ' + hexText(write.first) + '=' + bytesText(write.second);
        return name;
    case Kind::Wheel:
        return name + (action.number > 0 ? " down" : " up") + (action.text.empty() ? std::string() : ' ' + action.text);
    case Kind::Resize:
        return name + ' ' + hexText(action.number);
    case Kind::GoTo:
        return name + ' ' + action.text + (action.then.empty() ? std::string() : " then " + action.then);
    case Kind::GoToCancel:
        return name + ' ' + action.text;
    case Kind::GoToBusy:
        return name + ' ' + action.text + ' ' + hexText(action.number) + (action.cancel ? " cancel" : " answer");
    case Kind::Write:
    case Kind::MapStore:
    case Kind::Rename:
        return name + ' ' + hexText(action.number) + ' ' + bytesText(action.bytes);
    case Kind::Inspector:
    case Kind::Stop:
    case Kind::Continue:
    case Kind::About:
    case Kind::Activate:
    case Kind::CapsLock:
    case Kind::Copy:
    case Kind::Cut:
    case Kind::Paste:
    case Kind::Away:
    case Kind::Home:
    case Kind::End:
        break;
    }
    return name;
}

std::optional<Action> fromLine(const std::string &line)
{
    const std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == '#')
        return std::nullopt;
    Action action;
    bool known = false;
    for (const KindName &entry : kKindNames)
        if (w[0] == entry.name) {
            action.kind = entry.kind;
            known = true;
        }
    if (!known)
        return std::nullopt;
    const std::size_t count = w.size();
    switch (action.kind) {
    case Kind::Digit:
        if (count != 2 || w[1].size() != 1 || hexValue(w[1][0]) < 0)
            return std::nullopt;
        action.text = w[1];
        return action;
    case Kind::Character:
    case Kind::Key:
    case Kind::Modifier:
    case Kind::Entry:
    case Kind::BusGoTo:
    case Kind::Clip:
    case Kind::SecondStart:
        if (count != 2)
            return std::nullopt;
        action.text = w[1];
        return action;
    case Kind::Bar:
        if (count != 2 || !isOneOf(w[1], kBarParts))
            return std::nullopt;
        action.text = w[1];
        return action;
    case Kind::Burst:
        if (count < 2)
            return std::nullopt;
        for (std::size_t n = 1; n < count; ++n) {
            const auto write = parseWrite(w[n]);
            if (!write)
                return std::nullopt;
            action.writes.push_back(*write);
        }
        return action;
    case Kind::Click:
    case Kind::Row:
    case Kind::Pause:
    case Kind::Label: {
        const auto number = count == 2 ? parseDecimal(w[1]) : std::nullopt;
        if (!number)
            return std::nullopt;
        action.number = *number;
        return action;
    }
    case Kind::Resize: {
        const auto size = count == 2 ? parseHex(w[1]) : std::nullopt;
        if (!size)
            return std::nullopt;
        action.number = *size;
        return action;
    }
    case Kind::Wheel:
        if ((count != 2 && !(count == 3 && w[2] == "page")) || (w[1] != "down" && w[1] != "up"))
            return std::nullopt;
        action.number = w[1] == "down" ? 1 : -1;
        if (count == 3)
            action.text = w[2];
        return action;
    case Kind::GoTo:
        if (count != 2 && !(count == 4 && w[2] == "then"))
            return std::nullopt;
        action.text = w[1];
        if (count == 4)
            action.then = w[3];
        return action;
    case Kind::GoToCancel:
        if (count != 2)
            return std::nullopt;
        action.text = w[1];
        return action;
    case Kind::GoToBusy: {
        const auto offset = count == 4 ? parseHex(w[2]) : std::nullopt;
        if (!offset || (w[3] != "answer" && w[3] != "cancel"))
            return std::nullopt;
        action.text = w[1];
        action.number = *offset;
        action.cancel = w[3] == "cancel";
        return action;
    }
    case Kind::Write:
    case Kind::MapStore:
    case Kind::Rename: {
        const auto offset = count == 3 ? parseHex(w[1]) : std::nullopt;
        const auto bytes = count == 3 ? parseBytes(w[2]) : std::nullopt;
        if (!offset || !bytes)
            return std::nullopt;
        action.number = *offset;
        action.bytes = *bytes;
        return action;
    }
    case Kind::Inspector:
    case Kind::Stop:
    case Kind::Continue:
    case Kind::About:
    case Kind::Activate:
    case Kind::CapsLock:
    case Kind::Copy:
    case Kind::Cut:
    case Kind::Paste:
    case Kind::Away:
    case Kind::Home:
    case Kind::End:
        if (count != 1)
            return std::nullopt;
        return action;
    }
    return std::nullopt;
}

SessionModel::SessionModel(std::vector<std::uint8_t> initial, Choices choices)
    : choices(choices), bytes(std::move(initial))
{
}

bool SessionModel::isEditableRow(int row)
{
    return shapeOf(row).has_value();
}

int SessionModel::rowWidth(int row)
{
    const auto shape = shapeOf(row);
    return shape ? shape->width : 1;
}

namespace {

std::vector<std::uint8_t> inOrder(const RowShape &shape, std::uint64_t pattern)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(shape.width));
    for (int n = 0; n < shape.width; ++n) {
        const auto byte = static_cast<std::uint8_t>((pattern >> (8 * n)) & 0xFF);
        out[static_cast<std::size_t>(shape.bigEndian ? shape.width - 1 - n : n)] = byte;
    }
    return out;
}

// A float row takes a decimal number, as the nearest 32-bit float; hexadecimal is no number there.
std::optional<std::vector<std::uint8_t>> floatBytes(const RowShape &shape, bool negative, const std::string &magnitude)
{
    const auto value = parseDecimal(magnitude);
    if (!value)
        return std::nullopt;
    const double exact = negative ? -static_cast<double>(*value) : static_cast<double>(*value);
    const float nearest = static_cast<float>(exact);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &nearest, sizeof bits);
    return inOrder(shape, bits);
}

}

std::optional<std::vector<std::uint8_t>> SessionModel::entryBytes(int row, const std::string &entry)
{
    const auto shape = shapeOf(row);
    if (!shape || entry.empty())
        return std::nullopt;
    const bool negative = entry[0] == '-';
    const std::string magnitude = negative ? entry.substr(1) : entry;
    if (shape->isFloat)
        return floatBytes(*shape, negative, magnitude);
    const bool hex = magnitude.size() > 2 && magnitude[0] == '0' && (magnitude[1] == 'x' || magnitude[1] == 'X');
    const auto value = hex ? parseHex(magnitude.substr(2)) : parseDecimal(magnitude);
    if (!value || (negative && !shape->isSigned))
        return std::nullopt;
    const int bits = 8 * shape->width;
    const std::int64_t signedValue = negative ? -*value : *value;
    const std::int64_t lowest = shape->isSigned ? -(std::int64_t{1} << (bits - 1)) : 0;
    const std::int64_t highest = shape->isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    if (signedValue < lowest || signedValue > highest)
        return std::nullopt;
    return inOrder(*shape, static_cast<std::uint64_t>(signedValue));
}

std::optional<std::int64_t> SessionModel::answerPageStart(const std::string &answer)
{
    // Only answers of hexadecimal digits are generated; above 7FFFFFFF is refused.
    const auto value = parseHex(answer);
    if (!value || *value > kLastOffset)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> SessionModel::busOffset(const std::string &argument)
{
    const bool hex = argument.rfind("0x", 0) == 0;
    const auto value = hex ? parseHex(argument.substr(2)) : parseDecimal(argument);
    if (!value || *value > kLastOffset)
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> SessionModel::startOffset(const std::string &argument)
{
    // Hexadecimal, either case, an optional 0x; 0 to 7FFFFFFF.
    const bool prefixed = argument.size() > 2 && argument[0] == '0' && (argument[1] == 'x' || argument[1] == 'X');
    const auto value = parseHex(prefixed ? argument.substr(2) : argument);
    if (!value || *value > kLastOffset)
        return std::nullopt;
    return value;
}

bool SessionModel::insideFile(std::int64_t offset, std::size_t count) const
{
    return offset >= 0 && offset + static_cast<std::int64_t>(count) <= static_cast<std::int64_t>(bytes.size());
}

bool SessionModel::coversTypedCell(std::int64_t offset, std::size_t count) const
{
    for (std::size_t n = 0; n < count; ++n) {
        const std::int64_t cell = offset + static_cast<std::int64_t>(n) - top;
        // A cell whose caret the user placed holds what the user sees there too.
        if (cell >= 0 && cell < kCells && (cells[cell].typed || (cell == selected && !cellSelected)))
            return true;
    }
    return false;
}

bool SessionModel::applicable(const Action &action) const
{
    const bool onPage = focused == Focus::Page;
    if (focused == Focus::Bar && !applicableOnBar(action))
        return false;
    if (onPage && (pasteUnwritten() || caretUnknown) && !applicableAfterPaste(action))
        return false;
    switch (action.kind) {
    case Kind::Digit:
    case Kind::Character:
    case Kind::Modifier:
        return focused != Focus::Inspector;
    case Kind::Key:
        if (focused == Focus::Bar)
            return isOneOf(action.text, kBarKeys);
        if (!onPage)
            return row.has_value() && (action.text == "Return" || action.text == "Escape" || action.text == "Tab");
        return isOneOf(action.text, kRewriteKeys) || isOneOf(action.text, kMoveKeys) || action.text == "space"
               || action.text == "Tab" || action.text == "BackSpace" || action.text == "Delete";
    case Kind::Click:
        return action.number >= 0 && action.number < kCells && !stopped;
    case Kind::Wheel:
        return true;
    case Kind::GoTo:
    case Kind::GoToCancel:
    case Kind::GoToBusy:
    case Kind::Inspector:
        return onPage && !stopped;
    case Kind::Row:
        return inspectorOpen && !stopped && action.number >= 0 && action.number < kRowCount;
    case Kind::Entry:
        // Written where the bytes are in the file, and over no cell that holds
        // what the user typed: whether a re-read came first would decide it.
        return focused == Focus::Inspector && row && !stopped && insideFile(selectedOffset(), rowWidth(*row))
               && !coversTypedCell(selectedOffset(), static_cast<std::size_t>(rowWidth(*row)));
    case Kind::Write:
    case Kind::MapStore:
    case Kind::Rename:
        return insideFile(action.number, action.bytes.size()) && !coversTypedCell(action.number, action.bytes.size())
               && (action.kind != Kind::Rename || !stopped);
    case Kind::Pause:
        return true;
    case Kind::BusGoTo:
        return !stopped;
    case Kind::Stop:
        return !stopped && onPage;
    case Kind::Continue:
        return stopped;
    case Kind::Resize: {
        // The bytes that come or go hold nothing the user is typing.
        const std::int64_t size = static_cast<std::int64_t>(bytes.size());
        const std::int64_t from = std::min(size, action.number);
        return action.number <= kLastOffset && !stopped
               && !coversTypedCell(from, static_cast<std::size_t>(std::max(size, action.number) - from));
    }
    case Kind::About:
        // With the inspector up, the window manager may give it the keys when About closes.
        return onPage && !stopped && !inspectorOpen;
    case Kind::Activate:
        return !stopped;
    case Kind::CapsLock:
    case Kind::Copy:
    case Kind::Cut:
    case Kind::Paste:
    case Kind::Home:
    case Kind::End:
        return onPage && !stopped && applicableInCell(action);
    case Kind::Clip:
    case Kind::Bar:
    case Kind::SecondStart:
    case Kind::Away:
        return !stopped;
    case Kind::Label:
        return !stopped && action.number >= 0 && action.number < kRowLabels;
    case Kind::Burst:
        return !action.writes.empty()
               && std::all_of(action.writes.begin(), action.writes.end(), [this](const auto &write) {
                      return insideFile(write.first, write.second.size()) && !coversTypedCell(write.first, write.second.size());
                  });
    }
    return false;
}

// A focused scroll bar takes keys, clicks and another program's changes;
// the actions that would need the keys elsewhere wait for a click into a cell.
bool SessionModel::applicableOnBar(const Action &action) const
{
    switch (action.kind) {
    case Kind::Digit:
    case Kind::Character:
    case Kind::Modifier:
    case Kind::Key:
    case Kind::Click:
    case Kind::Wheel:
    case Kind::Bar:
    case Kind::Pause:
    case Kind::Clip:
    case Kind::Write:
    case Kind::MapStore:
    case Kind::Burst:
    case Kind::Rename:
    case Kind::Resize:
        return true;
    default:
        return false;
    }
}

// A pasted text stays unwritten until the next edit key in the cell, or the
// re-read puts the file's byte back: only the cell's own keys follow it, or a
// pause that surely lets the re-read come. After that re-read the caret may
// be anywhere: only keys that act the same wherever it is, or a click.
bool SessionModel::applicableAfterPaste(const Action &action) const
{
    if (caretUnknown)
        return (action.kind == Kind::Key && isOneOf(action.text, kCaretFreeKeys)) || action.kind == Kind::Click;
    switch (action.kind) {
    case Kind::Digit:
    case Kind::Home:
    case Kind::End:
    case Kind::Clip:
    case Kind::Paste:
        return true;
    case Kind::Key:
        return isOneOf(action.text, kCaretFreeKeys) || action.text == "BackSpace";
    case Kind::Pause:
        // Over a byte typed before the paste, whether the re-read keeps it is not the user's to know.
        return action.number >= kReReadAfterKeyMs && !pasteOverTyped;
    default:
        return false;
    }
}

bool SessionModel::shownByteIsCurrent() const
{
    return otherWritten.count(selectedOffset()) == 0;
}

// What the cell's own keys need: a text the model knows as the user sees it.
bool SessionModel::applicableInCell(const Action &action) const
{
    const Cell &cell = cells[selected];
    switch (action.kind) {
    case Kind::Copy:
    case Kind::Cut:
    case Kind::Home:
    case Kind::End:
        // What the caret then works on is the cell's text.
        return cell.typed || shownByteIsCurrent();
    case Kind::Paste: {
        // Digits that do not fit the cell beside what stays are no byte a user
        // means. The text box keeps what fits of a longer text, so a text
        // that starts with digits enough to fill the cell is one too.
        if (!clipText)
            return false;
        const std::size_t staying = cellSelected ? 0 : shownText().size();
        const std::size_t room = staying < 2 ? 2 - staying : 0;
        if (!isHexText(*clipText))
            return room == 0 || clipText->size() <= room || !isHexText(clipText->substr(0, room));
        return clipText->size() <= room;
    }
    default:
        return true;
    }
}

void SessionModel::apply(const Action &action)
{
    switch (action.kind) {
    case Kind::Digit:
        if (focused == Focus::Page)
            typeDigit(action.text[0]);
        return;
    case Kind::Character:
        // Any other character is refused.
        if (focused == Focus::Page && capsLock && action.text == kNoCapital)
            rewriteKey(false);
        return;
    case Kind::Pause:
        if (pasteUnwritten() && action.number >= kReReadAfterKeyMs)
            reReadOverPaste();
        return;
    case Kind::Modifier:
        // Nothing the page acts on.
        return;
    case Kind::About:
        // F1 is a key of the cell as Enter is; the cell comes back with the window as it was.
        rewriteKey(false);
        return;
    case Kind::Activate:
    case Kind::Away:
    case Kind::Label:
        // The main window comes forward with its cell as it was; a row label
        // takes no focus and selects nothing.
        comeBack();
        return;
    case Kind::CapsLock:
        // Caps Lock alone neither writes nor moves; digits stay digits with it.
        capsLock = !capsLock;
        return;
    case Kind::Clip:
        clipText = action.text;
        return;
    case Kind::Copy:
    case Kind::Cut:
        copyText(action.kind == Kind::Cut);
        return;
    case Kind::Paste:
        pasteText();
        return;
    case Kind::Home:
    case Kind::End:
        caretToEnd(action.kind == Kind::End);
        return;
    case Kind::Bar:
        clickBar(action.text);
        return;
    case Kind::Burst:
        for (const auto &write : action.writes) {
            std::copy(write.second.begin(), write.second.end(), bytes.begin() + write.first);
            noteOtherWrite(write.first, write.second.size());
        }
        return;
    case Kind::SecondStart:
        // Handed over as a GoTo and an Activate; a refused offset changes nothing.
        if (const auto offset = startOffset(action.text)) {
            comeBack();
            goToPage(*offset);
        }
        return;
    case Kind::Key:
        if (focused == Focus::Inspector)
            pressInInspector(action.text);
        else if (focused == Focus::Bar)
            wheel(action.text == "Down" || action.text == "Next");
        else
            pressKey(action.text);
        return;
    case Kind::Click:
        clickCell(static_cast<int>(action.number));
        return;
    case Kind::Wheel:
        if (action.text == "page")
            barRowMove(action.number > 0);
        else
            wheel(action.number > 0);
        return;
    case Kind::GoTo:
    case Kind::GoToCancel:
    case Kind::GoToBusy:
        goTo(action);
        return;
    case Kind::Inspector:
        inspectorOpen = !inspectorOpen;
        return;
    case Kind::Row:
        focused = Focus::Inspector;
        row = static_cast<int>(action.number);
        rowSelected = true;
        rowEdited = false;
        return;
    case Kind::Entry:
        typeEntry(action.text);
        return;
    case Kind::Write:
    case Kind::MapStore:
    case Kind::Rename:
        std::copy(action.bytes.begin(), action.bytes.end(), bytes.begin() + action.number);
        noteOtherWrite(action.number, action.bytes.size());
        return;
    case Kind::Resize: {
        const std::int64_t size = static_cast<std::int64_t>(bytes.size());
        const std::int64_t from = std::min(size, action.number);
        noteOtherWrite(from, static_cast<std::size_t>(std::max(size, action.number) - from));
        bytes.resize(static_cast<std::size_t>(action.number), 0);
        return;
    }
    case Kind::BusGoTo:
        if (const auto offset = busOffset(action.text))
            goToPage(*offset);
        return;
    case Kind::Stop:
        stopped = true;
        return;
    case Kind::Continue:
        stopped = false;
        return;
    }
}

// ---- The page ----

void SessionModel::writeByte(std::int64_t offset, std::uint8_t value)
{
    if (offset < 0 || offset > kLastOffset)
        return;
    if (offset >= static_cast<std::int64_t>(bytes.size()))
        bytes.resize(static_cast<std::size_t>(offset) + 1, 0);
    bytes[static_cast<std::size_t>(offset)] = value;
}

void SessionModel::writeBytes(std::int64_t offset, const std::vector<std::uint8_t> &values)
{
    for (std::size_t n = 0; n < values.size(); ++n)
        writeByte(offset + static_cast<std::int64_t>(n), values[n]);
}

// The cell's text as a byte: its digits, none giving 00.
void SessionModel::writeCell()
{
    Cell &cell = cells[selected];
    cell.unwritten = false;
    if (cell.text.empty() && !choices.emptyCellWritesZero)
        return;
    int value = 0;
    for (char c : cell.text)
        value = value * 16 + hexValue(c);
    writeByte(selectedOffset(), static_cast<std::uint8_t>(value));
}

// A digit replaces the selected text, or goes in at the caret. A cell that
// holds two digits and nothing selected refuses it, but the key is still an
// edit key: what the cell shows is written and the focus moves on.
void SessionModel::typeDigit(char digit)
{
    Cell &cell = cells[selected];
    if (cellSelected) {
        cell.text.clear();
        caret = 0;
    } else if (shownText().size() >= 2) {
        rewriteKey(false);
        return;
    }
    cell.text.insert(caret, 1, digit);
    cell.typed = true;
    ++caret;
    cellSelected = false;
    writeCell();
    if (cell.text.size() == 2)
        completeAndMoveOn();
}

// A whole byte is written: the cell shows the file again, and the next cell
// is selected; past the last cell the page moves on by a whole page.
void SessionModel::completeAndMoveOn()
{
    cells[selected] = Cell{};
    if (selected < kCells - 1) {
        arriveAt(selected + 1);
        return;
    }
    movePage(top + kCells);
    arriveAt(0);
}

void SessionModel::arriveAt(int cell)
{
    selected = cell;
    cellSelected = true;
    caretUnknown = false;
    selectionMoved();
}

void SessionModel::selectionMoved()
{
    // The inspector's row shows the new offset; what was typed there is dropped.
    rowEdited = false;
    rowSelected = false;
}

void SessionModel::movePage(std::int64_t newTop)
{
    newTop = std::clamp<std::int64_t>(newTop, 0, kLastOffset);
    if (newTop != top)
        forgetTyping();
    top = newTop;
    // The page is read again as it moves.
    otherWritten.clear();
    // Whatever came with the move, the focused cell waits for a new byte.
    cellSelected = true;
    caretUnknown = false;
    selectionMoved();
}

void SessionModel::forgetTyping()
{
    std::fill(std::begin(cells), std::end(cells), Cell{});
}

void SessionModel::pressKey(const std::string &key)
{
    if (key == "space")
        rewriteKey(true);
    else if (isOneOf(key, kRewriteKeys))
        rewriteKey(false);
    else if (key == "BackSpace")
        backspace();
    else if (key == "Delete")
        deleteKey();
    else if (key == "Tab")
        tab();
    else
        moveBy(key);
}

// Enter and its like write only what the user typed, and move on once it is
// a whole byte; Space completes a half-typed one.
void SessionModel::rewriteKey(bool space)
{
    Cell &cell = cells[selected];
    const bool complete = cell.text.size() >= 2 || !cell.typed || (space && cell.text.size() == 1);
    if (cell.typed)
        writeCell();
    if (complete)
        completeAndMoveOn();
}

// Backspace takes away the selected text or the digit before the caret; with
// nothing before the caret it takes nothing and is a key like Enter: a whole
// byte moves on.
void SessionModel::backspace()
{
    Cell &cell = cells[selected];
    if (cellSelected) {
        cell = Cell{std::string(), true};
        caret = 0;
    } else if (caret > 0) {
        cell.text = shownText();
        cell.text.erase(caret - 1, 1);
        cell.typed = true;
        --caret;
    } else {
        rewriteKey(false);
        return;
    }
    cellSelected = false;
    if (cell.typed)
        writeCell();
}

// Delete takes away the selected text or the digit after the caret, and
// writes nothing until a digit comes.
void SessionModel::deleteKey()
{
    Cell &cell = cells[selected];
    if (cellSelected) {
        cell = Cell{std::string(), true};
        caret = 0;
        cellSelected = false;
        return;
    }
    const std::string text = shownText();
    if (caret >= text.size())
        return;
    cell.text = text;
    cell.text.erase(caret, 1);
    cell.typed = true;
}

// Home and End move the caret to an end of the cell's text; nothing is selected then.
void SessionModel::caretToEnd(bool end)
{
    caret = end ? shownText().size() : 0;
    cellSelected = false;
}

std::string SessionModel::shownText() const
{
    const Cell &cell = cells[selected];
    if (cell.typed)
        return cell.text;
    const auto at = static_cast<std::size_t>(selectedOffset());
    return bytesText({at < bytes.size() ? bytes[at] : std::uint8_t{0}});
}

// Ctrl+C and Ctrl+X take the selected text; with nothing selected they do nothing.
// What Ctrl+X leaves is an emptied cell, as Delete leaves it.
void SessionModel::copyText(bool cut)
{
    if (!cellSelected)
        return;
    clipText = shownText();
    if (cut)
        deleteKey();
}

// A paste of hexadecimal digits shows them in the cell, in place of the
// selected text or at the caret, and writes nothing: the next edit key there
// writes what the cell then holds. Any other text is refused, as typed.
void SessionModel::pasteText()
{
    if (!clipText || !isHexText(*clipText))
        return;
    Cell &cell = cells[selected];
    pasteOverTyped = cell.typed && !cell.unwritten;
    cell.text = cellSelected ? std::string() : shownText();
    if (cellSelected)
        caret = 0;
    cell.text.insert(caret, *clipText);
    caret += clipText->size();
    cell.typed = true;
    cell.unwritten = true;
    cellSelected = false;
}

// The re-read shows the file's byte again where the pasted text stood.
void SessionModel::reReadOverPaste()
{
    cells[selected] = Cell{};
    caretUnknown = true;
}

void SessionModel::noteOtherWrite(std::int64_t offset, std::size_t count)
{
    for (std::size_t n = 0; n < count; ++n)
        otherWritten.insert(offset + static_cast<std::int64_t>(n));
}

// Back in the main window by a click or from elsewhere: the cell is as it was.
void SessionModel::comeBack()
{
    focused = Focus::Page;
    row.reset();
}

// The scroll bar is an up/down control: each click on an arrow, or in the
// trough below the thumb (where the thumb rests, at the top), moves a row, as
// a wheel step does. The click gives the bar the keys.
void SessionModel::clickBar(const std::string &part)
{
    focused = Focus::Bar;
    row.reset();
    wheel(part != "up");
}

void SessionModel::tab()
{
    if (selected < kCells - 1)
        arriveAt(selected + 1);
    else if (choices.tabWrapsOnPage)
        arriveAt(0);
}

void SessionModel::moveBy(const std::string &key)
{
    const std::int64_t rowBack = std::max<std::int64_t>(0, top - kRowLength);
    const std::int64_t rowOn = std::min(top + kRowLength, kLastOffset);
    if (key == "Left") {
        if (selected > 0)
            arriveAt(selected - 1);
        else if (top != 0) {
            movePage(rowBack);
            arriveAt(kRowLength - 1);
        }
        return;
    }
    if (key == "Right") {
        if (selected < kCells - 1)
            arriveAt(selected + 1);
        else {
            movePage(rowOn);
            arriveAt(kCells - kRowLength);
        }
        return;
    }
    const bool up = key == "Up" || key == "Prior";
    const int target = selected + (up ? -kRowLength : kRowLength);
    if (target >= 0 && target < kCells) {
        arriveAt(target);
        return;
    }
    if (up && top == 0 && choices.rowMoveAtTopShowsPageAgain)
        forgetTyping();
    movePage(up ? rowBack : rowOn);
}

void SessionModel::clickCell(int cell)
{
    focused = Focus::Page;
    row.reset();
    caretUnknown = false;
    if (cell == selected)
        cellSelected = true;
    else
        arriveAt(cell);
}

// A wheel step, an arrow, a click in the trough or a key of the focused bar
// moves its value by one step and the page a row that way; a step onto an
// end of its range puts the bar back near that end and moves nothing.
void SessionModel::wheel(bool down)
{
    constexpr int kBarMax = 32767;
    barValue += down ? 1 : -1;
    if (barValue == 0) {
        barValue = 2;
        return;
    }
    if (barValue == kBarMax) {
        barValue = kBarMax - 2;
        return;
    }
    barRowMove(down);
}

// A notch over the page moves a row as one over the bar does, and leaves the
// bar's value alone; a notch up on the first page moves nothing.
void SessionModel::barRowMove(bool down)
{
    if (!down && top == 0)
        return;
    movePage(down ? std::min(top + kRowLength, kLastOffset) : std::max<std::int64_t>(0, top - kRowLength));
}

// ---- Going to an offset ----

void SessionModel::goToPage(std::int64_t start)
{
    movePage(start);
    // Colours reset and every cell shows the file, also on the same page.
    forgetTyping();
    arriveAt(0);
}

void SessionModel::goTo(const Action &action)
{
    const auto answered = answerPageStart(action.text);
    // A refused answer keeps the box open; the user then closes it with Escape.
    const bool cancelled = action.kind == Kind::GoToCancel || (action.kind == Kind::GoToBusy && action.cancel)
                           || !answered;
    if (!cancelled)
        goToPage(*answered);
    else if (choices.cancelGoesToZero)
        goToPage(0);
    // A go to asked on the bus meanwhile is dropped when the user answers.
    if (action.kind == Kind::GoToBusy && cancelled)
        goToPage(action.number);
    for (char digit : action.then)
        typeDigit(digit);
}

// ---- The inspector ----

void SessionModel::pressInInspector(const std::string &key)
{
    if (key == "Tab") {
        row = (*row + 1) % kRowCount;
        rowSelected = true;
        rowEdited = false;
    } else if (key == "Return") {
        enterRow();
    } else {
        rowEdited = false;
        rowSelected = false;
    }
}

void SessionModel::typeEntry(const std::string &entry)
{
    // The driver selects the row's text first when it is not selected: the
    // entry always replaces it.
    if (!isEditableRow(*row))
        return;
    rowText = entry;
    rowEdited = true;
    rowSelected = false;
}

// Only an entry the user typed is written; a refused one stays to be mended.
void SessionModel::enterRow()
{
    if (!rowEdited)
        return;
    const auto written = entryBytes(*row, rowText);
    if (!written)
        return;
    writeBytes(selectedOffset(), *written);
    rowEdited = false;
}

}
