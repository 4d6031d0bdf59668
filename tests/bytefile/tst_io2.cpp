// The shared byte file: single-byte reads and writes by offset on a file that
// other processes read and write at the same time.
#include <QtTest>

#include "bytefile/io2.h"
#include "bytefile/qtfilename.h"
#include "support/testkit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <QScopeGuard>

using testkit::bytesOnDisk;
using testkit::writeBytes;

// Lets io2::Hold be a column type, as in badTargetShowsEmptyFile_data.
Q_DECLARE_METATYPE(io2::Hold)

char *toString(io2::Hold hold)
{
    // QCOMPARE finds this overload through the argument's type and frees the returned text, which
    // therefore has to be an allocated copy from QTest::toString and not a literal.
    switch (hold) {
    case io2::Hold::NeverOpened: return QTest::toString("NeverOpened");
    case io2::Hold::ReadWrite: return QTest::toString("ReadWrite");
    case io2::Hold::ReadOnly: return QTest::toString("ReadOnly");
    case io2::Hold::NotOpen: return QTest::toString("NotOpen");
    }
    return QTest::toString(static_cast<int>(hold));
}

namespace {

// Only ends a helper process that blocks; no result depends on how fast anything runs.
constexpr int kHangGuardMs = 60000;

// Ten different bytes, none of them 0: a wrong offset shows up as a wrong value, and a 0 read
// within the first ten offsets means that the byte was not found.
const QByteArray kTenBytes("\x10\x21\x32\x43\x54\x65\x76\x87\x98\xA9", 10);

// What io2 reads at offsets 0 .. count - 1, one call a byte.
QByteArray readThroughIo2(io2 &file, int count)
{
    // io2 reports no end of file here, it gives 0 past the last byte. Callers therefore ask for a
    // few bytes more than the file has and expect zeros after the contents.
    QByteArray bytes;
    for (std::int32_t offset = 0; offset < count; ++offset)
        bytes.append(static_cast<char>(file.READ_IO_BYTE(offset)));
    return bytes;
}

// Asks the kernel and not io2, so a descriptor that io2 forgot to close is found as well. The
// links in /proc/self/fd hold resolved paths, so the path is resolved first; it has to exist for
// that.
bool isHeldByThisProcess(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    const QFileInfoList descriptors =
        QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &descriptor : descriptors) {
        if (descriptor.symLinkTarget() == target)
            return true;
    }
    return false;
}

// Bytes that someone wrote into the FIFO and nobody has read yet.
qint64 bytesWaitingInFifo(const QString &path)
{
    // Without O_NONBLOCK, opening a FIFO for reading would wait until somebody opens it for
    // writing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    char buffer[16];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    // The read gives 0 when there is no writer and -1 when a writer has sent nothing; both count
    // as nothing waiting. The -1 above means that the FIFO could not be opened. Reading takes the
    // bytes out, so a second call does not see them again.
    return got > 0 ? got : 0;
}

// Runs another program on the files; its standard output, or a text telling how it failed.
QByteArray runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    // A failure comes back as a text in parentheses in place of the output, so the caller's
    // comparison fails and prints the reason.
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted(kHangGuardMs))
        return "(did not start: " + program.toUtf8() + ")";
    tool.write(input);
    // Gives the program the end of its input; one that reads until then would otherwise run into
    // the hang guard.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(kHangGuardMs)) {
        tool.kill();
        // Waits for the end of the killed process, so that the QProcess is not destroyed while it
        // still runs.
        tool.waitForFinished();
        return "(blocked: " + program.toUtf8() + ")";
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return "(failed: " + tool.readAllStandardError() + ")";
    return tool.readAllStandardOutput();
}

