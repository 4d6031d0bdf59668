#pragma once
// The scratch file that a Korvan started without a file types into. Each
// running Korvan claims one of its own (temp.bin, temp-2.bin, ...) with an
// advisory lock that lasts as long as the claimed descriptor is open, so two
// of them started beside the same program never write each other's scratch
// file. A name is claimed only for a regular file of this user that has no
// other name, opened without following a link: typing into the scratch file
// never changes a file that is kept under another name, or another user's.

#include <string>
#include <utility>

class ScratchClaim {
public:
    ScratchClaim(ScratchClaim &&other) noexcept;
    ScratchClaim &operator=(ScratchClaim &&other) = delete;
    ScratchClaim(const ScratchClaim &) = delete;
    ScratchClaim &operator=(const ScratchClaim &) = delete;
    ~ScratchClaim();

    // The first scratch name in the folder (its path ending in a separator)
    // that can be claimed, emptied as a new scratch file; names that cannot
    // are passed over. When none can, the claim holds nothing and names the
    // first scratch name.
    static ScratchClaim claimIn(const std::string &folder);
    // The file that the path names now, with its bytes, when a scratch name
    // may stand for it and no other program claims it.
    static ScratchClaim claimFileAt(const std::string &path);

    bool holdsFile() const { return fd >= 0; }
    const std::string &path() const { return name; }
    // Hands the open descriptor over, its lock with it (-1 when the claim
    // holds nothing); the claim holds nothing afterwards. The descriptor
    // does not wait on reads and writes until that is cleared.
    int takeDescriptor();

private:
    ScratchClaim(std::string path, int descriptor) : name(std::move(path)), fd(descriptor) {}

    std::string name;
    int fd = -1;
};
