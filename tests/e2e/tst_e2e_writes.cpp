// The real program under Xvfb: a typed byte lands in the file that the path
// names, also when that file is replaced while the user types; two programs
// started without a file never share a scratch file; a write the system
// refuses shows as not written; and the usual ways of ending a program close
// it as its close box does.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <sys/mount.h>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::writeFile;
using e2e::XSession;

namespace {

// With --sync xdotool returns once the window is active. Typed keys go to the active window, so a
// test that has two windows open must call this before it types into the other one.
bool activate(XSession &session, const QString &window)
{
    return session.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

// True when the file system had no room for that many bytes more.
bool hasNoRoomFor(const QString &path, qint64 size)
{
    // Unbuffered hands the bytes straight to the system, so write() reports what the file system
    // really took; QFile's own buffer could accept them all first. A file that can't be opened
    // gives false. Whatever was written stays on disk, so the room stays taken afterwards.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(QByteArray(size, 'x')) < size;
}

// A file system of one page that the test fills up; unmounted when the test ends.
class FullFileSystem
{
public:
    explicit FullFileSystem(const QString &folder) : folder(folder)
    {
        // The folder must exist before something can be mounted on it. Mounting needs root; if
        // either step fails, mounted stays false and the test stops at its isMounted() check.
        mounted = QDir().mkpath(folder)
                  && ::mount("tmpfs", qPrintable(folder), "tmpfs", 0, "size=4k") == 0;
    }
    ~FullFileSystem()
    {
        // Nothing is unmounted when the mount failed. The object is declared after the session and
        // before the program's window, so it is destroyed between them, once the program no longer
        // holds a file there.
        if (mounted)
            ::umount(qPrintable(folder));
    }
    bool isMounted() const { return mounted; }

private:
    QString folder;
    bool mounted = false;
};

}

// Qt Test runs each private slot as a test and takes rows from the slot of the same name ending in
// _data. Every test starts its own XSession, so the tests don't depend on their order.
class tst_e2e_writes : public QObject
{
    Q_OBJECT

private slots:
    void byteTypedAfterSaveByRenameGoesIntoTheNewFile();
    void pathBrieflyNamingAFolderIsFollowedLater();
    void twoProgramsWithoutFileKeepTheirScratchFilesApart();
    void writePastFileSizeLimitShowsAsNotWritten();
    void writeOnFullFileSystemShowsAsNotWritten();
    void endingSignalClosesAsTheCloseBox_data();
    void endingSignalClosesAsTheCloseBox();
};

void tst_e2e_writes::byteTypedAfterSaveByRenameGoesIntoTheNewFile()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const QString caption = korvan.title();

    // The first digit pauses the re-read; the save comes in the pause.
    QVERIFY2(korvan.typeText(QStringLiteral("4")), qPrintable(session.failure()));
    // One value in all cells makes the two typed bytes stand out and shows that the rest of the
    // old page was not written over the new file.
    const QByteArray saved(KorvanWindow::kCells, '\x11');
    QVERIFY(e2e::saveByRename(path, saved));
    QVERIFY2(korvan.typeText(QStringLiteral("233")), qPrintable(session.failure()));
    // The 4 typed before the save still counts as the first digit: 4 and 2 make 42 in cell 0, 3
    // and 3 make 33 in cell 1. The other cells keep the saved 11.
    QByteArray expected = saved;
    expected[0] = '\x42';
    expected[1] = '\x33';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    QVERIFY2(korvan.waitForFocusedCell(2), qPrintable(korvan.diagnostics()));
    QCOMPARE(korvan.title(), caption);
}

void tst_e2e_writes::pathBrieflyNamingAFolderIsFollowedLater()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const QString caption = korvan.title();

    // The name must be free before a folder can take it, and the folder must go again before
    // writeFile() can make a file there.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkdir(path));
    // Long enough for a few re-reads to meet the folder; the held file has no
    // name meanwhile.
    QTest::qWait(3000);
    QTRY_COMPARE_WITH_TIMEOUT(korvan.title(), caption + QStringLiteral(" [deleted]"), e2e::kWaitDeadlineMs);
    QVERIFY(QDir().rmdir(path));
    const QByteArray later(KorvanWindow::kCells, '\x22');
    QVERIFY(writeFile(path, later));

    // The test types without waiting for the caption to recover, so the byte must reach the new
    // file whether or not a re-read came first.
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QByteArray expected = later;
    expected[0] = '\x12';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    // No polling here: by the time the byte is in the new file, the caption must have lost its
    // [deleted] mark.
    QCOMPARE(korvan.title(), caption);
}