// Runs the io2 probe as an unprivileged user: nobody when this test runs as
// root, for whom permission bits refuse nothing, else the current user. The
// first line is the probe's effective user id.
QStringList runProbeUnprivileged(const QString &path, const QStringList &steps)
{
    // "euid" is put before the caller's steps, so the first line of the output is the user id and
    // the caller has to take it off before comparing results.
    QStringList arguments = QStringList{path, "euid"} + steps;
    QString program = KORVAN_IO2PROBE;
    if (testkit::runningAsRoot()) {
        // The probe and its arguments become arguments of setpriv, which changes the user and then
        // runs the probe.
        arguments = testkit::asNobody(program, arguments);
        program = "setpriv";
    }
    QProcess probe;
    // The root folder can be entered by other users, which need not be true of the folder this
    // test was started in.
    probe.setWorkingDirectory(QDir::rootPath());
    probe.start(program, arguments);
    if (!probe.waitForStarted(kHangGuardMs))
        return {"(probe did not start)"};
    if (!probe.waitForFinished(kHangGuardMs)) {
        probe.kill();
        probe.waitForFinished();
        return {"(probe blocked)", QString::fromUtf8(probe.readAllStandardOutput())};
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return {"(probe failed)", QString::fromUtf8(probe.readAllStandardError())};
    return QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// chmod sets exactly the bits given, while a mode passed on creating a file is cut by the umask.
bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A failed open must look like an empty file that takes no writes.
void checkShowsEmptyFileTakingNoWrites(io2 &file, io2::Hold hold)
{
    // The number is set by a failed open as well, so hold() is what tells whether there is a file.
    // A failed check in here leaves just this function, which is why callers with more to do ask
    // QTest::currentTestFailed().
    QVERIFY(file.get_IO_file_number() != 0);
    QCOMPARE(file.hold(), hold);
    QCOMPARE(file.get_IO_file_size(), std::int64_t{0});
    QCOMPARE(file.READ_IO_BYTE(0), std::uint8_t{0});
    QCOMPARE(file.READ_IO_BYTE(5), std::uint8_t{0});
    QCOMPARE(file.WRITE_IO_BYTE(0, 0x5A), false);
    QCOMPARE(file.WRITE_IO_BYTE(5, 0x5A), false);
    // The write of several bytes is a separate entry point and has to refuse as well.
    const std::uint8_t value[] = {0xE8, 0x03};
    QCOMPARE(file.WRITE_IO_BYTES(0, value, 2), false);
    // Read once more after the refused writes, in case one of them was remembered without reaching
    // a file.
    QCOMPARE(file.READ_IO_BYTE(0), std::uint8_t{0});
    QCOMPARE(file.get_IO_file_size(), std::int64_t{0});
}

// The path of one kind of bad target, made inside folder.
QString makeBadTarget(const QString &kind, const QString &folder)
{
    if (kind == "folder") {
        QDir(folder).mkdir("folder");
        return folder + "/folder";
    }
    if (kind == "missing folder")
        return folder + "/missing/file.bin";
    if (kind == "fifo") {
        const QString path = folder + "/fifo";
        return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0 ? path : QString("(no fifo)");
    }
    // Other kinds are themselves the path to open, such as "/dev/zero".
    return kind;
}

// Whether a lock can be had on the file at the path now, by another open file.
bool isFreeToLock(const QString &path)
{
    // A flock lock belongs to the open file and not to the process, so this second open competes
    // with io2's lock just as another program would.
    const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (other < 0)
        return false;
    // Non-blocking, so a held lock gives an answer and no wait. A lock obtained here is given up
    // again by the close below.
    const bool free = ::flock(other, LOCK_EX | LOCK_NB) == 0;
    ::close(other);
    return free;
}

// What renaming `kind` over a held name puts there: a file holding "NEW",
// locked for the test's life as another program locks its scratch file, or
// an entry that leads to `kept`. Its path before the rename.
QString makeReplacement(const QString &kind, const QString &folder, const QString &kept, int &lockedDescriptor)
{
    // An empty result means that the replacement could not be made. It is built under a name of
    // its own because the caller renames it over the held one in a single step.
    const QString path = folder + "/replacement";
    const QByteArray name = QFile::encodeName(path);
    if (kind == "link to a file")
        return ::symlink(QFile::encodeName(kept).constData(), name.constData()) == 0 ? path : QString();
    if (kind == "another name of a file")
        return ::link(QFile::encodeName(kept).constData(), name.constData()) == 0 ? path : QString();
    if (!writeBytes(path, "NEW"))
        return {};
    if (kind == "file another program locks") {
        // The descriptor stays open on purpose, since closing it would end the lock. The caller
        // owns it from here and closes it.
        lockedDescriptor = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        return lockedDescriptor >= 0 && ::flock(lockedDescriptor, LOCK_EX | LOCK_NB) == 0 ? path : QString();
    }
    return path;
}

}

// Tests with a partner ending in _data are run once for each row of that table. init and cleanup
// are run around every such row, so rows do not see each other's files.
class TestIo2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void beforeAnyOpenEverythingIsZero_data();
    void beforeAnyOpenEverythingIsZero();
    void openingMissingPathCreatesEmptyFile();
    void openingExistingFileKeepsContents();
    void readsTenByteFile_data();
    void readsTenByteFile();
    void writesTenByteFile_data();
    void writesTenByteFile();
    void writesValuesInOneAccess_data();
    void writesValuesInOneAccess();
    void secondOpenClosesFirstFile();
    void closeKeepsNumberAndEndsAccess();
    void seesChangesOfAnotherProcess_data();
    void seesChangesOfAnotherProcess();
    void anotherProcessSeesWritesAtOnce_data();
    void anotherProcessSeesWritesAtOnce();
    void badTargetShowsEmptyFile_data();
    void badTargetShowsEmptyFile();
    void permissionsOfUnprivilegedUser_data();
    void permissionsOfUnprivilegedUser();
    void sparseFileOf4GiB();
    void followsFileReplacedUnderItsName();
    void keepsFileThatWasOnlyDeleted();
    void identityIsTheHeldFilesAcrossFollowsAndDeletes();
    void opensTheBytesOfItsName_data();
    void opensTheBytesOfItsName();
    void placeIsWhereTheHeldFileIs();
    void followsSaveThatKeepsTheOldFileAsBackup();
    void blockDeviceHasItsSize();
    void readOnlyAccessWritesNothing();
    void readOnlyAccessCreatesNothing_data();
    void readOnlyAccessCreatesNothing();
    void readOnlyAccessFollowsReplacedFileReadOnly();
    void holdsTheClaimedFileWhateverItsNameBecomes();
    void followsReplacedFileOnlyIntoAFileItMayClaim_data();
    void followsReplacedFileOnlyIntoAFileItMayClaim();
    void claimOfNothingShowsEmptyFileUnderItsName();

private:
    // `name` in this test's folder, holding kTenBytes; its path.
    QString tenByteFile(const QString &name) const { return testkit::writeFixture(*dir, name, kTenBytes); }
    // The same, held open by `file`.
    QString openTenByteFile(io2 &file, const QString &name) const;

    // A new folder for each test function and row.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestIo2::init()
{
    dir = std::make_unique<QTemporaryDir>();
    // When this fails, Qt Test skips the test function, so the tests can rely on having a folder.
    QVERIFY(dir->isValid());
}

void TestIo2::cleanup()
{
    // Removes the folder with its contents. The io2 objects are locals of the test functions, so
    // they have let go of their files by now.
    dir.reset();
}

QString TestIo2::openTenByteFile(io2 &file, const QString &name) const
{
    const QString path = tenByteFile(name);
    file.open_IO_FILE(path);
    return path;
}

// The offsets include a negative one and the highest 32-bit value, since the answer without a file
// must not depend on the offset.
void TestIo2::beforeAnyOpenEverythingIsZero_data()
{
    QTest::addColumn<int>("offset");

    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("1000") << 1000;
    QTest::newRow("-1") << -1;
    QTest::newRow("2147483647") << 2147483647;
}

void TestIo2::beforeAnyOpenEverythingIsZero()
{
    QFETCH(int, offset);

    io2 file;
    // The number 0 belongs to the time before the first open; after that it stays different from
    // 0, even when an open fails.
    QCOMPARE(file.get_IO_file_number(), std::int16_t{0});
    QCOMPARE(file.hold(), io2::Hold::NeverOpened);
    QCOMPARE(file.READ_IO_BYTE(offset), std::uint8_t{0});
    QCOMPARE(file.get_IO_file_size(), std::int64_t{0});
    QCOMPARE(file.WRITE_IO_BYTE(offset, 0x5A), false);

    file.close_IO_FILE();
    QCOMPARE(file.get_IO_file_number(), std::int16_t{0});
    // A close without an earlier open leaves the state at NeverOpened and does not turn it into
    // NotOpen.
    QCOMPARE(file.hold(), io2::Hold::NeverOpened);
}

void TestIo2::openingMissingPathCreatesEmptyFile()
{
    const QString path = dir->filePath("new.bin");
    QVERIFY(!QFileInfo::exists(path));

    io2 file;
    file.open_IO_FILE(path);
    QVERIFY(file.get_IO_file_number() != 0);
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), qint64{0});
    QCOMPARE(file.get_IO_file_size(), std::int64_t{0});
    QCOMPARE(file.READ_IO_BYTE(0), std::uint8_t{0});
    QCOMPARE(file.READ_IO_BYTE(7), std::uint8_t{0});
    // Looked at again after the reads past the end, which must not make the file grow.
    QCOMPARE(QFileInfo(path).size(), qint64{0});
}

void TestIo2::openingExistingFileKeepsContents()
{
    io2 file;
    const QString path = openTenByteFile(file, "ten.bin");
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    QCOMPARE(bytesOnDisk(path), kTenBytes);
    QCOMPARE(file.get_IO_file_size(), std::int64_t{10});
    QCOMPARE(readThroughIo2(file, 10), kTenBytes);

    file.close_IO_FILE();
    // Neither opening, reading nor closing may change the file.
    QCOMPARE(bytesOnDisk(path), kTenBytes);
}

