/*
 * Asks the file for its place once, so name and deleted mark come from the same answer.
 */
#include "mainwindow/caption.h"

#include "bytefile/io2.h"
#include "bytefile/qtfilename.h"
#include "mainwindow/pathtext.h"

namespace korvan {

QString captionOf(const io2 &file)
{
    const HeldFilePlace place = file.place();
    const QString shown = shownFileName(textOfFileName(place.name));
    QString shortened = QString::fromStdU32String(shortenPath(shown.toStdU32String()));
    // Added after the shortening, so the mark stays whole; a nameless read-only file ends in "
    // [deleted] [read-only]".
    if (place.bNameless)
        shortened += QStringLiteral(" [deleted]");
    switch (file.hold()) {
    case io2::Hold::ReadOnly:
        return shortened + QStringLiteral(" [read-only]");
    case io2::Hold::NotOpen:
        return shortened + QStringLiteral(" [cannot open]");
    default:
        return shortened;
    }
}

}
