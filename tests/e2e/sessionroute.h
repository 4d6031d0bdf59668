#pragma once
// The ways a key reaches the program in a session: X11 keys from XTest,
// Wayland keys from a virtual keyboard (wtype), or X11 keys handed first to a
// screen reader's keystroke listener on the accessibility bus. A seed picks
// its route, so that a seed found once runs again the same way.

#include <cstdint>
#include <optional>
#include <string>

#include "sessionmodel.h"

namespace sessions {

enum class Route { X11, Wayland, Reader };

constexpr Route kRoutes[] = {Route::X11, Route::Wayland, Route::Reader};

Route routeOfSeed(std::uint64_t seed);
// The first seed from this one on that the route takes (past the largest, on from 0).
std::uint64_t seedOnRoute(std::uint64_t from, Route route);

std::string routeName(Route route);
std::optional<Route> routeNamed(const std::string &name);
// A replay's line that names its route: "route wayland".
std::string routeLine(Route route);
std::optional<Route> routeOfLine(const std::string &line);

// Whether the route can drive actions of this kind; the others are left out
// of its sessions.
bool carries(Route route, Kind kind);

}
