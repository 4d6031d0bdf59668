// The claim on a scratch file: which names may be used, that nothing reached
// through a name is ever emptied or written, and that the lock goes with the
// descriptor handed over.
#include <QtTest>

#include "bytefile/scratchclaim.h"
#include "support/testkit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using testkit::bytesOnDisk;
using testkit::writeBytes;

namespace {

// Tests compare the protected file against this afterwards, so a single emptied or overwritten
// byte shows up.
const QByteArray kKept("BYTES THAT THE USER KEEPS.");

constexpr uid_t kNobody = 65534;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Folder in the form claimIn() is given here: encoded for the file system and ending in a slash.
std::string folderOf(const QTemporaryDir &dir)
{
    return encoded(dir.path() + QLatin1Char('/')).toStdString();
}

// Whether another open file can take the lock now; an open that fails counts as no.
bool isFreeToLock(const QString &path)
{
    // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO, and O_NOFOLLOW
    // makes a symbolic link count as not free.
    const int other = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (other < 0)
        return false;
    // flock() locks belong to the open file description, not the process, so this separate open
    // conflicts with a claim held by the same test program. A lock won here is dropped by the
    // close that follows.
    const bool free = ::flock(other, LOCK_EX | LOCK_NB) == 0;
    ::close(other);
    return free;
}

// Device and inode together identify a file. lstat() looks at the name itself, so a symbolic link
// leading to the held file does not count as the same.
bool sameFile(int descriptor, const QString &path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::lstat(encoded(path).constData(), &named) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Locks held as another running program holds its claim; ended with the test.
class OtherProgram
{
public:
    // Closing the only descriptor of this open also ends its lock, so the object must outlive
    // every check that needs the name to be taken.
    ~OtherProgram()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    bool claim(const QString &path)
    {
        // Creates the file if it is missing and never truncates it. Each object keeps one
        // descriptor, so a second name needs a second object.
        descriptor = ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        return descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    }

private:
    int descriptor = -1;
};

// Makes at `path` an entry that no claim may use; `kept` holds kKept.
bool makeEntry(const QString &kind, const QString &path, const QString &kept, OtherProgram &other)
{
    const QByteArray name = encoded(path);
    if (kind == "link to a file")
        return ::symlink(encoded(kept).constData(), name.constData()) == 0;
    // A claim that followed this link with O_CREAT would create the missing target, so the caller
    // checks that the target still does not exist.
    if (kind == "link to nowhere")
        return ::symlink(encoded(kept + ".missing").constData(), name.constData()) == 0;
    // A hard link is an ordinary file to open(), and O_NOFOLLOW does not stop it. Emptying it
    // would empty `kept`, as both names share one inode.
    if (kind == "another name of a file")
        return ::link(encoded(kept).constData(), name.constData()) == 0;
    if (kind == "folder")
        return ::mkdir(name.constData(), 0755) == 0;
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0644) == 0;
    // Giving a file to another user normally needs root rights; without them this returns false
    // and the calling test fails at its QVERIFY.
    if (kind == "another user's file")
        return writeBytes(path, kKept) && ::chown(name.constData(), kNobody, kNobody) == 0;
    if (kind == "claimed by another program")
        return other.claim(path);
    // A misspelled kind in a data table ends here and fails the test instead of passing without an
    // entry.
    return false;
}

}

class TestScratchClaim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void claimsFirstNameEmptiedAndLocked_data();
    void claimsFirstNameEmptiedAndLocked();
    void passesOverNameThatCannotBeUsed_data();
    void passesOverNameThatCannotBeUsed();
    void namesFirstScratchNameWhenNoneCanBeUsed();
    void descriptorHandedOverKeepsTheLock();
    void claimFileAtKeepsTheBytes();
    void claimFileAtRefuses_data();
    void claimFileAtRefuses();

private:
    // Replaced before each test function and data row, so names such as temp.bin always start out
    // unused.
    std::unique_ptr<QTemporaryDir> dir;
    QString kept;
};

void TestScratchClaim::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    kept = testkit::writeFixture(*dir, "kept.bin", kKept);
}

void TestScratchClaim::cleanup()
{
    dir.reset();
}

void TestScratchClaim::claimsFirstNameEmptiedAndLocked_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("a new name") << false;
    QTest::newRow("a scratch file left from before") << true;
}

void TestScratchClaim::claimsFirstNameEmptiedAndLocked()
{
    QFETCH(bool, existing);
    const QString scratch = dir->filePath("temp.bin");
    if (existing)
        QVERIFY(writeBytes(scratch, "left from last time"));

    ScratchClaim claim = ScratchClaim::claimIn(folderOf(*dir));
    QVERIFY(claim.holdsFile());
    QCOMPARE(QString::fromStdString(claim.path()), scratch);
    // Checked before anything is written: in the row with an existing file, the old text must be
    // gone through the claim alone.
    QCOMPARE(bytesOnDisk(scratch), QByteArray());
    QVERIFY(!isFreeToLock(scratch));
    const int descriptor = claim.takeDescriptor();
    QVERIFY(sameFile(descriptor, scratch));
    // Writing one byte and reading it back by name shows that the descriptor is writable and
    // belongs to the file at that path.
    QCOMPARE(::pwrite(descriptor, "\x12", 1, 0), ssize_t{1});
    QCOMPARE(bytesOnDisk(scratch), QByteArray("\x12", 1));
    ::close(descriptor);
    // `claim` is still in scope here, so the lock must have left it with the descriptor.
    QVERIFY(isFreeToLock(scratch));
}

