// The real program under Xvfb, started without a file: the scratch file that
// the first key opens is a file of its own, never one reached through a link,
// a file kept under another name, another user's, or another running
// Korvan's, also when the user deletes or renames it while typing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::writeFile;
using e2e::XSession;

namespace {

// 27 bytes that the user keeps, which a scratch name may lead to.
const QByteArray kPrecious("PRECIOUS BYTES OF THE USER.");

constexpr uid_t kNobody = 65534;

// Where a program whose own folder cannot be written keeps its scratch file.
QString perUserFolder(XSession &session)
{
    return session.filePath(QStringLiteral("data/Korvan/Korvan"));
}

bool activate(XSession &session, const QString &window)
{
    return session.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

// Advisory locks on files, as another running Korvan holds on its scratch
// file; they end with the test.
class HeldClaims
{
public:
    HeldClaims() = default;
    HeldClaims(const HeldClaims &) = delete;
    HeldClaims &operator=(const HeldClaims &) = delete;
    ~HeldClaims()
    {
        for (const int descriptor : descriptors)
            ::close(descriptor);
    }
    bool claim(const QString &path)
    {
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return false;
        descriptors.push_back(descriptor);
        return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    }

private:
    std::vector<int> descriptors;
};

// The folder made read-only where it stands (also for root), undone when the test ends.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : folder(QFile::encodeName(folder))
    {
        bound = ::mount(this->folder.constData(), this->folder.constData(), nullptr, MS_BIND, nullptr) == 0;
        readOnly = bound
                   && ::mount(nullptr, this->folder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr)
                          == 0;
    }
    ~ReadOnlyFolder()
    {
        // Detached also while a program started from the folder still runs.
        if (bound)
            ::umount2(folder.constData(), MNT_DETACH);
    }
    bool isReadOnly() const { return readOnly; }

private:
    QByteArray folder;
    bool bound = false;
    bool readOnly = false;
};

bool makeLink(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// Puts at `path` the kind of entry that a scratch name must not be used for.
// `keep` is the user's file with kPrecious in it; `claims` stand for other
// running programs.
bool makeUnusableEntry(const QString &kind, const QString &path, const QString &keep, HeldClaims &claims)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == "link to a file")
        return makeLink(keep, path);
    if (kind == "link to nowhere")
        return makeLink(keep + QStringLiteral(".missing"), path);
    if (kind == "another name of a file")
        return ::link(QFile::encodeName(keep).constData(), name.constData()) == 0;
    if (kind == "folder")
        return QDir().mkdir(path);
    if (kind == "fifo")
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == "another user's file")
        return writeFile(path, kPrecious) && ::chown(name.constData(), kNobody, kNobody) == 0;
    if (kind == "claimed by another program")
        return claims.claim(path);
    return false;
}

// What the entry is after the test: the same kind of thing, with nothing written through it.
QString entryState(const QString &path)
{
    const QFileInfo entry(path);
    if (entry.isSymLink())
        return QStringLiteral("link to ") + entry.symLinkTarget();
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("missing");
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("fifo");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("folder of %1 entries").arg(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    return QStringLiteral("file of user %1 with %2 names holding '%3'")
        .arg(status.st_uid)
        .arg(status.st_nlink)
        .arg(QString::fromLatin1(KorvanWindow::fileBytes(path)));
}

// Starts the program without a file and types one byte, 12, into cell 0.
bool typeIntoScratchFile(KorvanWindow &korvan, const QString &program)
{
    return korvan.start({}, program) && korvan.waitForWindow()
           && korvan.waitForFocusedCell(0) && korvan.typeText(QStringLiteral("12"));
}

}

class tst_e2e_scratch : public QObject
{
    Q_OBJECT

private slots:
    void unusableScratchNameIsPassedOver_data();
    void unusableScratchNameIsPassedOver();
    void captionNamesTheScratchNameWhenNoneCanBeUsed();
    void scratchFileIsNotFollowedIntoAnotherProgramsFile();
    void renamedScratchFileIsNamedWhereItIs();
};

