// The real program under Xvfb with its re-read timer at the longest interval
// (--interval 60000), so that the timer shows nothing within a test: what
// another program writes still shows up red, through the file watch. Writes,
// stores through a shared map followed by a change of the file's times,
// bursts, a save by rename in the middle of one or just before a write; the
// pause after a half-typed cell holds for these re-reads too, and korvan's own
// writes turn nothing red. Each test ends with korvan closed and exit code 0:
// under the sanitizers a fault met on the way makes it non-zero.
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "korvanwindow.h"
#include "xsession.h"

using e2e::KorvanWindow;
using e2e::numberedPage;
using e2e::XSession;

namespace {

const QStringList kTimerOff{QStringLiteral("--interval"), QStringLiteral("60000")};

// A session with korvan on a file, and the page as it first showed.
struct WatchedFile {
    XSession session;
    KorvanWindow korvan{session};
    QString path;
    QImage numbered;

    // False, with the reason in failure(), when either does not start.
    bool start(const QString &name, const QByteArray &bytes, const QStringList &options)
    {
        if (!session.start())
            return false;
        path = session.filePath(name);
        if (!korvan.startOnFile(path, bytes, options))
            return false;
        numbered = korvan.grab();
        return !numbered.isNull();
    }
    QString failure() const { return session.failure() + QLatin1Char(' ') + korvan.diagnostics(); }
};

// Cells by offset, and the byte each shows.
using Bytes = QMap<int, char>;

QString cellList(const QList<int> &cells)
{
    QStringList texts;
    for (int cell : cells)
        texts << QString::number(cell);
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A page of numberedPage() at offset 0 shows byte 80 + i in cell i: `numbered`,
// a shot of it, holds the text of every byte from 81 to BF (cell 0 is selected).
QByteArray textOfByte(const QImage &numbered, char value)
{
    return KorvanWindow::glyphShape(numbered, KorvanWindow::cellRect(static_cast<unsigned char>(value) - 0x80));
}

// What the shot shows wrong: each of `red` must show its byte in red, each of
// `shown` its byte in any colour, and no other cell may be red. Empty when
// all is right.
QString pageMismatch(const QImage &shot, const QImage &numbered, const Bytes &red, const Bytes &shown = {})
{
    QStringList wrong;
    QList<int> redCells = KorvanWindow::cellsWith(shot, KorvanWindow::isRed);
    const QList<int> seenRed = redCells;
    for (int cell : shown.keys())
        redCells.removeAll(cell);
    if (redCells != red.keys())
        wrong << QStringLiteral("red cells %1, awaited %2").arg(cellList(seenRed), cellList(red.keys()));
    Bytes texts = red;
    texts.insert(shown);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (KorvanWindow::glyphShape(shot, KorvanWindow::cellRect(it.key())) != textOfByte(numbered, it.value()))
            wrong << QStringLiteral("cell %1 does not show %2")
                         .arg(it.key())
                         .arg(static_cast<unsigned char>(it.value()), 2, 16, QLatin1Char('0'));
    return wrong.join(QStringLiteral("; "));
}

// Waits for the page that pageMismatch() finds right; on failure `seen` says
// what the last shot showed wrong, and korvan's diagnostics.
bool waitForPage(KorvanWindow &korvan, const QImage &numbered, const Bytes &red, const Bytes &shown, QString *seen)
{
    const bool shows = !korvan
                            .waitForScreen([&](const QImage &shot) {
                                *seen = pageMismatch(shot, numbered, red, shown);
                                return seen->isEmpty();
                            })
                            .isNull();
    if (!shows)
        *seen += QStringLiteral("; ") + korvan.diagnostics();
    return shows;
}

// Another program's descriptor on a file, open for as long as the object
// lives: its close cannot be what korvan sees.
class OtherDescriptor
{
public:
    explicit OtherDescriptor(const QString &path)
        : descriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
    }
    ~OtherDescriptor()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    OtherDescriptor(const OtherDescriptor &) = delete;
    OtherDescriptor &operator=(const OtherDescriptor &) = delete;

    int number() const { return descriptor; }
    bool pwriteAt(int offset, const QByteArray &bytes) const
    {
        return descriptor >= 0 && ::pwrite(descriptor, bytes.constData(), bytes.size(), offset) == bytes.size();
    }
    bool seekAndWrite(int offset, const QByteArray &bytes) const
    {
        return descriptor >= 0 && ::lseek(descriptor, offset, SEEK_SET) == offset
               && ::write(descriptor, bytes.constData(), bytes.size()) == bytes.size();
    }
    QByteArray contents() const
    {
        QByteArray bytes(4096, '\0');
        const ssize_t got = descriptor >= 0 ? ::pread(descriptor, bytes.data(), bytes.size(), 0) : -1;
        return got >= 0 ? bytes.left(got) : QByteArray();
    }

private:
    int descriptor;
};

// The file mapped shared for reading and writing, as long as the object lives.
class SharedMap
{
public:
    explicit SharedMap(const OtherDescriptor &file)
    {
        struct stat status {};
        if (::fstat(file.number(), &status) != 0 || status.st_size == 0)
            return;
        length = static_cast<size_t>(status.st_size);
        void *mapped = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, file.number(), 0);
        bytes = mapped == MAP_FAILED ? nullptr : static_cast<char *>(mapped);
    }
    ~SharedMap()
    {
        if (bytes != nullptr)
            ::munmap(bytes, length);
    }
    SharedMap(const SharedMap &) = delete;
    SharedMap &operator=(const SharedMap &) = delete;