void tst_e2e_writes::twoProgramsWithoutFileKeepTheirScratchFilesApart()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    // Scratch files appear in the folder of the program, so a copy is run and that folder is the
    // one looked at. Both windows start from the same copy, otherwise they would not compete for
    // the name temp.bin.
    const QString program = KorvanWindow::copyOfProgram(session);
    QVERIFY2(!program.isEmpty(), qPrintable(KorvanWindow::builtProgram()));
    const QString folder = QFileInfo(program).path();

    KorvanWindow first(session);
    QVERIFY2(first.start({}, program), qPrintable(first.diagnostics()));
    QVERIFY2(first.waitForWindow() && first.waitForFocusedCell(0), qPrintable(first.diagnostics()));
    QVERIFY2(first.typeText(QStringLiteral("11")), qPrintable(session.failure()));
    // The scratch file starts empty, so after one typed byte it is exactly one byte long.
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(folder + QStringLiteral("/temp.bin")), QByteArray("\x11", 1),
                              e2e::kWaitDeadlineMs);
    QVERIFY2(first.waitForFocusedCell(1), qPrintable(first.diagnostics()));

    KorvanWindow second(session);
    QVERIFY2(second.start({}, program), qPrintable(second.diagnostics()));
    QVERIFY2(second.waitForWindow() && second.waitForFocusedCell(0), qPrintable(second.diagnostics()));
    QVERIFY2(second.typeText(QStringLiteral("22")), qPrintable(session.failure()));
    // temp.bin is in use by the first program, which still runs, so the second must take
    // temp-2.bin and leave the other file alone.
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(folder + QStringLiteral("/temp-2.bin")),
                              QByteArray("\x22", 1), e2e::kWaitDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(second.title().endsWith(QStringLiteral("/temp-2.bin")), e2e::kWaitDeadlineMs);

    // A few re-reads of the first window, then it goes on in its own file.
    QTest::qWait(2500);
    // The second window had the keys last. Without this the 33 would be typed into temp-2.bin.
    QVERIFY2(activate(session, first.mainWindow()), qPrintable(session.failure()));
    QVERIFY2(first.waitForWindow(), qPrintable(first.diagnostics()));
    QVERIFY2(first.typeText(QStringLiteral("33")), qPrintable(session.failure()));
    // The first window was left in cell 1, so 33 follows the 11 typed earlier.
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(folder + QStringLiteral("/temp.bin")),
                              QByteArray("\x11\x33", 2), e2e::kWaitDeadlineMs);
    QVERIFY(first.title().endsWith(QStringLiteral("/temp.bin")));
    QCOMPARE(KorvanWindow::fileBytes(folder + QStringLiteral("/temp-2.bin")), QByteArray("\x22", 1));
    QVERIFY2(first.closesCleanly(), qPrintable(first.diagnostics()));
    QVERIFY2(second.closesCleanly(), qPrintable(second.diagnostics()));
}

void tst_e2e_writes::writePastFileSizeLimitShowsAsNotWritten()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("row.bin"));
    const QByteArray original = numberedPage().left(16);
    QVERIFY(writeFile(path, original));
    KorvanWindow korvan(session);
    // Files may grow to 32 bytes: cell 40 lies past the limit.
    QVERIFY2(korvan.start({QStringLiteral("--fsize=32"), KorvanWindow::builtProgram(), path},
                          QStringLiteral("prlimit")),
             qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow() && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(40).center()), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(40), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    // The selection moves on even though the write is refused. Waiting for cell 41 proves that
    // both digits were handled; without it the unchanged file could merely mean that the check
    // came too early.
    QVERIFY2(korvan.waitForFocusedCell(41), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), original);
    QVERIFY(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue).isEmpty());

    // Inside the limit, typing still writes.
    QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(20).center()), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(20), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("34")), qPrintable(session.failure()));
    // Cell 20 lies past the 16 bytes of the file but within the limit. The gap at 16 to 19 is
    // filled with zeros, so the file grows to 21 bytes, the last of them 34.
    QByteArray expected = original + QByteArray(5, '\0');
    expected[20] = '\x34';
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), expected, e2e::kWaitDeadlineMs);
    // Going past a file size limit raises SIGXFSZ, which by default ends a process, so surviving
    // the refused write is part of the result.
    QVERIFY(korvan.isRunning());
}