void TestIo2::readsTenByteFile_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");

    QTest::newRow("first 0") << 0 << 0x10;
    QTest::newRow("inside 5") << 5 << 0x65;
    QTest::newRow("last 9") << 9 << 0xA9;
    // A 0 stands for "no byte here" as well as for a zero byte; the file size tells the two apart.
    QTest::newRow("at the end 10") << 10 << 0;
    QTest::newRow("far past the end 1000") << 1000 << 0;
    QTest::newRow("-1") << -1 << 0;
    // Written as a difference because 2147483648 does not fit an int before the minus sign is
    // applied.
    QTest::newRow("lowest -2147483648") << -2147483647 - 1 << 0;
    QTest::newRow("highest 2147483647") << 2147483647 << 0;
}

void TestIo2::readsTenByteFile()
{
    QFETCH(int, offset);
    QFETCH(int, value);

    io2 file;
    const QString path = openTenByteFile(file, "ten.bin");
    QCOMPARE(file.READ_IO_BYTE(offset), static_cast<std::uint8_t>(value));
    QCOMPARE(file.get_IO_file_size(), std::int64_t{10});
    QCOMPARE(bytesOnDisk(path), kTenBytes);
}

void TestIo2::writesTenByteFile_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("first 0 to 00") << 0 << 0x00 << true
        << QByteArray("\x00\x21\x32\x43\x54\x65\x76\x87\x98\xA9", 10);
    QTest::newRow("inside 3") << 3 << 0xEE << true
        << QByteArray("\x10\x21\x32\xEE\x54\x65\x76\x87\x98\xA9", 10);
    QTest::newRow("last 9") << 9 << 0xFF << true
        << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\x98\xFF", 10);
    QTest::newRow("at the end 10 grows to 11") << 10 << 0x5A << true
        << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\x98\xA9\x5A", 11);
    // The file had offsets 0 to 9. The write at 20 adds ten zero bytes at 10 to 19 and then its
    // own, 21 bytes in all.
    QTest::newRow("past the end 20 grows to 21, the gap reads 0") << 20 << 0x5A << true
        << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\x98\xA9"
                      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x5A", 21);
    QTest::newRow("-1 writes nothing") << -1 << 0x5A << false << kTenBytes;
    QTest::newRow("lowest -2147483648 writes nothing") << -2147483647 - 1 << 0x5A << false << kTenBytes;
    // The highest 32-bit offset is refused although the disk might take it. The last offset that
    // takes a byte is 2147483646, which sparseFileOf4GiB uses.
    QTest::newRow("highest 2147483647 writes nothing") << 2147483647 << 0x5A << false << kTenBytes;
}

void TestIo2::writesTenByteFile()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(bool, written);
    QFETCH(QByteArray, contents);

    io2 file;
    const QString path = openTenByteFile(file, "ten.bin");
    QCOMPARE(file.WRITE_IO_BYTE(offset, static_cast<std::uint8_t>(value)), written);
    QCOMPARE(file.get_IO_file_size(), static_cast<std::int64_t>(contents.size()));
    QCOMPARE(bytesOnDisk(path), contents);
    // Reads two bytes more than expected, so that the zeros after the end are checked along with
    // the contents.
    QCOMPARE(readThroughIo2(file, contents.size() + 2), contents + QByteArray(2, '\0'));
}

void TestIo2::writesValuesInOneAccess_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("two bytes inside") << 3 << QByteArray("\xE8\x03", 2) << true
        << QByteArray("\x10\x21\x32\xE8\x03\x65\x76\x87\x98\xA9", 10);
    QTest::newRow("four bytes at the start") << 0 << QByteArray("\x01\x02\x03\x04", 4) << true
        << QByteArray("\x01\x02\x03\x04\x54\x65\x76\x87\x98\xA9", 10);
    QTest::newRow("one byte, as WRITE_IO_BYTE") << 9 << QByteArray("\x00", 1) << true
        << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\x98\x00", 10);
    // Four bytes from offset 8 replace the last two and add two more: 8 + 4 = 12.
    QTest::newRow("across the end: grows to 12") << 8 << QByteArray("\xAA\xBB\xCC\xDD", 4) << true
        << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\xAA\xBB\xCC\xDD", 12);
    // Offsets 10 and 11 are the gap; the value goes to 12 and 13.
    QTest::newRow("past the end: the gap reads 0") << 12 << QByteArray("\x5A\x5B", 2) << true
        << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\x98\xA9\x00\x00\x5A\x5B", 14);
    QTest::newRow("-1 writes nothing") << -1 << QByteArray("\x5A\x5B", 2) << false << kTenBytes;
    // A write of no bytes counts as not written, so the caller gets false although nothing went
    // wrong on disk.
    QTest::newRow("no bytes write nothing") << 0 << QByteArray() << false << kTenBytes;
    // 65537 is one byte over 64 KiB. Too long a value is refused as a whole and not cut to a
    // length that would fit.
    QTest::newRow("more than a paste writes nothing") << 0 << QByteArray(65537, '\x01') << false << kTenBytes;
    QTest::newRow("a paste of five bytes") << 2 << QByteArray("\x01\x02\x03\x04\x05", 5) << true
                                           << QByteArray("\x10\x21\x01\x02\x03\x04\x05\x87\x98\xA9", 10);
    QTest::newRow("eight bytes at 2") << 2 << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8) << true
        << QByteArray("\x10\x21\x01\x02\x03\x04\x05\x06\x07\x08", 10);
    // The last of the eight bytes would fall on 2147483640 + 7 = 2147483647, the offset that takes
    // no byte, so the seven before it are not written either.
    QTest::newRow("eight at 7FFFFFF8: nothing") << 2147483640 << QByteArray(8, '\x01') << false << kTenBytes;
    QTest::newRow("the last byte at 7FFFFFFF: nothing") << 2147483646 << QByteArray("\x5A\x5B", 2) << false
        << kTenBytes;
    QTest::newRow("at 7FFFFFFF: nothing") << 2147483647 << QByteArray("\x5A", 1) << false << kTenBytes;
    // Here the last offset would be 2147483645 + 3 = 2147483648, which no longer fits 32 signed
    // bits. The range check has to be done so that this sum does not overflow.
    QTest::newRow("four at 7FFFFFFD: nothing") << 2147483645 << QByteArray("\x01\x02\x03\x04", 4) << false
        << kTenBytes;
}

void TestIo2::writesValuesInOneAccess()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, value);
    QFETCH(bool, written);
    QFETCH(QByteArray, contents);

    io2 file;
    const QString path = openTenByteFile(file, "ten.bin");
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(value.constData());
    QCOMPARE(file.WRITE_IO_BYTES(offset, bytes, static_cast<std::size_t>(value.size())), written);
    QCOMPARE(file.get_IO_file_size(), static_cast<std::int64_t>(contents.size()));
    // For the refused rows this shows that no part of the value reached the file.
    QCOMPARE(bytesOnDisk(path), contents);
}

