#include "mainwindow/fileuri.h"

#include <cctype>

#include "support/hexnumbers.h"

namespace korvan {

namespace {

FileArgument refused(const std::string &reason)
{
    return {std::nullopt, reason};
}

std::string lowered(std::string text)
{
    // The cast is needed: tolower is undefined for a negative char, which a byte above 127 may be.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The scheme before "://" (or "file:" before a path), or empty for a plain path.
std::string schemeOf(const std::string &word)
{
    const std::size_t colon = word.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(word[0])))
        return {};
    for (std::size_t n = 1; n < colon; ++n) {
        const auto c = static_cast<unsigned char>(word[n]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    const std::string scheme = lowered(word.substr(0, colon));
    // Only "file:/..." or "scheme://..." are URIs; "notes:v2.bin" is a path.
    if (word.compare(colon, 3, "://") == 0 || (scheme == "file" && word.compare(colon, 2, ":/") == 0))
        return scheme;
    return {};
}

FileArgument decoded(const std::string &path)
{
    std::string bytes;
    for (std::size_t at = 0; at < path.size(); ++at) {
        if (path[at] != '%') {
            bytes += path[at];
            continue;
        }
        // Both digits must lie within the path: "%41" passes with at 0 and size 3, "%4" is
        // refused.
        const int high = at + 2 < path.size() ? hexDigitValue(path[at + 1]) : -1;
        const int low = high >= 0 ? hexDigitValue(path[at + 2]) : -1;
        if (low < 0)
            return refused("a bad percent sign in the file URI");
        const auto byte = static_cast<char>(high * 16 + low);
        // A path handed on as a C string would end at this byte and name another file.
        if (byte == '\0')
            return refused("a NUL byte in the file URI");
        bytes += byte;
        // Skips the two digits; the loop itself steps over the percent sign.
        at += 2;
    }
    return {bytes, {}};
}

}

FileArgument fileArgumentPath(const std::string &word, const std::string &localHost)
{
    const std::string scheme = schemeOf(word);
    if (scheme.empty())
        return {word, {}};
    if (scheme != "file")
        return refused("not a local file: " + scheme + " URI");
    std::string rest = word.substr(5); // after "file:"
    // Looked for before decoding, so a name holding "?" can still come as "%3F".
    if (rest.find_first_of("?#") != std::string::npos)
        return refused("a file URI with a query or fragment");
    if (rest.compare(0, 2, "//") == 0) {
        const std::size_t pathStart = rest.find('/', 2);
        const std::string host = rest.substr(2, pathStart == std::string::npos ? std::string::npos : pathStart - 2);
        const std::string lowHost = lowered(host);
        if (!host.empty() && lowHost != "localhost" && lowHost != lowered(localHost))
            return refused("a file on another host: " + host);
        if (pathStart == std::string::npos)
            return refused("a file URI without a path");
        rest = rest.substr(pathStart);
    }
    return decoded(rest);
}

}
