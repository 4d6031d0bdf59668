#pragma once
// The inspector's rows in groups the user may hide, so that the window stays
// readable: the 8-, 16- and 32-bit rows shown at first, the hexadecimal,
// 64-bit and UTF-8 rows on request. Plain rules, no toolkit.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "inspector/valuerules.h"

namespace korvan::inspector {

enum class Group { Byte, Bits16, Bits32, Hex, Bits64, Utf8 };

constexpr std::size_t kGroupCount = 6;
using ShownGroups = std::array<bool, kGroupCount>;

// Every group, in the window's order; the rows of each follow on from the last's.
const std::array<Group, kGroupCount> &allGroups();
// "64-bit": the group's name, as the window and the stored choice give it.
std::string groupName(Group group);
Group groupOf(Row row);

// The stored choice, as a comma-separated list of the shown groups' names;
// with none stored, the 8-, 16- and 32-bit groups. Names it does not know are
// passed over.
ShownGroups shownGroupsFrom(const std::string *stored);
std::string storedText(const ShownGroups &shown);

// Where the row stands among the shown rows (0 is the first), or -1 when its
// group is hidden.
int placeOf(Row row, const ShownGroups &shown);
std::size_t shownRowCount(const ShownGroups &shown);
// The row the key into the inspector reaches: the first shown row that takes
// an entry, else the first shown row; none while every group is hidden.
std::optional<Row> firstRowReached(const ShownGroups &shown);

}