void TestIo2::secondOpenClosesFirstFile()
{
    const QString first = tenByteFile("first.bin");
    const QString second = dir->filePath("second.bin");
    QVERIFY(writeBytes(second, QByteArray("\xB0\xB1\xB2", 3)));

    io2 file;
    file.open_IO_FILE(first);
    QCOMPARE(file.READ_IO_BYTE(0), std::uint8_t{0x10});
    // Shows that the lookup finds a held file, without which the opposite check after the second
    // open would prove little.
    QVERIFY(isHeldByThisProcess(first));

    file.open_IO_FILE(second);
    QVERIFY(file.get_IO_file_number() != 0);
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    QVERIFY(!isHeldByThisProcess(first));
    QVERIFY(isHeldByThisProcess(second));
    QCOMPARE(file.get_IO_file_size(), std::int64_t{3});
    // The first file has bytes at offsets 3 to 5, so anything kept from it would show here in
    // place of the zeros.
    QCOMPARE(readThroughIo2(file, 6), QByteArray("\xB0\xB1\xB2\x00\x00\x00", 6));

    QCOMPARE(file.WRITE_IO_BYTE(1, 0x01), true);
    QCOMPARE(bytesOnDisk(second), QByteArray("\xB0\x01\xB2", 3));
    // The write after the second open must go to the second file alone.
    QCOMPARE(bytesOnDisk(first), kTenBytes);
}

void TestIo2::closeKeepsNumberAndEndsAccess()
{
    io2 file;
    const QString path = openTenByteFile(file, "ten.bin");
    const std::int16_t number = file.get_IO_file_number();
    QVERIFY(number != 0);

    file.close_IO_FILE();
    // The number outlives the close, so a number other than 0 does not mean that a file is open.
    QCOMPARE(file.get_IO_file_number(), number);
    QVERIFY(!isHeldByThisProcess(path));
    checkShowsEmptyFileTakingNoWrites(file, io2::Hold::NotOpen);
    // The checks above are in a helper, whose failure does not end this function by itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bytesOnDisk(path), kTenBytes);

    // A second close is allowed and changes neither the number nor the state.
    file.close_IO_FILE();
    QCOMPARE(file.get_IO_file_number(), number);
    QCOMPARE(file.hold(), io2::Hold::NotOpen);
}

void TestIo2::seesChangesOfAnotherProcess_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("pathRemains");
    QTest::addColumn<QByteArray>("contents");

    // conv=notrunc keeps the bytes behind the changed one; without it dd would first cut the file
    // off at offset 5.
    QTest::newRow("byte 5 changed")
        << "dd" << QStringList{"of=%1", "bs=1", "seek=5", "count=1", "conv=notrunc", "status=none"}
        << QByteArray("\x77") << true << QByteArray("\x10\x21\x32\x43\x54\x77\x76\x87\x98\xA9", 10);
    // The word after the script becomes $0 and the path $1, so the path needs no quoting inside
    // the script text.
    QTest::newRow("three bytes appended")
        << "sh" << QStringList{"-c", "printf ABC >> \"$1\"", "sh", "%1"}
        << QByteArray() << true << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\x98\xA9" "ABC", 13);
    QTest::newRow("truncated to 0")
        << "truncate" << QStringList{"-s", "0", "%1"} << QByteArray() << true << QByteArray();
    // Deleting takes away the name; the file itself lives on as long as somebody holds it open, so
    // the contents stay the same.
    QTest::newRow("deleted, the held file still answers")
        << "rm" << QStringList{"%1"} << QByteArray() << false << kTenBytes;
}

void TestIo2::seesChangesOfAnotherProcess()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(bool, pathRemains);
    QFETCH(QByteArray, contents);

    io2 file;
    const QString path = openTenByteFile(file, "shared.bin");
    // Every byte read once before the change, so that nothing kept from it can hide the change.
    QCOMPARE(readThroughIo2(file, 12), kTenBytes + QByteArray(2, '\0'));
    QCOMPARE(file.get_IO_file_size(), std::int64_t{10});

    // The programs print nothing when they succeed, so an empty result is success and a text from
    // runTool names the failure.
    QCOMPARE(runTool(program, arguments.replaceInStrings("%1", path), input), QByteArray());
    QCOMPARE(QFileInfo::exists(path), pathRemains);

    // The changes come from outside through the same file, so io2 keeps its hold and sees them
    // without opening again.
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    QCOMPARE(file.get_IO_file_size(), static_cast<std::int64_t>(contents.size()));
    QCOMPARE(readThroughIo2(file, contents.size() + 2), contents + QByteArray(2, '\0'));
}

void TestIo2::anotherProcessSeesWritesAtOnce_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("contents");

    QTest::newRow("inside 4") << 4 << 0xC3
        << QByteArray("\x10\x21\x32\x43\xC3\x65\x76\x87\x98\xA9", 10);
    QTest::newRow("at the end 10") << 10 << 0x3C
        << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\x98\xA9\x3C", 11);
    QTest::newRow("past the end 20") << 20 << 0x3C
        << QByteArray("\x10\x21\x32\x43\x54\x65\x76\x87\x98\xA9"
                      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x3C", 21);
}

void TestIo2::anotherProcessSeesWritesAtOnce()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QByteArray, contents);

    io2 file;
    const QString path = openTenByteFile(file, "shared.bin");
    QCOMPARE(file.WRITE_IO_BYTE(offset, static_cast<std::uint8_t>(value)), true);
    // Still held: the other process must see the byte without a close or a flush.
    QCOMPARE(runTool("cat", {path}), contents);
    // The size is asked of another process too, since a write at or past the end has to make the
    // file longer at once.
    QCOMPARE(runTool("stat", {"-c", "%s", path}), QByteArray::number(contents.size()) + '\n');
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
}

void TestIo2::badTargetShowsEmptyFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<io2::Hold>("hold");

    QTest::newRow("a folder") << "folder" << io2::Hold::NotOpen;
    QTest::newRow("a missing folder") << "missing folder" << io2::Hold::NotOpen;
    // Linux opens a FIFO for reading and writing without waiting for a partner, so the hold is
    // ReadWrite. The file must still look empty and refuse writes.
    QTest::newRow("a FIFO") << "fifo" << io2::Hold::ReadWrite;
    // Unlike a folder, this device does open, and it would give bytes and swallow writes without
    // an error. A successful open is therefore not enough to allow access.
    QTest::newRow("/dev/zero") << "/dev/zero" << io2::Hold::ReadWrite;
    QTest::newRow("/dev/urandom") << "/dev/urandom" << io2::Hold::ReadWrite;
    QTest::newRow("an empty path") << "" << io2::Hold::NotOpen;
}

