#include "bytefile/io2.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One handle is held at a time and it is closed before a new one is taken,
// so the lowest free handle number is always the first.
constexpr std::int16_t kFirstHandleNumber = 1;

bool isNonNegativeRecord(std::int32_t offset)
{
    [[maybe_unused]] std::int32_t record = 0;
    return offset >= 0 && !__builtin_add_overflow(offset, 1, &record);
}

bool statusOfPath(const QString &path, struct stat &status)
{
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

// The kind of thing the path names (S_IFREG, S_IFIFO, ...), or 0 for nothing.
mode_t kindOfPath(const QString &path)
{
    struct stat status {};
    return statusOfPath(path, status) ? (status.st_mode & S_IFMT) : 0;
}

// Qt reads the bytes of a name that are not UTF-8 as U+FFFD, so such a path
// names another file than the one given (and opening it would create that).
bool mayNameAnotherFile(const QString &path)
{
    return path.contains(QChar::ReplacementCharacter);
}

}

// Shared and never truncated: QFile takes no lock, and ReadWrite alone
// creates a missing file without emptying an existing one.
bool io2::openShared(QFile &toOpen) const
{
    const QString path = toOpen.fileName();
    // An empty path names nothing to open, and QFile would complain on stderr.
    if (path.isEmpty() || mayNameAnotherFile(path))
        return false;
    // Opening a FIFO for reading alone waits for a writer, so it is never held
    // read-only, and only a regular file may fall back to being held so.
    if (access == Access::ReadOnly)
        return kindOfPath(path) != S_IFIFO && toOpen.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return toOpen.open(QIODevice::ReadWrite | QIODevice::Unbuffered)
           || (kindOfPath(path) == S_IFREG && toOpen.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
}

void io2::open_IO_FILE(const QString &path)
{
    if (iFileNum != 0)
        close_IO_FILE();
    iFileNum = kFirstHandleNumber;
    file->setFileName(path);
    openShared(*file);
}

void io2::close_IO_FILE()
{
    file->close();
}

bool io2::statusOfHeldFile(struct stat &status) const
{
    return file->isOpen() && ::fstat(file->handle(), &status) == 0;
}

std::int64_t io2::get_IO_file_size() const
{
    struct stat status {};
    if (!statusOfHeldFile(status))
        return 0;
    if (S_ISBLK(status.st_mode))
        return blockDeviceSize();
    return S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
}

// A block device's st_size is 0; the kernel tells its size on request.
std::int64_t io2::blockDeviceSize() const
{
    std::uint64_t bytes = 0;
    if (::ioctl(file->handle(), BLKGETSIZE64, &bytes) != 0 || bytes > static_cast<std::uint64_t>(INT64_MAX))
        return 0;
    return static_cast<std::int64_t>(bytes);
}

std::int16_t io2::get_IO_file_number() const
{
    return iFileNum;
}

bool io2::hasOffset(std::int32_t offset) const
{
    // A sequential device (a FIFO, a terminal) has no offsets and may block.
    return file->isOpen() && !file->isSequential() && isNonNegativeRecord(offset);
}

// Each byte is one positioned call to the file system: nothing is cached, and
// an unbuffered write is seen by other programs at once.
std::uint8_t io2::READ_IO_BYTE(std::int32_t offset)
{
    char byte = 0;
    if (!hasOffset(offset) || ::pread(file->handle(), &byte, 1, offset) != 1)
        return 0;
    return static_cast<std::uint8_t>(byte);
}

bool io2::WRITE_IO_BYTE(std::int32_t offset, std::uint8_t value)
{
    const char byte = static_cast<char>(value);
    return file->isWritable() && hasOffset(offset) && ::pwrite(file->handle(), &byte, 1, offset) == 1;
}

io2::Hold io2::hold() const
{
    if (iFileNum == 0)
        return Hold::NeverOpened;
    if (!file->isOpen())
        return Hold::NotOpen;
    return file->isWritable() ? Hold::ReadWrite : Hold::ReadOnly;
}

bool io2::pathNamesAnotherFile() const
{
    struct stat held {};
    struct stat named {};
    if (!statusOfHeldFile(held) || !statusOfPath(file->fileName(), named))
        return false;
    return held.st_dev != named.st_dev || held.st_ino != named.st_ino;
}

bool io2::followReplacedFile()
{
    if (!pathNamesAnotherFile())
        return false;
    auto replacement = std::make_unique<QFile>(file->fileName());
    if (!openShared(*replacement))
        return false;
    file = std::move(replacement);
    return true;
}
