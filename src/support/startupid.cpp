/*
 * Reads the time out of a startup id, and builds the message that ends the start and cuts it into
 * fixed pieces. The functions share no state; the message from the second is input for the third.
 */
#include "support/startupid.h"

#include <algorithm>

namespace korvan {

std::optional<std::uint32_t> startupIdTime(const std::string &id)
{
    const std::size_t mark = id.rfind("_TIME");
    if (mark == std::string::npos || mark + 5 == id.size())
        return std::nullopt;
    std::uint32_t time = 0;
    for (std::size_t at = mark + 5; at < id.size(); ++at) {
        const char c = id[at];
        if (c < '0' || c > '9')
            return std::nullopt;
        // A time past 32 bits counts as none rather than wrapping: 4294967295 is read, 4294967296
        // is not.
        if (__builtin_mul_overflow(time, 10u, &time)
            || __builtin_add_overflow(time, static_cast<std::uint32_t>(c - '0'), &time))
            return std::nullopt;
    }
    return time;
}

std::string startupRemoveMessage(const std::string &id)
{
    std::string message = "remove: ID=\"";
    for (const char c : id) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    return message + '"';
}

std::vector<std::array<char, 20>> startupMessagePieces(const std::string &message)
{
    std::vector<std::array<char, 20>> pieces;
    const std::size_t length = message.size() + 1; // with the NUL
    // Counting the NUL matters at the boundary: 19 characters fit one piece, 20 need a second that
    // is all NULs.
    for (std::size_t start = 0; start < length; start += 20) {
        std::array<char, 20> piece{};
        const std::size_t count = std::min<std::size_t>(20, message.size() - std::min(start, message.size()));
        std::copy_n(message.data() + start, count, piece.data());
        pieces.push_back(piece);
    }
    return pieces;
}

}