void TestIo2::badTargetShowsEmptyFile()
{
    QFETCH(QString, kind);
    QFETCH(io2::Hold, hold);

    const QString target = makeBadTarget(kind, dir->path());
    const QString held = tenByteFile("held.bin");

    io2 fresh;
    fresh.open_IO_FILE(target);
    checkShowsEmptyFileTakingNoWrites(fresh, hold);
    if (QTest::currentTestFailed())
        return;

    // The same after a good file was held: nothing of it may show through.
    io2 file;
    file.open_IO_FILE(held);
    QCOMPARE(file.READ_IO_BYTE(9), std::uint8_t{0xA9});
    // Opened by the object that still holds a good file; the old file has to be let go even though
    // the new target is a bad one.
    file.open_IO_FILE(target);
    checkShowsEmptyFileTakingNoWrites(file, hold);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!isHeldByThisProcess(held));
    QCOMPARE(bytesOnDisk(held), kTenBytes);

    // Both io2 objects still have the FIFO open at this point. That matters, because a FIFO drops
    // its unread bytes when the last one holding it closes, and the check would then find nothing
    // in any case.
    if (kind == "fifo")
        QCOMPARE(bytesWaitingInFifo(target), qint64{0});
    // The missing parent folder must not be created on the way to the file.
    if (kind == "missing folder")
        QCOMPARE(QFileInfo::exists(dir->filePath("missing")), false);
    if (kind == "folder")
        QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestIo2::permissionsOfUnprivilegedUser_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QByteArray>("contents");

    const QByteArray three("\x10\x21\x32", 3);
    // The writes at 1 and 3 try a byte inside the three-byte file and one right at its end. The
    // read and the size after them tell whether they took effect.
    const QStringList steps{"number", "hold", "open", "number", "hold", "read:0", "read:2", "read:3",
                            "write:1:255", "write:3:255", "read:1", "size"};

    // The probe prints decimal values: 10 hex is 16, 32 hex is 50 and FF is 255. The write at
    // offset 3 makes the file one byte longer, hence size=4.
    QTest::newRow("writable file: the user can write at all")
        << "file" << 0666 << 0755 << steps
        << QStringList{"number=0", "hold=NeverOpened", "open=done", "number=1", "hold=ReadWrite",
                       "read:0=16", "read:2=50", "read:3=0", "write:1:255=true", "write:3:255=true",
                       "read:1=255", "size=4"}
        << QByteArray("\x10\xFF\x32\xFF", 4);
    // Reading goes on as before while both writes are refused, so offset 1 still gives 33, which
    // is 21 hex, and the size stays 3.
    QTest::newRow("read-only file is held for reading")
        << "file" << 0444 << 0755 << steps
        << QStringList{"number=0", "hold=NeverOpened", "open=done", "number=1", "hold=ReadOnly",
                       "read:0=16", "read:2=50", "read:3=0", "write:1:255=false", "write:3:255=false",
                       "read:1=33", "size=3"}
        << three;
    // The result of an open that failed: the number has become 1 all the same, and everything else
    // looks like an empty file.
    const QStringList nothingOpens{"number=0", "hold=NeverOpened", "open=done", "number=1", "hold=NotOpen",
                                   "read:0=0", "read:2=0", "read:3=0", "write:1:255=false",
                                   "write:3:255=false", "read:1=0", "size=0"};
    QTest::newRow("write-only file does not open") << "file" << 0222 << 0755 << steps << nothingOpens << three;
    QTest::newRow("file without permissions does not open")
        << "file" << 0000 << 0755 << steps << nothingOpens << three;
    // Creating a file needs write permission on its folder, which 0555 takes away. The file mode 0
    // is not used in this row, as there is no file to set it on.
    QTest::newRow("missing file in a read-only folder is not created")
        << "missing" << 0 << 0555 << steps << nothingOpens << QByteArray();
    // Opening a FIFO for reading alone would wait for a writer. Such a wait would come back from
    // the probe runner as "(probe blocked)" and not match.
    QTest::newRow("read-only FIFO does not block") << "fifo" << 0444 << 0755 << steps << nothingOpens << QByteArray();
}

void TestIo2::permissionsOfUnprivilegedUser()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(int, folderMode);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, results);
    QFETCH(QByteArray, contents);

    // QTemporaryDir makes its folder accessible to its owner alone; another user needs 0755 to get
    // through it to the box.
    QVERIFY(setMode(dir->path(), 0755));
    QVERIFY(QDir(dir->path()).mkdir("box"));
    const QString box = dir->filePath("box");
    const QString path = box + "/target";
    if (kind == "file")
        QVERIFY(writeBytes(path, QByteArray("\x10\x21\x32", 3)));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind != "missing")
        QVERIFY(setMode(path, static_cast<mode_t>(mode)));
    // Done last, because in a folder with mode 0555 this test itself could not create the target
    // unless it runs as root.
    QVERIFY(setMode(box, static_cast<mode_t>(folderMode)));

    QStringList output = runProbeUnprivileged(path, steps);
    // Permission bits do not stop root, so results from a probe with user id 0 would say nothing
    // about them. The whole output is printed on failure because it may hold the runner's error
    // text.
    QVERIFY2(!output.isEmpty() && output.first().startsWith("euid=") && output.first() != "euid=0",
             qPrintable(output.join(" | ")));
    output.removeFirst();
    QCOMPARE(output, results);

    // Put back what the owner needs to look at and to clean up.
    QVERIFY(setMode(box, 0755));
    if (kind == "file") {
        // The modes 0222 and 0000 would keep the test itself from reading the file back.
        QVERIFY(setMode(path, 0600));
        QCOMPARE(bytesOnDisk(path), contents);
    }
    QCOMPARE(QFileInfo::exists(path), kind != "missing");
}

void TestIo2::sparseFileOf4GiB()
{
    const QString path = dir->filePath("sparse.bin");
    {
        QFile sparse(path);
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        // 4294967296 is 2 to the 32nd, which a 32-bit size would show as 0. The file is made of
        // holes and takes hardly any disk space.
        QVERIFY(sparse.resize(Q_INT64_C(4294967296)));
        QVERIFY(sparse.seek(7));
        QCOMPARE(sparse.write("\x4B", 1), qint64{1});
        // 2147483646 is the highest offset at which io2 reads or writes a byte; this puts a known
        // value there.
        QVERIFY(sparse.seek(2147483646));
        QCOMPARE(sparse.write("\x7E", 1), qint64{1});
    }

    io2 file;
    file.open_IO_FILE(path);
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    QCOMPARE(file.get_IO_file_size(), std::int64_t{4294967296});
    QCOMPARE(file.READ_IO_BYTE(7), std::uint8_t{0x4B});
    QCOMPARE(file.READ_IO_BYTE(1000000), std::uint8_t{0});
    QCOMPARE(file.READ_IO_BYTE(2147483646), std::uint8_t{0x7E});
    QCOMPARE(file.READ_IO_BYTE(2147483647), std::uint8_t{0});

    QCOMPARE(file.WRITE_IO_BYTE(2147483645, 0x3C), true);
    QCOMPARE(file.READ_IO_BYTE(2147483645), std::uint8_t{0x3C});
    // A value whose last byte is the last one with a record.
    const std::uint8_t value[] = {0x3D, 0x7E};
    // Two bytes at 2147483645 end exactly on 2147483646, so this is the highest place where a
    // value of this length is taken.
    QCOMPARE(file.WRITE_IO_BYTES(2147483645, value, 2), true);
    QCOMPARE(file.READ_IO_BYTE(2147483645), std::uint8_t{0x3D});
    // Writing in the middle of the file must not shorten or lengthen it.
    QCOMPARE(file.get_IO_file_size(), std::int64_t{4294967296});

    // Read back through a second handle, to show that the bytes reached the file at offsets close
    // to the 31-bit limit.
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    QVERIFY(check.seek(2147483645));
    QCOMPARE(check.read(2), QByteArray("\x3D\x7E", 2));
    QCOMPARE(check.size(), Q_INT64_C(4294967296));
}

