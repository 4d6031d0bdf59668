#pragma once
// The scratch file that a first typed key makes when no file is open: where
// it lies, and its claim.

#include <QString>

#include "bytefile/io2.h"
#include "bytefile/scratchclaim.h"

namespace korvan {

// The program's own folder, or the per-user data folder (made if need be)
// when the program's folder cannot be written.
QString scratchFolder(const QString &programFolder);
// A scratch file claimed in the scratch folder of this program.
ScratchClaim claimScratchFile();
// Opens a claimed scratch file when the key comes with no file open; a
// read-only Korvan makes no file, not even a scratch file. True when opened.
bool openScratchFileWhenNone(io2 &file, bool readOnly);

}
