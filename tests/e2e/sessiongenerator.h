#pragma once
// Random sessions from a seed: the same seed and the same model give the same
// actions, so a session found once is found again.

#include <cstdint>
#include <optional>
#include <random>
#include <set>

#include "sessionmodel.h"
#include "sessionroute.h"

namespace sessions {

class SessionGenerator {
public:
    // Actions of the excluded kinds, and those the route does not carry, are never drawn.
    explicit SessionGenerator(std::uint64_t seed, std::set<Kind> excluded = {}, Route route = Route::X11);

    // An action that the model finds applicable now.
    Action next(const SessionModel &model);

private:
    Action draw(const SessionModel &model);
    Action drawOnPage(const SessionModel &model);
    Action drawInInspector(const SessionModel &model);
    Action drawWhileStopped();
    Action drawOtherProgram(const SessionModel &model);
    Action drawBurst(const SessionModel &model);
    Action drawCellExtras();
    Action drawFromOutside();
    Action drawGoTo();
    std::string goodAnswer();
    char hexDigit();
    int below(int count);
    bool chance(int percent);
    bool startTooSoon(const Action &action) const;
    void noteQuiet(const Action &action);

    std::mt19937_64 random;
    std::set<Kind> excluded;
    Route route;
    int queuedWhileStopped = 0;
    Kind last = Kind::Pause;
    // How long the session has been quiet since the last save by rename
    // that the program may not have followed yet.
    std::optional<std::int64_t> quietSinceRename;
};

}