void TestIo2::followsFileReplacedUnderItsName()
{
    io2 file;
    const QString path = openTenByteFile(file, "held.bin");
    QCOMPARE(file.READ_IO_BYTE(3), std::uint8_t{0x43});
    // The name still leads to the held file, so there is nothing to follow and the answer is
    // false.
    QVERIFY(!file.followReplacedFile());

    // Another program saves by writing a new file and renaming it over the name.
    const QString fresh = dir->filePath("fresh.bin");
    // Both names are in one folder, so mv is a plain rename: the name then leads to a different
    // file while io2 still holds the old one.
    QCOMPARE(runTool("sh", {"-c", "printf 'ABCDEFGH' > \"$1\" && mv \"$1\" \"$2\"", "sh", fresh, path}), QByteArray());
    QCOMPARE(file.READ_IO_BYTE(3), std::uint8_t{0x43}); // the held handle still reads the old file
    QVERIFY(file.followReplacedFile());
    QCOMPARE(file.READ_IO_BYTE(3), std::uint8_t{'D'});
    QCOMPARE(file.get_IO_file_size(), std::int64_t{8});
    QVERIFY(file.WRITE_IO_BYTE(0, 0x7A));
    // The write after the follow must land in the new file, which is the one now found under the
    // name.
    QCOMPARE(bytesOnDisk(path), QByteArray("zBCDEFGH"));
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    // A follow is reported once; now the held file and the named one are the same again.
    QVERIFY(!file.followReplacedFile());
}

void TestIo2::keepsFileThatWasOnlyDeleted()
{
    io2 file;
    const QString path = openTenByteFile(file, "held.bin");
    QVERIFY(QFile::remove(path));
    // A name that leads nowhere offers no file to change to, so the deleted one stays held and
    // readable.
    QVERIFY(!file.followReplacedFile());
    QVERIFY(!QFile::exists(path)); // nothing is created at the name
    QCOMPARE(file.READ_IO_BYTE(9), std::uint8_t{0xA9});
}

void TestIo2::identityIsTheHeldFilesAcrossFollowsAndDeletes()
{
    // Device and inode together identify a file whatever its name is. A pair of zeros stands for
    // no file, on this side and in io2.
    const auto identityAt = [](const QString &path) {
        struct stat status {};
        const bool named = ::stat(QFile::encodeName(path).constData(), &status) == 0;
        return named ? std::pair{quint64(status.st_dev), quint64(status.st_ino)} : std::pair{quint64(0), quint64(0)};
    };
    const auto identityOf = [](const io2 &file) {
        const io2::Identity held = file.heldIdentity();
        return std::pair{quint64(held.device), quint64(held.inode)};
    };
    io2 file;
    QCOMPARE(identityOf(file), std::pair(quint64(0), quint64(0)));
    const QString path = openTenByteFile(file, "held.bin");
    const auto opened = identityAt(path);
    QVERIFY(opened.second != 0);
    QCOMPARE(identityOf(file), opened);

    // A save by rename: the new file is held once it is followed, not before.
    const QString fresh = dir->filePath("fresh.bin");
    QCOMPARE(runTool("sh", {"-c", "printf 'ABCDEFGH' > \"$1\" && mv \"$1\" \"$2\"", "sh", fresh, path}), QByteArray());
    const auto saved = identityAt(path);
    // The old file was still held when the new one was written, so the file system could not hand
    // its inode number to the new file, and the two identities must differ.
    QVERIFY(saved != opened);
    QCOMPARE(identityOf(file), opened);
    QVERIFY(file.followReplacedFile());
    QCOMPARE(identityOf(file), saved);

    // Deleted, it is still held; a failed open holds none.
    QVERIFY(QFile::remove(path));
    QVERIFY(!file.followReplacedFile());
    QCOMPARE(identityOf(file), saved);
    // The parent folder is missing, so this open fails, and the file held until then has to be
    // given up with it.
    file.open_IO_FILE(dir->filePath("missing/ten.bin"));
    QCOMPARE(file.hold(), io2::Hold::NotOpen);
    QCOMPARE(identityOf(file), std::pair(quint64(0), quint64(0)));

    const QString other = openTenByteFile(file, "other.bin");
    QCOMPARE(identityOf(file), identityAt(other));
    file.close_IO_FILE();
    // A close resets the identity, unlike the number, which stays.
    QCOMPARE(identityOf(file), std::pair(quint64(0), quint64(0)));
}

void TestIo2::opensTheBytesOfItsName_data()
{
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("Latin-1") << QByteArray("caf\xe9.bin");
    QTest::newRow("a lone FF") << QByteArray("a\xff" "b.bin");
    QTest::newRow("the replacement character itself") << QByteArray("a\xef\xbf\xbd" "b.bin");
}

// A name that is not UTF-8 opens the file of its bytes, and its look-alike
// (the same name with the replacement character) is another file.
void TestIo2::opensTheBytesOfItsName()
{
    QFETCH(QByteArray, name);
    const QByteArray bytes = QFile::encodeName(dir->path()) + '/' + name;
    // Goes through the text form that can carry any byte, since QString's own UTF-8 reading would
    // turn E9 or FF into the replacement character and lose the name.
    const QString path = korvan::textOfFileName(bytes);
    io2 file;
    file.open_IO_FILE(path);
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    QVERIFY(file.WRITE_IO_BYTE(0, 0x41));
    QCOMPARE(file.heldPath(), path);
    struct stat status {};
    // Asks the system with the raw bytes, so no conversion of names can hide an error. A size of 1
    // is the single byte written above.
    QVERIFY(::stat(bytes.constData(), &status) == 0 && status.st_size == 1);
    // Exactly one entry shows that the look-alike name was not created beside the real one.
    QCOMPARE(testkit::namesInFolder(dir->path()), QByteArrayList{name});
}

void TestIo2::placeIsWhereTheHeldFileIs()
{
    io2 file;
    const QString path = openTenByteFile(file, "held.bin");
    QCOMPARE(QString::fromStdU16String(file.place().name), path);
    QVERIFY(!file.place().bNameless);

    // Renamed away, even with a new file under the old name that is not followed yet.
    const QString moved = dir->filePath("moved.bin");
    QVERIFY(QFile::rename(path, moved));
    // The place follows the held file to its new name, without any new open.
    QCOMPARE(QString::fromStdU16String(file.place().name), moved);
    testkit::writeFixture(*dir, "held.bin", QByteArray("new"));
    // The old name exists again but leads to another file, so it must not be taken for the place
    // of the held one.
    QCOMPARE(QString::fromStdU16String(file.place().name), moved);
    QVERIFY(!file.place().bNameless);

    // Deleted: no name leads to it, not even the kernel's "moved.bin (deleted)".
    testkit::writeFixture(*dir, "moved.bin (deleted)", QByteArray("other"));
    QVERIFY(QFile::remove(moved));
    // With no name left, the place falls back to the path used for opening and says so through
    // bNameless.
    QCOMPARE(QString::fromStdU16String(file.place().name), path);
    QVERIFY(file.place().bNameless);
    QCOMPARE(file.READ_IO_BYTE(3), std::uint8_t{0x43});
}

