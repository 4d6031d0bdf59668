#pragma once
// What a screen reader is told in words of its own, where no focused control
// says it: the cell the user arrives at, the byte a key wrote, the bytes
// another program changed, the inspector shown or put away.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

// "offset 0001, 81", and the cell's state when it has one.
std::string arrivalNews(const std::string &name, const std::string &value, const std::string &state);
// "42 written".
std::string writtenNews(const std::string &value);
// The bytes another program changed, ascending: the focused cell's new value
// first when it is among them, then how many others and the first three.
std::string changedElsewhereNews(const std::vector<std::int32_t> &offsets, std::optional<std::int32_t> focused,
                                 const std::string &focusedValue);
std::string inspectorNews(std::optional<std::int32_t> offset, bool bShown);
// The inspector's row the keys reach: "Inspector, 8-bit unsigned, 144".
std::string inspectorRowNews(const std::string &name, const std::string &value, const std::string &note);
// The value of the row the user is in, once an act of theirs changed what it
// shows: "42"; with the note, when it has one: "300, does not fit 8-bit unsigned".
std::string rowValueNews(const std::string &value, const std::string &note);

// Another program's changes are told at most once every two seconds, however
// fast it writes: what changes meanwhile is held and told together once the
// two seconds are over.
class ChangeNewsPacing
{
public:
    static constexpr std::int64_t kGapMs = 2000;

    // A re-read at `nowMs` found these offsets changed. True when what is held
    // may be told now (take it); otherwise it waits until dueAt().
    bool changed(const std::vector<std::int32_t> &offsets, std::int64_t nowMs);
    // When what is held may be told; none when nothing is held.
    std::optional<std::int64_t> dueAt() const;
    // What is held, ascending, told at `nowMs`.
    std::vector<std::int32_t> take(std::int64_t nowMs);

private:
    std::vector<std::int32_t> held;
    std::optional<std::int64_t> lastTold;
};

}