    bool store(int offset, char value)
    {
        if (bytes == nullptr || offset < 0 || static_cast<size_t>(offset) >= length)
            return false;
        bytes[offset] = value;
        return true;
    }

private:
    char *bytes = nullptr;
    size_t length = 0;
};

enum class Writer { PWrite, SeekAndWrite, Dd };
enum class TimesChange { None, Futimens, Futimes };

// dd writes the bytes from its standard input at the offset, and ends.
bool writeWithDd(const QString &path, int offset, const QByteArray &bytes)
{
    QProcess dd;
    dd.start(QStringLiteral("dd"), {QStringLiteral("of=") + path, QStringLiteral("bs=1"),
                                    QStringLiteral("seek=%1").arg(offset), QStringLiteral("conv=notrunc"),
                                    QStringLiteral("status=none")});
    if (!dd.waitForStarted(e2e::kStartDeadlineMs) || dd.write(bytes) != bytes.size())
        return false;
    dd.closeWriteChannel();
    return dd.waitForFinished(e2e::kWaitDeadlineMs) && dd.exitStatus() == QProcess::NormalExit
           && dd.exitCode() == 0;
}

bool changeTimes(const OtherDescriptor &file, TimesChange change)
{
    switch (change) {
    case TimesChange::Futimens:
        return ::futimens(file.number(), nullptr) == 0;
    case TimesChange::Futimes:
        return ::futimes(file.number(), nullptr) == 0;
    case TimesChange::None:
        break;
    }
    return true;
}

// `steps` one-byte writes, back to back or `pauseUs` apart, of a counter
// into the cells from `first` on, one cell for each byte of `finals` in turn;
// then one write of `finals` into them.
bool writeBurst(const OtherDescriptor &file, int first, const QByteArray &finals, int steps, int pauseUs)
{
    for (int step = 0; step < steps; ++step) {
        if (!file.pwriteAt(first + step % finals.size(), QByteArray(1, static_cast<char>(step))))
            return false;
        if (pauseUs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs));
    }
    return file.pwriteAt(first, finals);
}

Bytes bytesFrom(int first, const QByteArray &values)
{
    Bytes bytes;
    for (int i = 0; i < values.size(); ++i)
        bytes.insert(first + i, values[i]);
    return bytes;
}

QByteArray changed(QByteArray bytes, const Bytes &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        bytes[it.key()] = it.value();
    return bytes;
}

}

Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(TimesChange)

class tst_e2e_filewatch : public QObject
{
    Q_OBJECT

private slots:
    void writesShowAtOnce_data();
    void writesShowAtOnce();
    void storesThroughSharedMap_data();
    void storesThroughSharedMap();
    void burstEndsOnItsLastBytes_data();
    void burstEndsOnItsLastBytes();
    void saveByRenameDuringBurstIsFollowed();
    void typedByteStaysAsTyped_data();
    void typedByteStaysAsTyped();
    void writeRightAfterASaveByRenameShows();
    void renameAndDeleteAreNamedInTheCaption();
};

