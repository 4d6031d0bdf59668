#pragma once
// Path texts: the caption's shortened path and a folder's trailing separator.
// Paths are handled as characters (UTF-32), so a cut never splits one.

#include <string>

namespace korvan {

constexpr char32_t kPathSeparator = U'/';

// Paths over 30 characters keep their first 27, then "... ", then the last
// separator and what follows it. A long path with no separator stays whole.
std::u32string shortenPath(const std::u32string &path);

// The path with one separator at its end; an empty path stays empty.
std::u32string Add_BackSlash(const std::u32string &sPath);

}
