#pragma once
// The rules of steering a running Korvan from another process: which start
// is handed to a running Korvan, which one takes it, which names and offsets
// the bus interface takes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/steeredwindow.h"

namespace korvan {

// The application ID, as the desktop file and the AppStream data name it.
constexpr char kApplicationId[] = KORVAN_APPLICATION_ID;
constexpr char kSteeringInterface[] = "io.github.korvan.Korvan1";
constexpr char kSteeringPath[] = "/io/github/korvan/Korvan";
constexpr char kOffsetOutOfRangeError[] = "io.github.korvan.Korvan1.Error.OffsetOutOfRange";
// For every bus call of a start that looks for a running Korvan, together.
constexpr int kForwardBudgetMs = 500;

// The bus name of the Korvan with this process id: the application ID, then
// ".instance" and the id.
std::string instanceBusName(std::int64_t processId);
bool isInstanceBusName(const std::string &name);

// A start is handed to a running Korvan only when it names a file and gives
// no option but --offset: --new-window asks for a window, and every other
// option (--read-only, --interval...) is a property of a new window. So a
// start handed over asks to edit the file.
bool startForwards(bool namesFile, const std::vector<std::string> &optionsGiven);

struct RunningKorvan {
    FileIdentity heldFile;
    std::uint64_t lastUsedMs = 0;
    // It holds the file read-only (--read-only, or a file it may not write).
    bool bHoldsReadOnly = false;
};

// Which of the running Korvans takes a start on the file: one that holds the
// very file and can write what the start's user types (not read-only), the
// one used most recently among several (the first of those used at the same
// moment); none when none does.
std::optional<std::size_t> korvanToTake(const FileIdentity &file, const std::vector<RunningKorvan> &running);

// The page start that GoTo takes: the go-to box's range, 0 .. kLargestOffset.
std::optional<std::int32_t> goToPageStart(std::int64_t offset);
std::string goToRefusal(std::int64_t offset);

}