void tst_e2e_scratch::unusableScratchNameIsPassedOver_data()
{
    QTest::addColumn<bool>("perUser");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QString>("used");

    const QString second = QStringLiteral("temp-2.bin");
    QTest::newRow("temp.bin links to a file") << false << QStringList{"link to a file"} << second;
    QTest::newRow("temp.bin links to nowhere") << false << QStringList{"link to nowhere"} << second;
    QTest::newRow("temp.bin is another name of a file") << false << QStringList{"another name of a file"} << second;
    QTest::newRow("temp.bin is a folder") << false << QStringList{"folder"} << second;
    QTest::newRow("temp.bin is a FIFO") << false << QStringList{"fifo"} << second;
    QTest::newRow("temp.bin is another user's file") << false << QStringList{"another user's file"} << second;
    QTest::newRow("temp.bin claimed, temp-2.bin links to a file")
        << false << QStringList{"claimed by another program", "link to a file"} << QStringLiteral("temp-3.bin");
    QTest::newRow("temp.bin claimed, temp-2.bin links to nowhere")
        << false << QStringList{"claimed by another program", "link to nowhere"} << QStringLiteral("temp-3.bin");
    QTest::newRow("per-user folder: temp.bin links to a file") << true << QStringList{"link to a file"} << second;
    QTest::newRow("per-user folder: temp.bin links to nowhere") << true << QStringList{"link to nowhere"} << second;
    QTest::newRow("per-user folder: temp.bin is another name of a file")
        << true << QStringList{"another name of a file"} << second;
}

