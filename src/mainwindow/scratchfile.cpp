/*
 * Chooses a writable folder, claims a scratch file there and hands the claim to the file object
 * when none is open.
 */
#include "mainwindow/scratchfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "bytefile/qtfilename.h"
#include "mainwindow/pathtext.h"

namespace korvan {

QString scratchFolder(const QString &programFolder)
{
    if (QFileInfo(programFolder).isDir() && QFileInfo(programFolder).isWritable())
        return programFolder;
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(dataFolder);
    return dataFolder;
}

ScratchClaim claimScratchFile()
{
    const QString folder = scratchFolder(QCoreApplication::applicationDirPath());
    // The separator is added in UTF-32, and only the finished path is turned into file name bytes.
    const QString withSeparator = QString::fromStdU32String(Add_BackSlash(folder.toStdU32String()));
    return ScratchClaim::claimIn(bytesOfFileName(withSeparator).toStdString());
}

bool openScratchFileWhenNone(io2 &file, bool readOnly)
{
    // File number 0 means no file is open; returning before the claim leaves no stray scratch file
    // behind.
    if (file.get_IO_file_number() != 0 || readOnly)
        return false;
    // The file held is the very one the claim checked, never one reached
    // through its name again.
    file.openClaimed_IO_FILE(claimScratchFile());
    return true;
}

}
