// Every test program keeps its settings, data and cache in temporary folders of
// its own, made before main() runs and removed at its end, however it is
// started: by ctest, by hand or as the unprivileged re-run of a test. The
// user's own ~/.config/Korvan and ~/.local/share/Korvan are never touched.
#pragma once

#include <QString>

namespace testkit {

// The folder that XDG_CONFIG_HOME names for this test program.
QString privateConfigHome();

}
