#include "inspector/rowgroups.h"

namespace korvan::inspector {

namespace {

constexpr const char *kNames[kGroupCount] = {"8-bit", "16-bit", "32-bit", "hex", "64-bit", "UTF-8"};

std::size_t indexOf(Group group)
{
    return static_cast<std::size_t>(group);
}

// The first row of the group after each, in allRows' order.
constexpr Row kFirstRows[kGroupCount] = {Row::Binary, Row::Unsigned16LE, Row::Unsigned32LE,
                                         Row::Octal8, Row::Unsigned64LE, Row::Utf8};

}

const std::array<Group, kGroupCount> &allGroups()
{
    static const std::array<Group, kGroupCount> groups = {Group::Byte, Group::Bits16, Group::Bits32,
                                                          Group::Hex,  Group::Bits64, Group::Utf8};
    return groups;
}

std::string groupName(Group group)
{
    return kNames[indexOf(group)];
}

Group groupOf(Row row)
{
    Group found = Group::Byte;
    for (const Group group : allGroups())
        if (static_cast<std::size_t>(row) >= static_cast<std::size_t>(kFirstRows[indexOf(group)]))
            found = group;
    return found;
}

ShownGroups shownGroupsFrom(const std::string *stored)
{
    if (stored == nullptr)
        return {true, true, true, false, false, false};
    ShownGroups shown{};
    std::size_t start = 0;
    while (start <= stored->size()) {
        std::size_t end = stored->find(',', start);
        if (end == std::string::npos)
            end = stored->size();
        const std::string name = stored->substr(start, end - start);
        for (const Group group : allGroups())
            if (name == groupName(group))
                shown[indexOf(group)] = true;
        start = end + 1;
    }
    return shown;
}

std::string storedText(const ShownGroups &shown)
{
    std::string text;
    for (const Group group : allGroups()) {
        if (!shown[indexOf(group)])
            continue;
        if (!text.empty())
            text += ',';
        text += groupName(group);
    }
    return text;
}

int placeOf(Row row, const ShownGroups &shown)
{
    if (!shown[indexOf(groupOf(row))])
        return -1;
    int place = 0;
    for (const Row before : allRows()) {
        if (before == row)
            break;
        if (shown[indexOf(groupOf(before))])
            ++place;
    }
    return place;
}

std::optional<Row> firstRowReached(const ShownGroups &shown)
{
    std::optional<Row> firstShown;
    for (const Row row : allRows()) {
        if (!shown[indexOf(groupOf(row))])
            continue;
        if (isEditable(row))
            return row;
        if (!firstShown)
            firstShown = row;
    }
    return firstShown;
}

std::size_t shownRowCount(const ShownGroups &shown)
{
    std::size_t count = 0;
    for (const Row row : allRows())
        if (shown[indexOf(groupOf(row))])
            ++count;
    return count;
}

}
