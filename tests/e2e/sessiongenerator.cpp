#include "sessiongenerator.h"

#include <iterator>
#include <sstream>

namespace sessions {

namespace {

const char *const kPageKeys[] = {"space", "Return", "Escape", "Tab", "BackSpace", "Delete", "Left", "Right",
                                 "Up",    "Down",   "Prior",  "Next", "F2",     "Insert"};
const char *const kInspectorKeys[] = {"Return", "Escape", "Tab"};
const char *const kModifiers[] = {"shift", "ctrl", "alt"};
// Letters past F, either case, and a letter outside ASCII.
const char *const kOtherCharacters[] = {"g", "G", "k", "z", "Q", "x", "\xc3\xa9", "\xc3\x9f"};
// What another program puts on the clipboard: digits, and texts that are no
// byte (a letter past F, ß, a character outside the Basic Multilingual Plane).
const char *const kClipTexts[] = {"4b", "7", "a", "0F", "c3", "E", "g1", "x", "\xc3\x9f", "\xf0\x9f\x98\x80", "4\xf0\x9f\x98\x80"};
const char *const kBarParts[] = {"up", "down", "trough"};
// --offset as a user writes it, and one the command line refuses.
const char *const kStartOffsets[] = {"0", "40", "0x1a0", "1F0", "0X80", "80000000"};
// Answers that no page start may take: above 7FFFFFFF, folded by 16 bits or not.
const char *const kRefusedAnswers[] = {"80000000", "FFFF0000", "FFFFFFFF", "100000000"};
const char *const kRefusedBusOffsets[] = {"-1", "0x100000000", "0x80000000"};
// Entries for a row: fitting and refused.
const char *const kEntries[] = {"0", "5", "25", "127", "200", "300", "1000", "-2", "-1", "65535", "70000",
                                "0x1234", "lives", "2147483647"};
constexpr int kEditableRows[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Offsets in which the generated sessions move: the file is 0x200 bytes long.
constexpr int kAnswerSpan = 0x240;

template <typename List>
std::size_t sizeOf(const List &list)
{
    return static_cast<std::size_t>(std::end(list) - std::begin(list));
}

std::string hexOf(std::int64_t value)
{
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

}

SessionGenerator::SessionGenerator(std::uint64_t seed, std::set<Kind> excluded, Route route)
    : random(seed), excluded(std::move(excluded)), route(route)
{
}

int SessionGenerator::below(int count)
{
    return static_cast<int>(random() % static_cast<std::uint64_t>(count));
}

bool SessionGenerator::chance(int percent)
{
    return below(100) < percent;
}

char SessionGenerator::hexDigit()
{
    static const char digits[] = "0123456789abcdefABCDEF";
    return digits[below(22)];
}

Action SessionGenerator::next(const SessionModel &model)
{
    for (;;) {
        const Action action = draw(model);
        if (excluded.count(action.kind) == 0 && carries(route, action.kind) && model.applicable(action)
            && !startTooSoon(action)) {
            noteQuiet(action);
            queuedWhileStopped = model.isStopped() ? queuedWhileStopped + 1 : 0;
            last = action.kind;
            return action;
        }
    }
}

// Korvan follows a save by rename at its next re-read, which waits for the
// pause after a key: until then a second start on the name finds another
// file and opens a window of its own. That is a known limit, so no second
// start comes until the session was quiet long enough after a rename.
bool SessionGenerator::startTooSoon(const Action &action) const
{
    return action.kind == Kind::SecondStart && quietSinceRename.has_value();
}

void SessionGenerator::noteQuiet(const Action &action)
{
    if (action.kind == Kind::Rename)
        quietSinceRename = 0;
    else if (quietSinceRename && action.kind != Kind::Pause)
        quietSinceRename = 0;
    else if (quietSinceRename && (*quietSinceRename += action.number) >= SessionModel::kReReadAfterKeyMs)
        quietSinceRename.reset();
}

Action SessionGenerator::draw(const SessionModel &model)
{
    if (model.isStopped())
        return drawWhileStopped();
    const int roll = below(100);
    if (roll < 12 && model.focus() == Focus::Page)
        return drawOtherProgram(model);
    if (roll < 20) {
        Action pause(Kind::Pause);
        // Shorter and longer than the pause after a key.
        const int lengths[] = {100, 400, 1200, 2600};
        pause.number = lengths[below(4)];
        return pause;
    }
    if (roll < 23)
        return Action(Kind::Stop);
    if (roll < 27) {
        Action bus(Kind::BusGoTo);
        bus.text = chance(70) ? "0x" + hexOf(below(kAnswerSpan)) : kRefusedBusOffsets[below(3)];
        return bus;
    }
    if (roll < 31)
        return drawFromOutside();
    if (model.focus() == Focus::Inspector)
        return drawInInspector(model);
    // Another program's bytes that the inspector has not read yet.
    if ((last == Kind::Write || last == Kind::MapStore) && model.inspectorShown() && chance(40)) {
        Action row(Kind::Row);
        row.number = kEditableRows[below(static_cast<int>(sizeOf(kEditableRows)))];
        return row;
    }
    return drawOnPage(model);
}

Action SessionGenerator::drawFromOutside()
{
    const int roll = below(8);
    if (roll < 3)
        return Action(roll < 2 ? Kind::Activate : Kind::About);
    if (roll < 5)
        return Action(Kind::Away);
    Action start(Kind::SecondStart);
    start.text = kStartOffsets[below(static_cast<int>(sizeOf(kStartOffsets)))];
    return start;
}

// The keys of a cell beside digits and moves: Caps Lock, the clipboard, Home
// and End; clicks on the row labels and the scroll bar.
Action SessionGenerator::drawCellExtras()
{
    const int roll = below(100);
    if (roll < 14)
        return Action(Kind::CapsLock);
    if (roll < 28) {
        Action clip(Kind::Clip);
        clip.text = kClipTexts[below(static_cast<int>(sizeOf(kClipTexts)))];
        return clip;
    }
    if (roll < 52)
        return Action(Kind::Paste);
    if (roll < 62)
        return Action(roll < 58 ? Kind::Copy : Kind::Cut);
    if (roll < 74)
        return Action(chance(50) ? Kind::Home : Kind::End);
    if (roll < 82) {
        Action label(Kind::Label);
        label.number = below(4);
        return label;
    }
    Action bar(Kind::Bar);
    bar.text = kBarParts[below(3)];
    return bar;
}

// Many writes right after one another, often at the selected byte.
Action SessionGenerator::drawBurst(const SessionModel &model)
{
    Action burst(Kind::Burst);
    const std::int64_t size = static_cast<std::int64_t>(model.file().size());
    for (int writes = 10 + below(30); writes > 0; --writes) {
        const int count = chance(50) ? 1 : 1 + below(4);
        const std::int64_t onPage = chance(30) ? model.selectedOffset() : model.pageStart() + below(SessionModel::kCells);
        const std::int64_t offset = onPage + count <= size ? onPage : below(static_cast<int>(size - count));
        std::vector<std::uint8_t> bytes;
        for (int n = 0; n < count; ++n)
            bytes.push_back(static_cast<std::uint8_t>(below(256)));
        burst.writes.emplace_back(offset, bytes);
    }
    return burst;
}

Action SessionGenerator::drawWhileStopped()
{
    if (queuedWhileStopped >= 1 && chance(40))
        return Action(Kind::Continue);
    const int roll = below(10);
    if (roll < 5) {
        Action digit(Kind::Digit);
        digit.text = std::string(1, hexDigit());
        return digit;
    }
    if (roll < 8) {
        Action wheel(Kind::Wheel);
        wheel.number = chance(60) ? 1 : -1;
        if (chance(50))
            wheel.text = "page";
        return wheel;
    }
    Action key(Kind::Key);
    key.text = kPageKeys[below(static_cast<int>(sizeOf(kPageKeys)))];
    return key;
}

Action SessionGenerator::drawOtherProgram(const SessionModel &model)
{
    if (chance(10))
        return drawBurst(model);
    if (chance(8)) {
        // Shorter or longer than the page most sessions work on.
        Action resize(Kind::Resize);
        resize.number = 0x180 + below(0xC0);
        return resize;
    }
    const int how = below(10);
    Action write(how < 6 ? Kind::Write : how < 9 ? Kind::MapStore : Kind::Rename);
    const int count = 1 + below(4);
    const std::int64_t size = static_cast<std::int64_t>(model.file().size());
    // Mostly where the page is, so that the page shows it, and often right
    // after the selected byte, where the inspector's wider rows read.
    const std::int64_t onPage = chance(40) ? model.selectedOffset() + 1 : model.pageStart() + below(SessionModel::kCells);
    write.number = chance(80) && onPage + count <= size ? onPage : below(static_cast<int>(size - count));
    for (int n = 0; n < count; ++n)
        write.bytes.push_back(static_cast<std::uint8_t>(below(256)));
    return write;
}

std::string SessionGenerator::goodAnswer()
{
    return hexOf(chance(30) ? below(kAnswerSpan / 16) * 16 : below(kAnswerSpan));
}

Action SessionGenerator::drawGoTo()
{
    const int roll = below(10);
    Action go(Kind::GoTo);
    if (roll < 5) {
        go.text = goodAnswer();
        if (chance(50))
            for (int n = 1 + below(2); n > 0; --n)
                go.then += hexDigit();
    } else if (roll < 7) {
        go.kind = Kind::GoToCancel;
        go.text = goodAnswer();
    } else if (roll < 8) {
        go.text = kRefusedAnswers[below(static_cast<int>(sizeOf(kRefusedAnswers)))];
    } else {
        go.kind = Kind::GoToBusy;
        go.text = goodAnswer();
        go.number = below(kAnswerSpan);
        go.cancel = chance(40);
    }
    return go;
}

Action SessionGenerator::drawOnPage(const SessionModel &model)
{
    if (chance(18))
        return drawCellExtras();
    const int roll = below(100);
    if (roll < 40) {
        Action digit(Kind::Digit);
        digit.text = std::string(1, hexDigit());
        return digit;
    }
    if (roll < 46) {
        Action other(Kind::Character);
        other.text = kOtherCharacters[below(static_cast<int>(sizeOf(kOtherCharacters)))];
        return other;
    }
    if (roll < 66) {
        Action key(Kind::Key);
        key.text = kPageKeys[below(static_cast<int>(sizeOf(kPageKeys)))];
        return key;
    }
    if (roll < 70) {
        Action modifier(Kind::Modifier);
        modifier.text = kModifiers[below(3)];
        return modifier;
    }
    if (roll < 77) {
        Action click(Kind::Click);
        click.number = below(SessionModel::kCells);
        return click;
    }
    if (roll < 82) {
        Action wheel(Kind::Wheel);
        wheel.number = chance(60) ? 1 : -1;
        if (chance(50))
            wheel.text = "page";
        return wheel;
    }
    if (roll < 88)
        return drawGoTo();
    if (roll < 91 || !model.inspectorShown())
        return Action(Kind::Inspector);
    Action row(Kind::Row);
    // Mostly the row above an editable one, so that Tab goes into it.
    row.number = chance(30) ? 1 + below(13) : kEditableRows[below(static_cast<int>(sizeOf(kEditableRows)))];
    return row;
}

Action SessionGenerator::drawInInspector(const SessionModel &)
{
    const int roll = below(12);
    if (roll >= 10) {
        // Longer than a re-read, shorter and longer than the pause after a key.
        Action pause(Kind::Pause);
        pause.number = roll == 10 ? 1200 : 2600;
        return pause;
    }
    if (roll < 4) {
        Action entry(Kind::Entry);
        entry.text = kEntries[below(static_cast<int>(sizeOf(kEntries)))];
        return entry;
    }
    if (roll < 8) {
        Action key(Kind::Key);
        key.text = kInspectorKeys[below(3)];
        return key;
    }
    Action click(Kind::Click);
    click.number = below(SessionModel::kCells);
    return click;
}

}
