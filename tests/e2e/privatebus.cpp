#include "privatebus.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace e2e {

namespace {
const char kOnPrivateBus[] = "KORVAN_E2E_ON_PRIVATE_BUS";
}

bool runOnPrivateSessionBus(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty(kOnPrivateBus))
        return true;
    qputenv(kOnPrivateBus, "1");
    // In the sanitizer build, the list of leaks suppressed in system
    // libraries would stand in a Korvan's error output that must be empty.
    if (!qEnvironmentVariableIsEmpty("LSAN_OPTIONS"))
        qputenv("LSAN_OPTIONS", qgetenv("LSAN_OPTIONS") + ":print_suppressions=0");
    std::vector<char *> words{const_cast<char *>("dbus-run-session"), const_cast<char *>("--")};
    words.insert(words.end(), argv, argv + argc);
    words.push_back(nullptr);
    ::execvp(words[0], words.data());
    std::perror("dbus-run-session");
    return false;
}

}