// An editor that keeps a backup renames the old file away before it writes
// the new one under the name: that is a save, and it is followed.
void TestIo2::followsSaveThatKeepsTheOldFileAsBackup()
{
    io2 file;
    const QString path = openTenByteFile(file, "held.bin");
    const QString backup = dir->filePath("held.bin~");
    QVERIFY(QFile::rename(path, backup));
    // Between the two steps of such a save, the held file is found under the backup's name.
    QCOMPARE(QString::fromStdU16String(file.place().name), backup);
    testkit::writeFixture(*dir, "held.bin", QByteArray("ABCDEFGH"));
    // The old file still has a name here, so being deleted cannot be the condition for a follow;
    // what counts is that the opening name leads to another file.
    QVERIFY(file.followReplacedFile());
    QCOMPARE(file.READ_IO_BYTE(3), std::uint8_t{'D'});
    QCOMPARE(QString::fromStdU16String(file.place().name), path);
    QVERIFY(!file.place().bNameless);
}

void TestIo2::blockDeviceHasItsSize()
{
    // A loop device over a 4096-byte image: this needs root and losetup, and a
    // machine without them fails here rather than leaving the size untested.
    QByteArray image(4096, '\0');
    // The factor 7 shares no divisor with 256, so any 256 bytes in a row are all different. The
    // last one is 4095 x 7 = 28665, or 6FF9 hex, of which F9 is kept.
    for (int offset = 0; offset < image.size(); ++offset)
        image[offset] = static_cast<char>(offset * 7);
    const QString imagePath = testkit::writeFixture(*dir, "disk.img", image);
    const QByteArray attached = runTool("losetup", {"--find", "--show", imagePath});
    QVERIFY2(attached.startsWith("/dev/"), qPrintable("no loop device (root and util-linux's losetup are needed): "
                                                      + QString::fromUtf8(attached)));
    const QString device = QString::fromUtf8(attached.trimmed());
    // Detaches the device when a check below ends the function early; otherwise it would stay
    // attached after the test.
    auto detach = qScopeGuard([&] { runTool("losetup", {"--detach", device}); });

    io2 file;
    file.open_IO_FILE(device);
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    // stat gives a size of 0 for a block device, so a size taken from there alone would fail here.
    QCOMPARE(file.get_IO_file_size(), std::int64_t{4096});
    QCOMPARE(file.READ_IO_BYTE(4095), static_cast<std::uint8_t>(4095 * 7));
    QVERIFY(file.WRITE_IO_BYTE(4095, 0x5A));
    QCOMPARE(file.READ_IO_BYTE(4095), std::uint8_t{0x5A});
    // A device cannot grow, and the write to its last byte leaves the size as it was.
    QCOMPARE(file.get_IO_file_size(), std::int64_t{4096});
    // Closed before detaching, because a loop device that is still open stays in place until its
    // last user lets go.
    file.close_IO_FILE();
    // From here the detach is done as a checked step, so the guard must not do it a second time.
    detach.dismiss();
    QCOMPARE(runTool("losetup", {"--detach", device}), QByteArray());
    image[4095] = '\x5A';
    QCOMPARE(bytesOnDisk(imagePath), image);
}

// Held read-only although the file and the folder may be written (also as root).
void TestIo2::readOnlyAccessWritesNothing()
{
    io2 file(io2::Access::ReadOnly);
    const QString path = openTenByteFile(file, "watched.bin");
    QCOMPARE(file.hold(), io2::Hold::ReadOnly);
    QCOMPARE(readThroughIo2(file, 10), kTenBytes);
    QCOMPARE(file.get_IO_file_size(), std::int64_t{10});
    // Offsets 0 and 10 stand for changing a byte and for making the file longer; both are refused.
    QCOMPARE(file.WRITE_IO_BYTE(0, 0x5A), false);
    QCOMPARE(file.WRITE_IO_BYTE(10, 0x5A), false);
    const std::uint8_t value[] = {0xE8, 0x03};
    QCOMPARE(file.WRITE_IO_BYTES(0, value, 2), false);
    QCOMPARE(bytesOnDisk(path), kTenBytes);
    QVERIFY(isHeldByThisProcess(path));

    // Another program's writes are still seen.
    QFile other(path);
    // Unbuffered, so that the byte is in the file when write returns and not when the QFile is
    // closed.
    QVERIFY(other.open(QIODevice::ReadWrite | QIODevice::Unbuffered) && other.seek(4));
    QCOMPARE(other.write("\x99", 1), qint64{1});
    QCOMPARE(file.READ_IO_BYTE(4), std::uint8_t{0x99});
}

void TestIo2::readOnlyAccessCreatesNothing_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder") << "folder";
    // Opened for reading alone, a FIFO would wait for a writer.
    QTest::newRow("fifo") << "fifo";
}

