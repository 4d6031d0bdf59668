#pragma once
// What a drop on the main window carries: the file it opens.

#include <QString>

class QMimeData;

namespace korvan {

// The first URL's path when it is a local file, as a name that gives its
// bytes back (bytefile/qtfilename.h); empty when the data names no local file.
QString droppedFilePath(const QMimeData *data);

}
