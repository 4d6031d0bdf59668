#pragma once
// The one file the editor works on: held open shared for reading and writing
// (or for reading alone, when asked), read and written one byte at a time by
// 0-based offset, with nothing cached.
// No operation reports an error: reads give 0, the size gives 0, and a write
// that did not reach the file returns false.

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

#include "bytefile/bytesource.h"
#include "bytefile/filename.h"
#include "bytefile/scratchclaim.h"

struct stat;

class io2 : public korvan::ByteSource {
public:
    enum class Hold { NeverOpened, ReadWrite, ReadOnly, NotOpen };
    // ReadOnly holds every file read-only, whatever its permissions, and
    // creates none.
    enum class Access { ReadWrite, ReadOnly };

    explicit io2(Access access = Access::ReadWrite) : access(access) {}

    // The path as bytefile/qtfilename.h carries a name: its bytes are opened.
    void open_IO_FILE(const QString &path);
    // Holds the file that the claim opened and locked, under the claim's
    // name; when the claim holds none, holds nothing, as a failed open.
    void openClaimed_IO_FILE(ScratchClaim claim);
    void close_IO_FILE();
    std::int64_t get_IO_file_size() const override;
    std::int16_t get_IO_file_number() const;
    std::uint8_t READ_IO_BYTE(std::int32_t offset) override;
    bool WRITE_IO_BYTE(std::int32_t offset, std::uint8_t value) override;
    bool WRITE_IO_BYTES(std::int32_t offset, const std::uint8_t *bytes, std::size_t count) override;

    // How the file is held: read-write, read-only, or not open after an attempt.
    Hold hold() const;

    // When another program has put a new file under the held file's name (a
    // save by rename), holds the new file instead; true when it did. A file
    // that is only deleted stays held, and so does the held file while the
    // name stands for something that cannot be opened (a folder, another
    // user's file): a later call tries again. A claimed file is left only
    // for a new file that this program claims in turn, never for one that
    // another program claims.
    bool followReplacedFile() override;
    QString heldPath() const { return name; }
    // Where the held file is now; while none is held, the path tried last.
    korvan::HeldFilePlace place() const;
    // The held file's descriptor, for watching it; -1 when none is held.
    int heldDescriptor() const { return file->handle(); }
    // The device and inode of the file held, as its descriptor gave them when
    // it was opened or followed (a descriptor's file never changes); 0 and 0
    // while none is.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    Identity heldIdentity() const;

private:
    void takeHandleNumber();
    bool hasOffset(std::int32_t offset) const;
    bool isWritableAt(std::int32_t offset, std::size_t count) const;
    bool pathNamesAnotherFile() const;
    bool leadsToHeldFile(const QString &path) const;
    bool isHeldFile(const struct stat &status) const;
    QString nameOfHeldFile() const;
    bool statusOfHeldFile(struct stat &status) const;
    std::int64_t blockDeviceSize() const;

    int openShared(const QString &path) const;
    int openReplacement() const;
    bool holdDescriptor(int descriptor);

    Access access;
    std::unique_ptr<QFile> file = std::make_unique<QFile>();
    QString name;
    bool bClaimed = false;
    std::int16_t iFileNum = 0;
    Identity identity;
};
