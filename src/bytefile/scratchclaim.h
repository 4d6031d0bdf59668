#pragma once
// The scratch file that a Korvan started without a file types into. Each
// running Korvan claims one of its own (temp.bin, temp-2.bin, ...) with an
// advisory lock that ends with the program, so two of them started beside the
// same program never delete or write each other's scratch file.

#include <string>

class ScratchClaim {
public:
    ScratchClaim() = default;
    ScratchClaim(const ScratchClaim &) = delete;
    ScratchClaim &operator=(const ScratchClaim &) = delete;
    ~ScratchClaim();

    // Claims the first scratch file in the folder (its path ending in a
    // separator) that no other program claims, and empties it; returns its
    // path. When a name cannot be tried at all, returns that name unclaimed,
    // for the open to fail on as it would without the claim; when every name
    // is claimed by others, returns empty text, which opens nothing.
    std::string claimIn(const std::string &folder);
    // Gives up the claim: the window holds another file now.
    void release();

private:
    int fd = -1;
};
