#pragma once
// A launcher's startup id on X11 (DESKTOP_STARTUP_ID, as the startup
// notification protocol names it): when it was made, and the message that
// tells the desktop the start it stands for has ended. Plain rules, no toolkit.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

// The X server time after the id's last "_TIME" ("launcher-42_TIME1234" is
// 1234), by which a window manager that prevents focus stealing dates the
// request; empty when the id carries none.
std::optional<std::uint32_t> startupIdTime(const std::string &id);

// remove: ID="..." with '"' and '\' escaped: the start is over.
std::string startupRemoveMessage(const std::string &id);

// The message with its closing NUL in the 20-byte pieces of the client
// messages that carry it, the last padded with NULs.
std::vector<std::array<char, 20>> startupMessagePieces(const std::string &message);

}
