#pragma once

namespace e2e {

// Once, first of all in main(): runs the test program again under
// dbus-run-session, so that it and every program it starts share a session
// bus of its own, which ends with it. Returns in that second run; prints why
// and returns false when dbus-run-session cannot be started.
bool runOnPrivateSessionBus(int argc, char *argv[]);

}
