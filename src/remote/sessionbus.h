#pragma once
// A Korvan on the session bus: a start on a file that a running Korvan holds
// is handed to it, and every Korvan with a window serves its object there.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "mainwindow/steeredwindow.h"
#include "remote/steeredobject.h"

namespace remote {

// What the launcher gave this start to bring a window forward with: the
// Wayland activation token and the X11 startup id. Read before the toolkit
// starts, whose X11 platform takes DESKTOP_STARTUP_ID out of the environment.
struct LauncherTokens {
    QString activationToken;
    QString startupId;
};
LauncherTokens launcherTokensOfThisStart();

// Asks the running Korvan that holds the file (the same device and inode,
// by whatever name; the path's bytes as bytefile/qtfilename.h carries them)
// to go to the page start, when one is given, and to come forward with the
// launcher's tokens; true
// once it has done both. False, with nothing printed, when
// there is no session bus, when none holds the file, or when the bus calls
// take longer than korvan::kForwardBudgetMs together.
bool handToRunningKorvan(const QString &path, std::optional<std::int32_t> pageStart, const LauncherTokens &tokens);

// The window's object on the session bus, under this process's instance
// name; empty when there is no session bus or it refused the name.
std::unique_ptr<SteeredObject> serveOnSessionBus(korvan::SteeredWindow &window);

}
