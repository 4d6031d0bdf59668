/*
 * Builds and recognises instance names, and decides which start is handed over, which running
 * Korvan takes it and which offsets are accepted; the bus calls themselves are left to others.
 */
#include "remote/steeringrules.h"

#include "mainwindow/gotoanswer.h"

#include <algorithm>

namespace korvan {

namespace {

const std::string kInstancePrefix = std::string(kApplicationId) + ".instance";

}

std::string instanceBusName(std::int64_t processId)
{
    return kInstancePrefix + std::to_string(processId);
}

bool isInstanceBusName(const std::string &name)
{
    // The size test refuses the bare prefix, for which all_of below would see no characters and
    // return true.
    if (name.size() <= kInstancePrefix.size() || name.compare(0, kInstancePrefix.size(), kInstancePrefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kInstancePrefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool startForwards(bool namesFile, const std::vector<std::string> &optionsGiven)
{
    // With no options all_of is true, so a plain start on a file is forwarded.
    return namesFile
           && std::all_of(optionsGiven.begin(), optionsGiven.end(), [](const std::string &name) { return name == "offset"; });
}

std::optional<std::size_t> korvanToTake(const FileIdentity &file, const std::vector<RunningKorvan> &running)
{
    // Inode 0 counts as no file; otherwise it could match a Korvan whose own identity is still 0.
    if (file.inode == 0)
        return std::nullopt;
    std::optional<std::size_t> chosen;
    for (std::size_t index = 0; index < running.size(); ++index) {
        if (!(running[index].heldFile == file) || running[index].bHoldsReadOnly)
            continue;
        // The strict comparison keeps the first of equals: times 5, 9, 9 choose index 1.
        if (!chosen || running[index].lastUsedMs > running[*chosen].lastUsedMs)
            chosen = index;
    }
    return chosen;
}

std::optional<std::int32_t> goToPageStart(std::int64_t offset)
{
    if (offset < 0 || offset > kLargestOffset)
        return std::nullopt;
    return static_cast<std::int32_t>(offset);
}

std::string goToRefusal(std::int64_t offset)
{
    return offsetRefusal(std::to_string(offset));
}

}