void TestIo2::readOnlyAccessCreatesNothing()
{
    QFETCH(QString, kind);
    const QString path = kind == "missing" ? dir->filePath("missing.bin") : makeBadTarget(kind, dir->path());
    // Listed before the open and compared after it. QDir::System is needed for the FIFO to appear
    // in the list.
    const QStringList before = QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    io2 file(io2::Access::ReadOnly);
    file.open_IO_FILE(path);
    // In this mode the FIFO ends as NotOpen, while the read-write mode in badTargetShowsEmptyFile
    // holds it.
    checkShowsEmptyFileTakingNoWrites(file, io2::Hold::NotOpen);
    QCOMPARE(QDir(dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
}

void TestIo2::readOnlyAccessFollowsReplacedFileReadOnly()
{
    io2 file(io2::Access::ReadOnly);
    const QString path = openTenByteFile(file, "held.bin");
    const QString fresh = dir->filePath("fresh.bin");
    QCOMPARE(runTool("sh", {"-c", "printf 'ABCDEFGH' > \"$1\" && mv \"$1\" \"$2\"", "sh", fresh, path}), QByteArray());
    QVERIFY(file.followReplacedFile());
    QCOMPARE(file.READ_IO_BYTE(3), std::uint8_t{'D'});
    // The new file is writable, but following it must keep the access that the object was made
    // with.
    QCOMPARE(file.hold(), io2::Hold::ReadOnly);
    QCOMPARE(file.WRITE_IO_BYTE(0, 0x7A), false);
    QCOMPARE(bytesOnDisk(path), QByteArray("ABCDEFGH"));
}

void TestIo2::holdsTheClaimedFileWhateverItsNameBecomes()
{
    const QString kept = tenByteFile("kept.bin");
    // The claim makes the file and locks it. The folder is passed with its closing slash, and the
    // first name tried is temp.bin.
    ScratchClaim claim = ScratchClaim::claimIn(QFile::encodeName(dir->path() + "/").toStdString());
    const QString scratch = dir->filePath("temp.bin");
    QCOMPARE(QString::fromStdString(claim.path()), scratch);
    // Between the claim and the hold the name comes to lead to another file.
    const QString moved = dir->filePath("moved.bin");
    QVERIFY(QFile::rename(scratch, moved));
    // QFile::link makes a symbolic link, so opening the scratch name now would end up in kept.bin.
    QVERIFY(QFile::link(kept, scratch));

    io2 file;
    // The claim is moved in, and io2 holds the file that was claimed without looking up its name
    // again. The bytes below therefore reach moved.bin, while heldPath() still gives the scratch
    // name.
    file.openClaimed_IO_FILE(std::move(claim));
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    QCOMPARE(file.heldPath(), scratch);
    QVERIFY(file.WRITE_IO_BYTE(0, 0x5A));
    // The name leads to another file now, but through a link, which a claimed scratch file does
    // not follow. The table of the next test has the same case.
    QVERIFY(!file.followReplacedFile());
    QVERIFY(file.WRITE_IO_BYTE(1, 0x5B));
    QCOMPARE(bytesOnDisk(moved), QByteArray("\x5A\x5B"));
    QCOMPARE(bytesOnDisk(kept), kTenBytes);
    // The lock taken by the claim lasts while io2 holds the file and ends with its close.
    QVERIFY(!isFreeToLock(moved));
    file.close_IO_FILE();
    QVERIFY(isFreeToLock(moved));
}

// A claimed scratch file is followed into a new plain file that can be locked, but not into a
// locked one, a link or a file with a second name. A file the user opened is followed in both
// cases tried, whatever lock or link is there.
void TestIo2::followsReplacedFileOnlyIntoAFileItMayClaim_data()
{
    QTest::addColumn<bool>("claimed");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("followed");

    QTest::newRow("scratch file: a new file") << true << "new file" << true;
    QTest::newRow("scratch file: a file another program locks") << true << "file another program locks" << false;
    QTest::newRow("scratch file: a link to a file") << true << "link to a file" << false;
    // A hard link is no different from a plain file when opened, so telling this case needs the
    // number of names the file has.
    QTest::newRow("scratch file: another name of a file") << true << "another name of a file" << false;
    QTest::newRow("user's file: a file another program locks") << false << "file another program locks" << true;
    QTest::newRow("user's file: a link to a file") << false << "link to a file" << true;
}

void TestIo2::followsReplacedFileOnlyIntoAFileItMayClaim()
{
    QFETCH(bool, claimed);
    QFETCH(QString, kind);
    QFETCH(bool, followed);

    const QString kept = tenByteFile("kept.bin");
    const QString name = dir->filePath("temp.bin");
    io2 file;
    if (claimed)
        file.openClaimed_IO_FILE(ScratchClaim::claimIn(QFile::encodeName(dir->path() + "/").toStdString()));
    else
        file.open_IO_FILE(name);
    QCOMPARE(file.heldPath(), name);
    QVERIFY(file.WRITE_IO_BYTE(0, 0x11));
    // Opened before the rename, so this handle stays on the old file after the name has passed to
    // another, and shows later whether a write went there.
    QFile old(name);
    QVERIFY(old.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

    int lockedDescriptor = -1;
    // Keeps the other program's lock until the end of the test, also when a check fails, and then
    // closes the descriptor. It stays -1 for the kinds that lock nothing.
    auto unlock = qScopeGuard([&] {
        if (lockedDescriptor >= 0)
            ::close(lockedDescriptor);
    });
    const QString replacement = makeReplacement(kind, dir->path(), kept, lockedDescriptor);
    QVERIFY(!replacement.isEmpty());
    // The system call is used because it replaces an existing target, which QFile::rename refuses
    // to do.
    QCOMPARE(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(name).constData()), 0);
    // Taken through the name after the rename, so for the two link kinds these are the ten bytes
    // of kept.bin and for the others "NEW".
    const QByteArray replacementBytes = bytesOnDisk(name);

    QCOMPARE(file.followReplacedFile(), followed);
    QCOMPARE(file.hold(), io2::Hold::ReadWrite);
    // One write at offset 1 shows which file is held: after a follow "NEW" becomes 4E 22 57,
    // otherwise the old file becomes 11 22.
    QVERIFY(file.WRITE_IO_BYTE(1, 0x22));
    if (followed) {
        QByteArray expected = replacementBytes;
        expected[1] = '\x22';
        QCOMPARE(bytesOnDisk(name), expected);
        QCOMPARE(old.readAll(), QByteArray("\x11"));
    } else {
        QCOMPARE(bytesOnDisk(name), replacementBytes);
        QCOMPARE(old.readAll(), QByteArray("\x11\x22"));
    }
    // A claimed file stays locked across a follow, so the new file must not be free for another
    // program either.
    if (claimed && followed)
        QVERIFY(!isFreeToLock(name));
    // For the link kinds kept.bin is the file under the name and has been compared above; for the
    // user's link it has even been changed by the write.
    if (kind != "link to a file" && kind != "another name of a file")
        QCOMPARE(bytesOnDisk(kept), kTenBytes);
}

void TestIo2::claimOfNothingShowsEmptyFileUnderItsName()
{
    // Every scratch name claimed by other programs.
    std::vector<int> locks;
    auto unlock = qScopeGuard([&] {
        for (const int descriptor : locks)
            ::close(descriptor);
    });
    // The names run from temp.bin over temp-2.bin to temp-99.bin, and there is no temp-1.bin. They
    // have to match the names that the claim tries, or it would find a free one.
    for (int number = 1; number <= 99; ++number) {
        const QString name = number == 1 ? QStringLiteral("temp.bin") : QStringLiteral("temp-%1.bin").arg(number);
        locks.push_back(::open(QFile::encodeName(dir->filePath(name)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        // The descriptors are kept open in the vector, as closing one would end its lock and free
        // the name.
        QVERIFY(locks.back() >= 0 && ::flock(locks.back(), LOCK_EX | LOCK_NB) == 0);
    }

    io2 file;
    file.openClaimed_IO_FILE(ScratchClaim::claimIn(QFile::encodeName(dir->path() + "/").toStdString()));
    // A failed claim still carries a path, the first name of the series, so there is something to
    // show for the file that was not opened.
    QCOMPARE(file.heldPath(), dir->filePath("temp.bin"));
    checkShowsEmptyFileTakingNoWrites(file, io2::Hold::NotOpen);
    // The other program's file under that name must be left as it was, here empty.
    QCOMPARE(bytesOnDisk(dir->filePath("temp.bin")), QByteArray());
}

// Gives the tests an application object without a GUI, so they run on a machine without a display.
QTEST_GUILESS_MAIN(TestIo2)
#include "tst_io2.moc"
