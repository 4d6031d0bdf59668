#pragma once
// File names. A name is bytes, and the system opens exactly those; the
// program carries it as UTF-16 text that gives the bytes back: what is UTF-8
// reads as its characters, and each byte that is not part of a UTF-8
// character stands as one lone low surrogate, U+DC80 to U+DCFF, which no
// UTF-8 text can hold. So a name that is not UTF-8 opens its own file, never
// the one its replacement characters would name.

#include <optional>
#include <string>

namespace korvan {

std::u16string fileNameText(const std::string &bytes);
std::string fileNameBytes(const std::u16string &text);
// The name as it is shown: each byte that was not UTF-8 as U+FFFD.
std::u16string shownFileName(const std::u16string &text);

// Where the held file is now. `nameNow` is the name the system gives the
// open file (on Linux, /proc/self/fd/N), when that name leads to the file.
struct HeldFilePlace {
    std::u16string name;
    bool bNameless = false; // no name is known to lead to it: deleted
};
// The name it was opened by, while that leads to it (the caption keeps the
// form the user gave); else its name now, after a rename; else none.
HeldFilePlace placeOfHeldFile(const std::u16string &openedAs, bool openedAsLeadsToIt,
                              const std::optional<std::u16string> &nameNow);

}