void tst_e2e_filewatch::writesShowAtOnce_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Writer>("writer");

    QTest::newRow("pwrite, one byte") << 64 << 3 << QByteArray("\x9a", 1) << Writer::PWrite;
    QTest::newRow("write after lseek, one byte") << 64 << 47 << QByteArray("\xa5", 1) << Writer::SeekAndWrite;
    QTest::newRow("pwrite of three bytes, growing the file")
        << 40 << 40 << QByteArray("\x85\x9b\xa2", 3) << Writer::PWrite;
    QTest::newRow("dd, a program that ends") << 64 << 20 << QByteArray("\xb3", 1) << Writer::Dd;
}

void tst_e2e_filewatch::writesShowAtOnce()
{
    QFETCH(int, size);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(Writer, writer);

    WatchedFile watched;
    QVERIFY2(watched.start(QStringLiteral("shared.bin"), numberedPage().left(size), kTimerOff), qPrintable(watched.failure()));
    KorvanWindow &korvan = watched.korvan;
    const QString &path = watched.path;
    const QImage &numbered = watched.numbered;
    QCOMPARE(KorvanWindow::cellsWith(numbered, KorvanWindow::isRed), QList<int>{});

    const OtherDescriptor other(path);
    switch (writer) {
    case Writer::PWrite:
        QVERIFY(other.pwriteAt(offset, bytes));
        break;
    case Writer::SeekAndWrite:
        QVERIFY(other.seekAndWrite(offset, bytes));
        break;
    case Writer::Dd:
        QVERIFY(writeWithDd(path, offset, bytes));
        break;
    }
    QString seen;
    QVERIFY2(waitForPage(korvan, numbered, bytesFrom(offset, bytes), {}, &seen),
             qPrintable(seen));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_filewatch::storesThroughSharedMap_data()
{
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<TimesChange>("timesChange");
    QTest::addColumn<QStringList>("options");

    QTest::newRow("one store, then futimens")
        << QList<int>{3} << QByteArray("\x9a", 1) << TimesChange::Futimens << kTimerOff;
    QTest::newRow("stores in two cells, then futimes")
        << QList<int>{20, 63} << QByteArray("\xa5\x81", 2) << TimesChange::Futimes << kTimerOff;
    // No event tells of such a store: the timer, at its usual second, shows it.
    QTest::newRow("one store, times left alone, timer at its usual interval")
        << QList<int>{3} << QByteArray("\x9a", 1) << TimesChange::None << QStringList{};
}

void tst_e2e_filewatch::storesThroughSharedMap()
{
    QFETCH(QList<int>, offsets);
    QFETCH(QByteArray, values);
    QFETCH(TimesChange, timesChange);
    QFETCH(QStringList, options);

    WatchedFile watched;
    QVERIFY2(watched.start(QStringLiteral("mapped.bin"), numberedPage(), options), qPrintable(watched.failure()));
    KorvanWindow &korvan = watched.korvan;
    const QString &path = watched.path;
    const QImage &numbered = watched.numbered;

    const OtherDescriptor other(path);
    SharedMap map(other);
    Bytes stored;
    for (int i = 0; i < offsets.size(); ++i) {
        QVERIFY(map.store(offsets[i], values[i]));
        stored.insert(offsets[i], values[i]);
    }
    QVERIFY(changeTimes(other, timesChange));
    QString seen;
    QVERIFY2(waitForPage(korvan, numbered, stored, {}, &seen),
             qPrintable(seen));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_filewatch::burstEndsOnItsLastBytes_data()
{
    QTest::addColumn<QByteArray>("finals");
    QTest::addColumn<int>("pauseUs");

    QTest::newRow("one cell, back to back") << QByteArray("\x9a", 1) << 0;
    QTest::newRow("four cells, back to back") << QByteArray("\x9a\xb1\x85\xa7", 4) << 0;
    // Long enough for re-reads to come in the middle of the burst.
    QTest::newRow("four cells, 50 us apart") << QByteArray("\x9a\xb1\x85\xa7", 4) << 50;
}

void tst_e2e_filewatch::burstEndsOnItsLastBytes()
{
    QFETCH(QByteArray, finals);
    QFETCH(int, pauseUs);

    WatchedFile watched;
    QVERIFY2(watched.start(QStringLiteral("burst.bin"), numberedPage(), kTimerOff), qPrintable(watched.failure()));
    KorvanWindow &korvan = watched.korvan;
    const QString &path = watched.path;
    const QImage &numbered = watched.numbered;

    const OtherDescriptor other(path);
    QVERIFY(writeBurst(other, 20, finals, 2000, pauseUs));
    const Bytes last = bytesFrom(20, finals);
    QCOMPARE(KorvanWindow::fileBytes(path), changed(numberedPage(), last));
    QString seen;
    QVERIFY2(waitForPage(korvan, numbered, last, {}, &seen),
             qPrintable(seen));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_filewatch::saveByRenameDuringBurstIsFollowed()
{
    WatchedFile watched;
    QVERIFY2(watched.start(QStringLiteral("shown.bin"), numberedPage(), kTimerOff), qPrintable(watched.failure()));
    KorvanWindow &korvan = watched.korvan;
    const QString &path = watched.path;
    const QImage &numbered = watched.numbered;
    XSession &session = watched.session;

    // A burst into the held file; korvan may or may not show some of it.
    const OtherDescriptor old(path);
    QVERIFY(writeBurst(old, 30, QByteArray("\xbb", 1), 500, 0));
    // Saved as editors save, in the middle of the burst: a new file renamed over the name.
    const Bytes saved{{3, '\x9a'}, {17, '\xb1'}};
    QVERIFY(e2e::saveByRename(path, changed(numberedPage(), saved)));
    // The burst goes on in the new file.
    const OtherDescriptor replacement(path);
    QVERIFY(writeBurst(replacement, 40, QByteArray("\xa5\x83", 2), 500, 0));

    // Cell 30 shows the new file's byte again, red if korvan showed a byte of the burst.
    Bytes red = saved;
    red.insert(bytesFrom(40, QByteArray("\xa5\x83", 2)));
    const Bytes cell30{{30, numberedPage()[30]}};
    QString seen;
    QVERIFY2(waitForPage(korvan, numbered, red, cell30, &seen),
             qPrintable(seen));

    // Written once the new file is shown: only a watch on the new file tells of it.
    QVERIFY(replacement.pwriteAt(50, QByteArray("\xa3", 1)));
    red.insert(50, '\xa3');
    QVERIFY2(waitForPage(korvan, numbered, red, cell30, &seen),
             qPrintable(seen));

    // A typed byte goes into the new file; the old one keeps what the burst left.
    QVERIFY2(korvan.waitForFocusedCell(0), qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.typeText(QStringLiteral("12")), qPrintable(session.failure()));
    red.insert(0, '\x12');
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path), changed(numberedPage(), red), e2e::kWaitDeadlineMs);
    QCOMPARE(old.contents(), changed(numberedPage(), {{30, '\xbb'}}));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_filewatch::typedByteStaysAsTyped_data()
{
    QTest::addColumn<bool>("writtenBetweenDigits");

    // A re-read before the second digit would put 09 in the cell; the digit
    // would find it full, and 09 would be written again.
    QTest::newRow("another program writes between the digits") << true;
    // Each digit is its own write, and each tells the watch.
    QTest::newRow("korvan alone writes until the byte is whole") << false;
}

void tst_e2e_filewatch::typedByteStaysAsTyped()
{
    QFETCH(bool, writtenBetweenDigits);

    WatchedFile watched;
    QVERIFY2(watched.start(QStringLiteral("page.bin"), numberedPage(), kTimerOff), qPrintable(watched.failure()));
    KorvanWindow &korvan = watched.korvan;
    const QString &path = watched.path;
    const QImage &numbered = watched.numbered;
    XSession &session = watched.session;
    QVERIFY2(session.clickAt(korvan.mainWindow(), KorvanWindow::cellRect(5).center()), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(5), qPrintable(korvan.diagnostics()));

    // The first digit is written at once and leaves cell 5 half typed: the re-read pauses.
    QVERIFY2(korvan.typeText(QStringLiteral("9")), qPrintable(session.failure()));
    QTRY_COMPARE_WITH_TIMEOUT(KorvanWindow::fileBytes(path).mid(5, 1), QByteArray("\x09", 1), e2e::kWaitDeadlineMs);
    if (writtenBetweenDigits)
        QVERIFY(e2e::writeBytesFromOutside(path, {10}, QByteArray("\xa5", 1)));
    QVERIFY2(korvan.typeText(QStringLiteral("c")), qPrintable(session.failure()));
    QVERIFY2(korvan.waitForFocusedCell(6), qPrintable(korvan.diagnostics()));
    if (!writtenBetweenDigits)
        QVERIFY(e2e::writeBytesFromOutside(path, {10}, QByteArray("\xa5", 1)));
    QCOMPARE(KorvanWindow::fileBytes(path), changed(numberedPage(), {{5, '\x9c'}, {10, '\xa5'}}));

    // Once the pause has ended, the other program's byte shows: the page
    // has been read again after all of korvan's own writes.
    QString seen;
    QVERIFY2(waitForPage(korvan, numbered, {{10, '\xa5'}}, {{5, '\x9c'}}, &seen),
             qPrintable(seen));
    QCOMPARE(KorvanWindow::cellsWith(korvan.grab(), KorvanWindow::isBlue), QList<int>{5});
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

void tst_e2e_filewatch::writeRightAfterASaveByRenameShows()
{
    WatchedFile watched;
    QVERIFY2(watched.start(QStringLiteral("shown.bin"), numberedPage(), kTimerOff), qPrintable(watched.failure()));
    KorvanWindow &korvan = watched.korvan;
    const QString &path = watched.path;
    const QImage &numbered = watched.numbered;

    // Saves by rename, each followed by a write into the new file a little
    // later than the one before: one of them comes after korvan has read the
    // new file in its follow, before its watch is on it, if there is such a
    // moment. Each save changes every other cell, which makes the follow's
    // showing of the page, and so such a moment, longer.
    char shownAt50 = numberedPage()[50];
    for (int step = 0; step < 200; ++step) {
        const std::chrono::microseconds delay(25 * step);
        QByteArray saved = numberedPage();
        if (step % 2 == 0)
            for (char &byte : saved)
                byte = static_cast<char>(byte ^ 0x40);
        saved[50] = shownAt50;
        QVERIFY(e2e::saveByRename(path, saved));
        const auto renamed = std::chrono::steady_clock::now();
        const OtherDescriptor replacement(path);
        while (std::chrono::steady_clock::now() - renamed < delay) {
        }
        shownAt50 = static_cast<char>(0x81 + step % 0x3f);
        QVERIFY(replacement.pwriteAt(50, QByteArray(1, shownAt50)));
        const bool shown = !korvan
                                .waitForScreen([&](const QImage &shot) {
                                    return KorvanWindow::glyphShape(shot, KorvanWindow::cellRect(50))
                                           == textOfByte(numbered, shownAt50);
                                })
                                .isNull();
        QVERIFY2(shown, qPrintable(QStringLiteral("the byte written %1 us after save %2 did not show; %3")
                                       .arg(delay.count())
                                       .arg(step)
                                       .arg(korvan.diagnostics())));
    }
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

// The caption follows what the watch tells of the file's name: renamed, back
// under its first name, deleted; another program's writes meanwhile change
// nothing of it.
void tst_e2e_filewatch::renameAndDeleteAreNamedInTheCaption()
{
    WatchedFile watched;
    QVERIFY2(watched.start(QStringLiteral("shown.bin"), numberedPage(), kTimerOff), qPrintable(watched.failure()));
    KorvanWindow &korvan = watched.korvan;
    const QString &path = watched.path;
    const QString moved = watched.session.filePath(QStringLiteral("moved.bin"));
    QVERIFY2(korvan.title().endsWith(QStringLiteral("/shown.bin")), qPrintable(korvan.title()));

    const auto titleEndsWith = [&korvan](const QString &end) {
        return QTest::qWaitFor([&] { return korvan.title().endsWith(end); }, e2e::kWaitDeadlineMs);
    };
    QVERIFY(QFile::rename(path, moved));
    QVERIFY2(titleEndsWith(QStringLiteral("/moved.bin")), qPrintable(korvan.title()));
    QVERIFY(e2e::writeBytesFromOutside(moved, {5}, QByteArray(1, '\x12')));
    QVERIFY2(korvan.waitForScreen([](const QImage &shot) {
        return KorvanWindow::cellsWith(shot, KorvanWindow::isRed) == QList<int>{5};
    }).isNull() == false, qPrintable(korvan.diagnostics()));
    QVERIFY2(korvan.title().endsWith(QStringLiteral("/moved.bin")), qPrintable(korvan.title()));

    QVERIFY(QFile::rename(moved, path));
    QVERIFY2(titleEndsWith(QStringLiteral("/shown.bin")), qPrintable(korvan.title()));
    QVERIFY(QFile::remove(path));
    QVERIFY2(titleEndsWith(QStringLiteral("/shown.bin [deleted]")), qPrintable(korvan.title()));
    QVERIFY2(korvan.closesCleanly(), qPrintable(korvan.diagnostics()));
}

QTEST_GUILESS_MAIN(tst_e2e_filewatch)
#include "tst_e2e_filewatch.moc"
