/*
 * Cuts the middle out of long paths and ends folder paths with a separator.
 */
#include "mainwindow/pathtext.h"

namespace korvan {

namespace {
constexpr std::size_t kShortPathLength = 30;
constexpr std::size_t kKeptHead = 27;
}

std::u32string shortenPath(const std::u32string &path)
{
    if (path.size() <= kShortPathLength)
        return path;
    const std::size_t lastSeparator = path.rfind(kPathSeparator);
    if (lastSeparator == std::u32string::npos)
        return path;
    // The tail stays whole: 50 characters with the last separator at index 35 give 27 + 4 + 15 =
    // 46.
    return path.substr(0, kKeptHead) + U"... " + path.substr(lastSeparator);
}

std::u32string Add_BackSlash(const std::u32string &sPath)
{
    if (sPath.empty() || sPath.back() == kPathSeparator)
        return sPath;
    return sPath + kPathSeparator;
}

}
