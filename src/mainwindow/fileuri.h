#pragma once
// A file named on the command line as a launcher may name it: a path, or a
// file: URI (file:///home/a%20b.bin), which names the same path. Plain rules,
// no toolkit.

#include <optional>
#include <string>

namespace korvan {

struct FileArgument {
    std::optional<std::string> path; // the file's bytes as the system takes them
    std::string sRefusal;            // why the word names no local file
};

// A word without a scheme is the path as given. A file: URI gives its path,
// percent-decoded, when it names no host, "localhost" or `localHost`; another
// host, another scheme ("http://..."), a query or fragment, a path that is not
// absolute, a bad percent sign or an encoded NUL are refused.
FileArgument fileArgumentPath(const std::string &word, const std::string &localHost);

}
