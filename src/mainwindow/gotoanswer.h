#pragma once
// The answer of the go-to box read as a page start.

#include <cstdint>
#include <optional>
#include <string>

namespace korvan {

// Blanks, tabs and line feeds are ignored; hexadecimal digits are read from the
// start up to the first other character (none gives 0). Values up to FFFF are
// read as 16-bit and values above as 32-bit signed numbers, and fixNegative
// undoes the 16-bit reading. Empty when the digits spell more than FFFFFFFF.
std::optional<std::int32_t> pageStartFromAnswer(const std::string &answer);

}
