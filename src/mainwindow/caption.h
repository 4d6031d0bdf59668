#pragma once
// The main window's caption: the held file's shortened path where it is now,
// and how it is held when not read-write.

#include <QString>

class io2;

namespace korvan {

// "…/name.bin", with " [deleted]" when no name leads to it, then
// " [read-only]" or " [cannot open]".
QString captionOf(const io2 &file);

}