void tst_e2e_scratch::unusableScratchNameIsPassedOver()
{
    QFETCH(bool, perUser);
    QFETCH(QStringList, kinds);
    QFETCH(QString, used);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString program = KorvanWindow::copyOfProgram(session);
    QVERIFY2(!program.isEmpty(), qPrintable(KorvanWindow::builtProgram()));
    const QString folder = perUser ? perUserFolder(session) : QFileInfo(program).path();
    QVERIFY(QDir().mkpath(folder));
    const QString keep = session.filePath(QStringLiteral("keep.bin"));
    QVERIFY(writeFile(keep, kPrecious));

    HeldClaims claims;
    QStringList names;
    QStringList before;
    for (int number = 1; number <= kinds.size(); ++number) {
        names << folder + (number == 1 ? QStringLiteral("/temp.bin") : QStringLiteral("/temp-%1.bin").arg(number));
        QVERIFY2(makeUnusableEntry(kinds[number - 1], names.last(), keep, claims), qPrintable(kinds[number - 1]));
        before << entryState(names.last());
    }
    std::optional<ReadOnlyFolder> programFolder;
    if (perUser) {
        programFolder.emplace(QFileInfo(program).path());
        QVERIFY2(programFolder->isReadOnly(), "could not make the program's folder read-only (the test runs as root)");
    }

    KorvanWindow korvan(session);
    QVERIFY2(typeIntoScratchFile(korvan, program), qPrintable(korvan.diagnostics()));
    const QString scratch = folder + QLatin1Char('/') + used;
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(scratch), QByteArray("\x12", 1), e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.title().endsWith(QLatin1Char('/') + used), qPrintable(korvan.title()));

    QCOMPARE(KorvanWindow::fileBytes(keep), kPrecious);
    QVERIFY(!QFile::exists(keep + QStringLiteral(".missing")));
    QStringList after;
    for (const QString &name : names)
        after << entryState(name);
    QCOMPARE(after, before);
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_scratch::captionNamesTheScratchNameWhenNoneCanBeUsed()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString program = KorvanWindow::copyOfProgram(session);
    QVERIFY2(!program.isEmpty(), qPrintable(KorvanWindow::builtProgram()));
    const QString folder = QFileInfo(program).path();
    HeldClaims claims;
    QVERIFY(claims.claim(folder + QStringLiteral("/temp.bin")));
    for (int number = 2; number <= 99; ++number)
        QVERIFY(claims.claim(folder + QStringLiteral("/temp-%1.bin").arg(number)));

    KorvanWindow korvan(session);
    QVERIFY2(typeIntoScratchFile(korvan, program), qPrintable(korvan.diagnostics()));
    QTRY_VERIFY2_WITH_TIMEOUT(korvan.title().endsWith(QStringLiteral("/temp.bin [cannot open]")),
                              qPrintable(korvan.title()), e2e::kWaitDeadlineMs);
    QCOMPARE(KorvanWindow::fileBytes(folder + QStringLiteral("/temp.bin")), QByteArray());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/temp-100.bin")));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_scratch::scratchFileIsNotFollowedIntoAnotherProgramsFile()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString program = KorvanWindow::copyOfProgram(session);
    QVERIFY2(!program.isEmpty(), qPrintable(KorvanWindow::builtProgram()));
    const QString scratch = QFileInfo(program).path() + QStringLiteral("/temp.bin");

    KorvanWindow first(session);
    QVERIFY2(typeIntoScratchFile(first, program), qPrintable(first.diagnostics()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(scratch), QByteArray("\x12", 1), e2e::kWaitDeadlineMs);
    QVERIFY2(first.waitForFocusedCell(1), qPrintable(first.diagnostics()));

    // The user deletes the first program's scratch file; the test keeps a handle on it.
    QFile firstFile(scratch);
    QVERIFY(firstFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    QVERIFY(QFile::remove(scratch));

    // A second program claims a new file under the same name.
    KorvanWindow second(session);
    QVERIFY2(second.start({}, program), qPrintable(second.diagnostics()));
    QVERIFY2(second.waitForWindow() && second.waitForFocusedCell(0), qPrintable(second.diagnostics()));
    QVERIFY2(second.typeText(QStringLiteral("b1b2")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(scratch), QByteArray("\xb1\xb2", 2), e2e::kWaitDeadlineMs);
    QVERIFY2(second.waitForFocusedCell(2), qPrintable(second.diagnostics()));

    // A byte changed in the first program's file shows in red at its next
    // re-read, which also meets the new file under the name.
    QVERIFY(firstFile.seek(3) && firstFile.write("\x5a", 1) == 1);
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::cellsWith(first.grab(), KorvanWindow::isRed), QList<int>{3},
                              e2e::kWaitDeadlineMs);

    // The first program goes on in its own file.
    QVERIFY2(activate(session, first.mainWindow()), qPrintable(session.failure()));
    QVERIFY2(first.waitForWindow(), qPrintable(first.diagnostics()));
    QVERIFY2(first.typeText(QStringLiteral("a3")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(firstFile.seek(0) ? firstFile.readAll() : QByteArray(),
                              QByteArray("\x12\xa3\x00\x5a", 4), e2e::kWaitDeadlineMs);
    QCOMPARE(KorvanWindow::fileBytes(scratch), QByteArray("\xb1\xb2", 2));
    QVERIFY2(first.title().endsWith(QStringLiteral("/temp.bin [deleted]")), qPrintable(first.title()));
    QVERIFY2(second.title().endsWith(QStringLiteral("/temp.bin")), qPrintable(second.title()));
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
}

// The user renames the first program's scratch file and a second program
// claims a new one under the old name: each caption names its own file.
void tst_e2e_scratch::renamedScratchFileIsNamedWhereItIs()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString program = KorvanWindow::copyOfProgram(session);
    QVERIFY2(!program.isEmpty(), qPrintable(KorvanWindow::builtProgram()));
    const QString scratch = QFileInfo(program).path() + QStringLiteral("/temp.bin");
    const QString renamed = QFileInfo(program).path() + QStringLiteral("/temp-old.bin");

    KorvanWindow first(session);
    QVERIFY2(typeIntoScratchFile(first, program), qPrintable(first.diagnostics()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(scratch), QByteArray("\x12", 1), e2e::kWaitDeadlineMs);
    QVERIFY2(first.waitForFocusedCell(1), qPrintable(first.diagnostics()));
    QVERIFY(QFile::rename(scratch, renamed));
    QTRY_VERIFY2_WITH_TIMEOUT(first.title().endsWith(QStringLiteral("/temp-old.bin")), qPrintable(first.title()),
                              e2e::kWaitDeadlineMs);

    KorvanWindow second(session);
    QVERIFY2(second.start({}, program), qPrintable(second.diagnostics()));
    QVERIFY2(second.waitForWindow() && second.waitForFocusedCell(0), qPrintable(second.diagnostics()));
    QVERIFY2(second.typeText(QStringLiteral("b1b2")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(scratch), QByteArray("\xb1\xb2", 2), e2e::kWaitDeadlineMs);
    QVERIFY2(second.title().endsWith(QStringLiteral("/temp.bin")), qPrintable(second.title()));

    // The first program's next re-reads meet the new file under the old name
    // and stay in its own, under its new name.
    QVERIFY2(activate(session, first.mainWindow()), qPrintable(session.failure()));
    QVERIFY2(first.waitForWindow() && first.waitForFocusedCell(1), qPrintable(first.diagnostics()));
    QVERIFY2(first.typeText(QStringLiteral("a3")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(renamed), QByteArray("\x12\xa3", 2), e2e::kWaitDeadlineMs);
    QVERIFY2(first.title().endsWith(QStringLiteral("/temp-old.bin")), qPrintable(first.title()));
    QCOMPARE(KorvanWindow::fileBytes(scratch), QByteArray("\xb1\xb2", 2));
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_scratch)
#include "tst_e2e_scratch.moc"
