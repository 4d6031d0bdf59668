#include "filewatch/inotifywatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace korvan {

namespace {

constexpr std::uint32_t kReported = IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
// A link taken away changes the file's attributes (its link count).
constexpr std::uint32_t kNameReported = IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

}

InotifyWatch::~InotifyWatch()
{
    if (instance >= 0)
        ::close(instance);
}

bool InotifyWatch::hasInstance()
{
    // Made at the first watch, and tried again at a later one when the
    // user's instances were used up then.
    if (instance < 0)
        instance = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return instance >= 0;
}

bool InotifyWatch::watch(int heldDescriptor)
{
    const int before = watched;
    watched = -1;
    if (heldDescriptor >= 0 && hasInstance()) {
        const std::string held = "/proc/self/fd/" + std::to_string(heldDescriptor);
        watched = ::inotify_add_watch(instance, held.c_str(), kReported);
    }
    // The same file again keeps its watch, which must not be removed then.
    if (before >= 0 && before != watched)
        ::inotify_rm_watch(instance, before);
    return watched >= 0;
}

bool InotifyWatch::takeReports()
{
    if (instance < 0)
        return false;
    bool aboutWatched = false;
    alignas(inotify_event) char reports[4096];
    for (;;) {
        const ssize_t length = ::read(instance, reports, sizeof reports);
        if (length <= 0)
            return aboutWatched;
        for (ssize_t at = 0; at < length;) {
            inotify_event report;
            std::memcpy(&report, reports + at, sizeof report);
            const bool dropped = (report.mask & IN_Q_OVERFLOW) != 0;
            const bool aboutFile = report.wd == watched;
            if (dropped || (aboutFile && (report.mask & kReported) != 0))
                aboutWatched = true;
            if (dropped || (aboutFile && (report.mask & kNameReported) != 0))
                bNameReported = true;
            at += static_cast<ssize_t>(sizeof report + report.len);
        }
    }
}

bool InotifyWatch::takeNameReport()
{
    return std::exchange(bNameReported, false);
}

}
