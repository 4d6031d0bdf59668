#include "sessionroute.h"

#include <iterator>

namespace sessions {

namespace {

constexpr int kRouteCount = static_cast<int>(std::size(kRoutes));
const char kRouteWord[] = "route ";

// What the Wayland route drives: keys through wtype, windows through sway,
// and all that needs no desktop. It has no pointer (clicks, wheel steps and
// the inspector's rows), and the inspector there is a part of the main
// window, not a window of its own that the session could find. Nor does it
// stop the program: a key that wtype sends to a stopped Qt program under
// sway never reaches it once it goes on (so with this program and with
// another Qt program alike), so the keys queued while stopped would be lost
// on the way, not by the program.
bool carriedOnWayland(Kind kind)
{
    switch (kind) {
    case Kind::Digit:
    case Kind::Character:
    case Kind::Key:
    case Kind::Modifier:
    case Kind::GoTo:
    case Kind::GoToCancel:
    case Kind::GoToBusy:
    case Kind::Write:
    case Kind::MapStore:
    case Kind::Pause:
    case Kind::BusGoTo:
    case Kind::About:
    case Kind::Activate:
    case Kind::Rename:
    case Kind::Resize:
        return true;
    default:
        return false;
    }
}

}

Route routeOfSeed(std::uint64_t seed)
{
    return kRoutes[seed % kRouteCount];
}

std::uint64_t seedOnRoute(std::uint64_t from, Route route)
{
    std::uint64_t seed = from;
    while (routeOfSeed(seed) != route)
        ++seed;
    return seed;
}

std::string routeName(Route route)
{
    switch (route) {
    case Route::X11:
        return "x11";
    case Route::Wayland:
        return "wayland";
    case Route::Reader:
        return "reader";
    }
    return {};
}

std::optional<Route> routeNamed(const std::string &name)
{
    for (const Route route : kRoutes)
        if (routeName(route) == name)
            return route;
    return std::nullopt;
}

std::string routeLine(Route route)
{
    return kRouteWord + routeName(route);
}

std::optional<Route> routeOfLine(const std::string &line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, sizeof kRouteWord - 1, kRouteWord) != 0)
        return std::nullopt;
    const std::size_t nameStart = line.find_first_not_of(" \t", first + sizeof kRouteWord - 1);
    if (nameStart == std::string::npos)
        return std::nullopt;
    const std::size_t nameEnd = line.find_last_not_of(" \t\r");
    return routeNamed(line.substr(nameStart, nameEnd + 1 - nameStart));
}

bool carries(Route route, Kind kind)
{
    return route != Route::Wayland || carriedOnWayland(kind);
}

}
