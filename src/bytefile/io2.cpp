#include "bytefile/io2.h"

#include "bytefile/qtfilename.h"

#include <linux/fs.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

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
    return ::stat(korvan::bytesOfFileName(path).constData(), &status) == 0;
}

// The kind of thing the descriptor stands for (S_IFREG, S_IFIFO, ...), or 0.
mode_t kindOf(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// An open never waits (for a FIFO's writer, a device, another program's
// lease): the kind of what was opened is checked on the descriptor, since the
// name may stand for something else by then.
int openWithoutWaiting(const QByteArray &path, int flags)
{
    return ::open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

// The descriptor when it stands for a thing of a kind that may be held so;
// -1, and closed, otherwise.
template <typename KindTest>
int keptIfKind(int descriptor, KindTest mayBeHeld)
{
    if (descriptor < 0 || mayBeHeld(kindOf(descriptor)))
        return descriptor;
    ::close(descriptor);
    return -1;
}

// Reads and writes of a held file wait as usual.
bool waitsAsUsual(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

io2::Identity identityOf(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return {};
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

QIODevice::OpenMode openModeOf(int descriptor)
{
    const bool writable = (::fcntl(descriptor, F_GETFL) & O_ACCMODE) == O_RDWR;
    return (writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered;
}

}

// Shared and never truncated: no lock is taken, and a missing file is
// created without emptying an existing one. A descriptor, or -1.
int io2::openShared(const QString &path) const
{
    if (path.isEmpty())
        return -1;
    const QByteArray encoded = korvan::bytesOfFileName(path);
    // Read alone, a FIFO would wait for a writer, so it is never held
    // read-only; and a folder is no file.
    if (access == Access::ReadOnly)
        return keptIfKind(openWithoutWaiting(encoded, O_RDONLY),
                          [](mode_t kind) { return kind != S_IFIFO && kind != S_IFDIR; });
    const int readWrite = openWithoutWaiting(encoded, O_RDWR | O_CREAT);
    if (readWrite >= 0)
        return readWrite;
    // Only a regular file may fall back to being held read-only.
    return keptIfKind(openWithoutWaiting(encoded, O_RDONLY), [](mode_t kind) { return kind == S_IFREG; });
}

// Takes the descriptor over, closing it when it cannot be held; true when the
// held file is the descriptor's now.
bool io2::holdDescriptor(int descriptor)
{
    if (descriptor < 0)
        return false;
    auto held = std::make_unique<QFile>();
    if (!waitsAsUsual(descriptor) || !held->open(descriptor, openModeOf(descriptor), QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    file = std::move(held);
    identity = identityOf(file->handle());
    return true;
}

void io2::takeHandleNumber()
{
    if (iFileNum != 0)
        close_IO_FILE();
    iFileNum = kFirstHandleNumber;
}

void io2::open_IO_FILE(const QString &path)
{
    takeHandleNumber();
    name = path;
    bClaimed = false;
    holdDescriptor(openShared(path));
}

void io2::openClaimed_IO_FILE(ScratchClaim claim)
{
    takeHandleNumber();
    name = korvan::textOfFileName(QByteArray::fromStdString(claim.path()));
    bClaimed = true;
    holdDescriptor(claim.takeDescriptor());
}

void io2::close_IO_FILE()
{
    file->close();
}

bool io2::statusOfHeldFile(struct stat &status) const
{
    return file->isOpen() && ::fstat(file->handle(), &status) == 0;
}

// Asked of the file once, as it is taken: the steering's state reads it after
// every change shown.
io2::Identity io2::heldIdentity() const
{
    return file->isOpen() ? identity : Identity{};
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
    return WRITE_IO_BYTES(offset, &value, 1);
}

// Every byte written needs a record, the last one's included.
bool io2::isWritableAt(std::int32_t offset, std::size_t count) const
{
    std::int32_t last = 0;
    return file->isWritable() && count >= 1 && count <= 8
           && !__builtin_add_overflow(offset, static_cast<std::int32_t>(count - 1), &last) && hasOffset(offset)
           && hasOffset(last);
}

// A value is one positioned call, as a byte is: another program reads all of
// it or none of it.
bool io2::WRITE_IO_BYTES(std::int32_t offset, const std::uint8_t *bytes, std::size_t count)
{
    const auto length = static_cast<ssize_t>(count);
    return isWritableAt(offset, count) && ::pwrite(file->handle(), bytes, count, offset) == length;
}

io2::Hold io2::hold() const
{
    if (iFileNum == 0)
        return Hold::NeverOpened;
    if (!file->isOpen())
        return Hold::NotOpen;
    return file->isWritable() ? Hold::ReadWrite : Hold::ReadOnly;
}

// Only the name is looked at: the held file is the one its identity names.
bool io2::pathNamesAnotherFile() const
{
    struct stat named {};
    if (!file->isOpen() || !statusOfPath(name, named))
        return false;
    return !isHeldFile(named);
}

bool io2::leadsToHeldFile(const QString &path) const
{
    struct stat named {};
    return file->isOpen() && statusOfPath(path, named) && isHeldFile(named);
}

bool io2::isHeldFile(const struct stat &status) const
{
    return static_cast<std::uint64_t>(status.st_dev) == identity.device
           && static_cast<std::uint64_t>(status.st_ino) == identity.inode;
}

// The name the kernel gives the open file; for one that lost its name, that
// name with " (deleted)", which leads nowhere or to another file.
QString io2::nameOfHeldFile() const
{
    const std::string link = "/proc/self/fd/" + std::to_string(file->handle());
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target)
        return {};
    return korvan::textOfFileName(QByteArray(target, static_cast<qsizetype>(length)));
}

korvan::HeldFilePlace io2::place() const
{
    const bool openedAsLeads = !file->isOpen() || leadsToHeldFile(name);
    std::optional<std::u16string> nameNow;
    if (!openedAsLeads) {
        const QString now = nameOfHeldFile();
        if (!now.isEmpty() && leadsToHeldFile(now))
            nameNow = now.toStdU16String();
    }
    return korvan::placeOfHeldFile(name.toStdU16String(), openedAsLeads, nameNow);
}

// A claimed file is followed only into a file that this program claims too.
int io2::openReplacement() const
{
    if (bClaimed)
        return ScratchClaim::claimFileAt(korvan::bytesOfFileName(name).toStdString()).takeDescriptor();
    return openShared(name);
}

bool io2::followReplacedFile()
{
    return pathNamesAnotherFile() && holdDescriptor(openReplacement());
}