void tst_e2e_writes::writeOnFullFileSystemShowsAsNotWritten()
{
    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const FullFileSystem full(session.filePath(QStringLiteral("full")));
    QVERIFY2(full.isMounted(), "could not mount a small tmpfs (the test runs as root)");
    const QString path = session.filePath(QStringLiteral("full/row.bin"));
    const QByteArray original = numberedPage().left(16);
    // The one page of the file system goes to the file's first bytes; a byte
    // past them needs a page more.
    QVERIFY(writeFile(path, original));
    // The order matters: row.bin must already hold the one page when the filler is written, else
    // the filler would take it.
    QVERIFY(hasNoRoomFor(session.filePath(QStringLiteral("full/filler")), 4096));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.start({path}), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.waitForWindow() && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(session.pressKeysHolding(QStringLiteral("ctrl"), {QStringLiteral("g")}), qPrintable(session.failure()));
    // The digits must go to the box. Typed before it is up, they could land in the cells of the
    // page.
    QVERIFY2(!korvan.waitForOwnWindow(QStringLiteral("Go To Offset")).isEmpty(), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("2000")), qPrintable(session.failure()));
    QVERIFY2(korvan.pressKeys({QStringLiteral("Return")}), qPrintable(session.failure()));
    // The box reads hexadecimal, so 2000 is offset 8192, well past the first 4096 bytes. The page
    // now starts there, which makes cell 0 that offset.
    QVERIFY2(korvan.waitForWindow() && korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));

    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(1), qPrintable(korvan.diagnostics()));
    QCOMPARE(KorvanWindow::fileBytes(path), original);
    QVERIFY(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue).isEmpty());
    // The program must be gone before the destructor of full unmounts the file system, as one with
    // open files can't be unmounted.
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_writes::endingSignalClosesAsTheCloseBox_data()
{
    e2e::addEndingSignalRows();
}

void tst_e2e_writes::endingSignalClosesAsTheCloseBox()
{
    QFETCH(int, signalNumber);

    XSession session;
    QVERIFY2(session.start(), qPrintable(session.failure()));
    const QString path = session.filePath(QStringLiteral("page.bin"));
    KorvanWindow korvan(session);
    QVERIFY2(korvan.startOnFile(path, numberedPage()), qPrintable(korvan.diagnostics()));
    const QString settings = session.filePath(QStringLiteral("config/Korvan/Korvan.conf"));
    // The file must be absent before the signal, so that finding it afterwards proves the ending
    // program wrote it.
    QVERIFY(!QFile::exists(settings));

    QCOMPARE(::kill(static_cast<pid_t>(korvan.processId()), signalNumber), 0);
    QVERIFY2(korvan.waitForExit(), qPrintable(korvan.diagnostics()));
    // A process that a signal simply kills does not exit normally; this check tells an orderly
    // close from that.
    QVERIFY2(korvan.exitedNormally() && korvan.exitCode() == 0, qPrintable(korvan.diagnostics()));
    // The placement is saved as at a close, in twips.
    QSettings store(settings, QSettings::IniFormat);
    for (const char *key : {"LEFT", "TOP", "WIDTH", "HEIGHT"}) {
        bool isNumber = false;
        // A missing key reads as an empty string, which toInt() rejects, so this covers both
        // absent and malformed values.
        store.value(QStringLiteral("WinStates/frmMain_") + QLatin1String(key)).toString().toInt(&isNumber);
        QVERIFY2(isNumber, key);
    }
    QCOMPARE(KorvanWindow::fileBytes(path), numberedPage());
}

// The test process needs no display of its own; the windows belong to the programs it starts in
// the session.
QTEST_GUILESS_MAIN(tst_e2e_writes)
#include "tst_e2e_writes.moc"
