#pragma once
// Where each of the user's searches starts, and what the status line says
// of it: Enter in the find box from the selected offset on, F3 after it,
// Shift+F3 before it.

#include <cstdint>
#include <string>

#include "filescan/pattern.h"
#include "filescan/scanner.h"

namespace korvan::filescan {

enum class SearchStep { First, Next, Previous };

ScanRequest requestFor(SearchStep step, std::int32_t selectedOffset, const Pattern &pattern);

std::string progressText(int percent);
std::string resultText(const ScanResult &result, Direction direction);
std::string refusalText(const Refusal &refusal);
constexpr char kNoFileText[] = "No file to search";

}