void TestScratchClaim::passesOverNameThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("a link to a file") << "link to a file";
    QTest::newRow("a link to nowhere") << "link to nowhere";
    QTest::newRow("another name of a file") << "another name of a file";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("another user's file") << "another user's file";
    QTest::newRow("claimed by another program") << "claimed by another program";
}

void TestScratchClaim::passesOverNameThatCannotBeUsed()
{
    QFETCH(QString, kind);
    OtherProgram other;
    // The second name is unusable the same way, so the third is the first free one.
    QVERIFY(makeEntry(kind, dir->filePath("temp.bin"), kept, other));
    OtherProgram another;
    QVERIFY(makeEntry(kind, dir->filePath("temp-2.bin"), kept, another));

    ScratchClaim claim = ScratchClaim::claimIn(folderOf(*dir));
    QVERIFY(claim.holdsFile());
    QCOMPARE(QString::fromStdString(claim.path()), dir->filePath("temp-3.bin"));
    const int descriptor = claim.takeDescriptor();
    QVERIFY(sameFile(descriptor, dir->filePath("temp-3.bin")));
    QCOMPARE(::pwrite(descriptor, "\x12", 1, 0), ssize_t{1});
    ::close(descriptor);

    QCOMPARE(bytesOnDisk(kept), kKept);
    QVERIFY(!QFile::exists(kept + ".missing"));
    // Here temp.bin is a separate file with its own copy of the bytes, which the check on `kept`
    // would not cover.
    if (kind == "another user's file")
        QCOMPARE(bytesOnDisk(dir->filePath("temp.bin")), kKept);
    QCOMPARE(bytesOnDisk(dir->filePath("temp-3.bin")), QByteArray("\x12", 1));
}

void TestScratchClaim::namesFirstScratchNameWhenNoneCanBeUsed()
{
    // Held by pointer because a growing vector would copy the objects, and destroying the old
    // copies would close the descriptors and drop the locks.
    std::vector<std::unique_ptr<OtherProgram>> others;
    for (int number = 1; number <= 99; ++number) {
        others.push_back(std::make_unique<OtherProgram>());
        // The first name has no number: 1 gives temp.bin, 2 gives temp-2.bin and 99 gives
        // temp-99.bin.
        const QString name = number == 1 ? QStringLiteral("temp.bin") : QStringLiteral("temp-%1.bin").arg(number);
        QVERIFY(others.back()->claim(dir->filePath(name)));
    }

    ScratchClaim claim = ScratchClaim::claimIn(folderOf(*dir));
    QVERIFY(!claim.holdsFile());
    // Even without a file the claim reports a path, the first name, while takeDescriptor() gives
    // -1.
    QCOMPARE(QString::fromStdString(claim.path()), dir->filePath("temp.bin"));
    QCOMPARE(claim.takeDescriptor(), -1);
    // The search ends at 99; a hundredth name must not be created.
    QVERIFY(!QFile::exists(dir->filePath("temp-100.bin")));
}

void TestScratchClaim::descriptorHandedOverKeepsTheLock()
{
    int descriptor = -1;
    {
        // The inner scope destroys both claim objects before the lock is tested, so only the
        // descriptor handed over can still be holding it.
        ScratchClaim claim = ScratchClaim::claimIn(folderOf(*dir));
        ScratchClaim moved = std::move(claim);
        // Reading `claim` after the move is intended: ownership must pass to `moved`, so that just
        // one object could close the descriptor.
        QVERIFY(!claim.holdsFile());
        descriptor = moved.takeDescriptor();
        QVERIFY(!moved.holdsFile());
    }
    const QString scratch = dir->filePath("temp.bin");
    QVERIFY(!isFreeToLock(scratch));
    // A second claim in the same folder meanwhile takes the next name.
    const ScratchClaim second = ScratchClaim::claimIn(folderOf(*dir));
    QCOMPARE(QString::fromStdString(second.path()), dir->filePath("temp-2.bin"));
    ::close(descriptor);
    QVERIFY(isFreeToLock(scratch));
}

void TestScratchClaim::claimFileAtKeepsTheBytes()
{
    const QString saved = testkit::writeFixture(*dir, "temp.bin", "saved by another program");
    ScratchClaim claim = ScratchClaim::claimFileAt(encoded(saved).toStdString());
    QVERIFY(claim.holdsFile());
    QVERIFY(!isFreeToLock(saved));
    // Unlike claimIn(), which empties a leftover temp.bin, claimFileAt() must lock the file and
    // leave its content alone.
    QCOMPARE(bytesOnDisk(saved), QByteArray("saved by another program"));
    const int descriptor = claim.takeDescriptor();
    QVERIFY(sameFile(descriptor, saved));
    ::close(descriptor);
}

void TestScratchClaim::claimFileAtRefuses_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("a link to a file") << "link to a file";
    QTest::newRow("another name of a file") << "another name of a file";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("another user's file") << "another user's file";
    QTest::newRow("claimed by another program") << "claimed by another program";
}

void TestScratchClaim::claimFileAtRefuses()
{
    QFETCH(QString, kind);
    const QString path = dir->filePath("temp.bin");
    OtherProgram other;
    // `other` stays alive to the end of the test, so in the row with another program its lock is
    // still held when the claim is tried.
    QVERIFY(makeEntry(kind, path, kept, other));

    ScratchClaim claim = ScratchClaim::claimFileAt(encoded(path).toStdString());
    QVERIFY(!claim.holdsFile());
    QCOMPARE(claim.takeDescriptor(), -1);
    // For the two link kinds this shows that the refusal came before anything was emptied through
    // the link.
    QCOMPARE(bytesOnDisk(kept), kKept);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestScratchClaim)
#include "tst_scratchclaim.moc"
