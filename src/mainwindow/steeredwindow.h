#pragma once
// What another program may ask of a main window through the session bus, and
// what it may read of it: the window implements this, and the bus object
// serves it without knowing the window.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace korvan {

// A file as the kernel knows it: the same for every name of it (hard links,
// symbolic links). An inode of 0 names none.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity &other) const { return device == other.device && inode == other.inode; }
};

struct SteeredState {
    std::string heldPath; // UTF-8; empty before a file is open
    FileIdentity heldFile;
    // Typed digits are not written to it (--read-only, or a file it may not write).
    bool bHeldReadOnly = false;
    std::int64_t pageStart = 0;
    std::int64_t selectedOffset = 0;
    // Milliseconds of the system's monotonic clock at the last activation.
    std::uint64_t lastUsedMs = 0;
};

class SteeredWindow {
public:
    virtual SteeredState steeredState() const = 0;
    // The go-to box's own operation with this page start (0 .. kLargestOffset),
    // soon after the call: calls that come faster than the window shows them
    // go to the latest start; one that comes while a key is handled waits for
    // it, and one that comes while the user goes to an offset is dropped when
    // the user answers the go-to box and done when the user cancels it.
    virtual void goToFromElsewhere(std::int32_t pageStart) = 0;
    // Raised and activated, also from minimised; with the launcher's
    // activation token (Wayland) or startup id (X11) when one was given
    // (empty: none).
    virtual void comeForward(const std::string &activationToken, const std::string &startupId) = 0;

    // Called after each change that the window shows.
    void onStateShown(std::function<void()> listener) { stateShown = std::move(listener); }

protected:
    ~SteeredWindow() = default;
    void tellStateShown() const
    {
        if (stateShown)
            stateShown();
    }

private:
    std::function<void()> stateShown;
};

}
