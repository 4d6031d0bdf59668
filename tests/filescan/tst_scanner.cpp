// The search of the file: over bytes in memory and over a real file through
// its descriptor, the same table; the 2 GiB limit on a sparse file; a stop
// between chunks; a read that fails.
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

#include "filescan/scanner.h"

using namespace korvan::filescan;
using korvan::DescriptorReader;
using korvan::PositionedReader;

// Runs scan() over several readers and compares its whole result as one string. In the main table
// a row gives the bytes, a pattern, a start, a direction and a chunk size; patternOf() parses the
// pattern, and the same request goes to a MemoryReader and then to a DescriptorReader over a
// RealFile. The other tests count reads, place bytes around the offset limit, raise the stop flag
// from the progress callback or make reads fail. describe() includes the wrap and the longer-file
// flag, so a row that names neither also fails when one is reported.
Q_DECLARE_METATYPE(Direction)
Q_DECLARE_METATYPE(Outcome)

namespace {

// Serves a byte array as if it were a file and records how it was read, so a test can check the
// number and size of the reads as well as the result.
class MemoryReader : public PositionedReader {
public:
    explicit MemoryReader(QByteArray bytes) : bytes(std::move(bytes)) {}

    std::int64_t readAt(std::int64_t offset, std::uint8_t *into, std::size_t count) override
    {
        ++reads;
        largestRead = std::max(largestRead, count);
        // 0 means the end of the file, as opposed to -1 for a failure. Leaving here also keeps the
        // subtraction below from going negative and turning into a huge unsigned count.
        if (offset >= bytes.size())
            return 0;
        // A read near the end is short: 20 bytes asked for at offset 990 of 1000 give 10.
        const std::size_t got = std::min<std::size_t>(count, static_cast<std::size_t>(bytes.size() - offset));
        std::memcpy(into, bytes.constData() + offset, got);
        return static_cast<std::int64_t>(got);
    }
    std::int64_t size() override { return bytes.size(); }

    int reads = 0;
    std::size_t largestRead = 0;

private:
    QByteArray bytes;
};

// Claims 100 bytes but fails each read, so the scan has something to look through and the failure
// can only come from readAt().
class FailingReader : public PositionedReader {
public:
    std::int64_t readAt(std::int64_t, std::uint8_t *, std::size_t) override { return -1; }
    std::int64_t size() override { return 100; }
};

// A file of its own, held open as the window holds it.
class RealFile {
public:
    // Writes the bytes, then sets the file to `length` if that is not negative; a length beyond
    // the bytes leaves a hole. When a step fails, fd is -1, which the tests check before they use
    // the file.
    RealFile(const QByteArray &bytes, std::int64_t length = -1)
    {
        path = folder.filePath(QStringLiteral("scanned.bin")).toLocal8Bit();
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0 && !bytes.isEmpty() && ::pwrite(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), 0) != bytes.size())
            fd = -1;
        if (fd >= 0 && length >= 0 && ::ftruncate(fd, length) != 0)
            fd = -1;
    }
    // The body runs before the members are destroyed, so the descriptor is closed before
    // QTemporaryDir removes the folder with the file.
    ~RealFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Writes at an absolute offset without moving the file position; true only when all the bytes
    // went in. Needs an open fd.
    bool place(std::int64_t offset, const QByteArray &bytes)
    {
        return ::pwrite(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), offset) == bytes.size();
    }

    QTemporaryDir folder;
    QByteArray path;
    int fd = -1;
};

// Only for patterns that parse: std::get throws on a refusal. matchCase has no effect on hex
// bytes.
Pattern patternOf(const QByteArray &text, bool isText, bool matchCase)
{
    const Parsed parsed = isText ? parseText(text.toStdString(), matchCase) : parseHexBytes(text.toStdString());
    return std::get<Pattern>(parsed);
}

// 00 01 02 ... 3F, then the text "Needle in a HayStack", then 40 bytes 0xEE.
QByteArray haystack()
{
    // The offsets expected in the table follow from this layout: the text starts at 40, its "in a"
    // at 47 and "Stack" at 4f, the run of EE goes from 54 to 93, and the size is 0x94. A change
    // here shifts them.
    QByteArray bytes;
    for (int i = 0; i < 0x40; ++i)
        bytes.append(static_cast<char>(i));
    bytes.append("Needle in a HayStack");
    bytes.append(QByteArray(0x40, '\xEE'));
    return bytes;
}

// 00 01 00 01 ... with 00 00 once near the end: the pattern's byte 00
// turns up every other byte, so the scan gives memchr up for memmem.
QByteArray falseHitsThenMatch()
{
    // The 4000 pairs fill 8000 bytes, so 00 00 starts at 0x1f40, and 01 00 00 one byte earlier.
    // The literals need their explicit lengths, as a zero byte would otherwise end them.
    QByteArray bytes;
    for (int i = 0; i < 4000; ++i)
        bytes.append(QByteArray("\x00\x01", 2));
    bytes.append(QByteArray("\x00\x00\x02", 3));
    bytes.append(QByteArray(100, '\x01'));
    return bytes;
}

// Letters and digits over and over, as base64 text, with `needle` put at `at`.
QByteArray lettersWith(int length, int at, const QByteArray &needle)
{
    static const QByteArray letters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QByteArray bytes;
    while (bytes.size() < length)
        bytes.append(letters);
    // Cut to the exact length first; the needle then replaces as many bytes as it has, so the
    // length stays the same as long as at + needle.size() fits in it.
    bytes.truncate(length);
    bytes.replace(at, needle.size(), needle);
    return bytes;
}

// With "aaab" 2000 times and "aaaa" as the end, the b at 7999 rules out an earlier match, so the
// first one is at 8000, 0x1f40.
QByteArray repeated(const QByteArray &piece, int times, const QByteArray &end)
{
    return piece.repeated(times) + end;
}

// Offsets are written in hexadecimal without a prefix, and the -1 of a scan without a match stays
// "-1". The expected strings in the tables depend on this form.
QString describe(const ScanResult &result)
{
    // Indexed by the number of the outcome: the names must keep the order of the enumerators, and
    // a new outcome needs a name here or the index runs past the array.
    static const char *const names[] = {"found", "not found", "cancelled", "read failed"};
    return QStringLiteral("%1 at %2%3%4")
        .arg(QLatin1String(names[static_cast<int>(result.outcome)]))
        .arg(result.offset, 0, 16)
        .arg(result.wrapped ? QStringLiteral(", wrapped") : QString())
        .arg(result.fileLonger ? QStringLiteral(", file longer") : QString());
}

}

class tst_scanner : public QObject
{
    Q_OBJECT

private slots:
    void findsOverMemoryAndFile_data();
    void findsOverMemoryAndFile();
    void readsInBoundedChunks();
    void coversThePagesOffsetsOnly_data();
    void coversThePagesOffsetsOnly();
    void stopsWhenAsked();
    void toldOfProgress();
    void readFailureIsSaid();
};

void tst_scanner::findsOverMemoryAndFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<Direction>("direction");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<QString>("expected");

    const QByteArray hay = haystack();
    const Direction fwd = Direction::Forward;
    const Direction back = Direction::Backward;
    QTest::newRow("bytes inside one chunk") << hay << QByteArray("10 11 12") << false << true << 0LL << fwd << 4096
                                            << "found at 10";
    // Chunks of 7 starts: the match at 0D runs into the chunk that starts at 0E.
    QTest::newRow("bytes across a chunk boundary") << hay << QByteArray("0D 0E 0F") << false << true << 0LL << fwd << 7
                                                   << "found at d";
    QTest::newRow("bytes across, backward") << hay << QByteArray("0D 0E 0F") << false << true << 0x70LL << back << 7
                                            << "found at d";
    QTest::newRow("text with case across chunks") << hay << QByteArray("in a Hay") << true << true << 0LL << fwd << 5
                                                  << "found at 47";
    QTest::newRow("text with case, other case absent") << hay << QByteArray("in a hay") << true << true << 0LL << fwd
                                                       << 5 << "not found at -1";
    QTest::newRow("text without case") << hay << QByteArray("IN A hay") << true << false << 0LL << fwd << 5
                                       << "found at 47";
    QTest::newRow("text without case, letters only") << hay << QByteArray("needle") << true << false << 0LL << fwd << 3
                                                     << "found at 40";
    QTest::newRow("?? across a chunk boundary") << hay << QByteArray("05 ?? ?? 08") << false << true << 0LL << fwd << 6
                                                << "found at 5";
    QTest::newRow("?? does not make a wrong byte match") << hay << QByteArray("05 ?? ?? 09") << false << true << 0LL
                                                         << fwd << 6 << "not found at -1";
    QTest::newRow("from the match itself") << hay << QByteArray("10") << false << true << 0x10LL << fwd << 16
                                           << "found at 10";
    QTest::newRow("forward takes the first of many") << hay << QByteArray("EE EE") << false << true << 0x50LL << fwd
                                                     << 16 << "found at 54";
    // `from` bounds where a match starts, not where it ends: the one at 70 also covers 71 and
    // still counts.
    QTest::newRow("backward takes the last at or before") << hay << QByteArray("EE EE") << false << true << 0x70LL
                                                          << back << 16 << "found at 70";
    // Nothing starts at or before 20, so the search goes on from the end. In 0x94 bytes the last
    // place for two bytes is 92.
    QTest::newRow("backward from before the run") << hay << QByteArray("EE EE") << false << true << 0x20LL << back
                                                  << 16 << "found at 92, wrapped";
    QTest::newRow("forward wraps to the start") << hay << QByteArray("01 02") << false << true << 0x20LL << fwd << 7
                                                << "found at 1, wrapped";
    QTest::newRow("backward wraps to the end") << hay << QByteArray("Stack") << true << true << 0x10LL << back << 7
                                               << "found at 4f, wrapped";
    // No match can start at or before -1, so the first pass is empty and even a match at 0 counts
    // as wrapped.
    QTest::newRow("backward from -1 wraps at once") << hay << QByteArray("00 01") << false << true << -1LL << back << 7
                                                    << "found at 0, wrapped";
    // The pattern joins the last counting byte, 3F, to the N (4E) of the text. Forward from beyond
    // the end leaves nothing for the first pass, hence the wrap.
    QTest::newRow("from past the end wraps") << hay << QByteArray("3F 4E") << false << true << 0x1000LL << fwd << 7
                                             << "found at 3f, wrapped";
    // The last possible start, 0x94 - 3 = 0x91, is also where the scan begins, so this catches an
    // end bound that is one too low.
    QTest::newRow("the last bytes of the file") << hay << QByteArray("EE EE EE") << false << true << 0x91LL << fwd
                                                << 7 << "found at 91";
    QTest::newRow("not found") << hay << QByteArray("DE AD") << false << true << 0x20LL << fwd << 7
                               << "not found at -1";
    QTest::newRow("not found backward") << hay << QByteArray("DE AD") << false << true << 0x20LL << back << 7
                                        << "not found at -1";
    QTest::newRow("longer than the file") << QByteArray("\x01\x02") << QByteArray("01 02 03") << false << true << 0LL
                                          << fwd << 7 << "not found at -1";
    QTest::newRow("empty file") << QByteArray() << QByteArray("01") << false << true << 0LL << fwd << 7
                                << "not found at -1";
    QTest::newRow("many false hits, one chunk") << falseHitsThenMatch() << QByteArray("00 00") << false << true << 0LL
                                                << fwd << (1 << 20) << "found at 1f40";
    QTest::newRow("many false hits, small chunks") << falseHitsThenMatch() << QByteArray("00 00") << false << true
                                                   << 0LL << fwd << 1000 << "found at 1f40";
    // The start, 0x3000, lies past the 8103 bytes of the file. Going backward that is no wrap: the
    // first pass simply begins at the last possible start.
    QTest::newRow("many false hits, backward") << falseHitsThenMatch() << QByteArray("01 00 00") << false << true
                                               << 0x3000LL << back << (1 << 20) << "found at 1f3f";
    // Two of a text's letters are looked for together, 32 places a step.
    for (const int at : {0, 1, 31, 32, 33, 63, 64, 95, 200})
        QTest::addRow("letters, match at %d", at)
            << lettersWith(4096, at, "KorvanXY") << QByteArray("KorvanXY") << true << true << 0LL << fwd << 4096
            << QStringLiteral("found at %1").arg(at, 0, 16);
    // Eight letters in 100 bytes can start at 0 to 92. Two steps of 32 cover 0 to 63, and the
    // match at 92 (5c) is the very last of the 29 starts left over.
    QTest::newRow("letters, match in the last starts, past the last whole step")
        << lettersWith(100, 92, "KorvanXY") << QByteArray("KorvanXY") << true << true << 0LL << fwd << 4096
        << "found at 5c";
    // The third chunk has the starts 100 to 149, so the match at 149 (95) begins at its last one
    // and has its other seven bytes beyond the chunk.
    QTest::newRow("letters, match at the end of a chunk of 50")
        << lettersWith(400, 149, "KorvanXY") << QByteArray("KorvanXY") << true << true << 0LL << fwd << 50
        << "found at 95";
    // The decoy at 10 has the right K and Y with a b in place of the a, so comparing the ends is
    // not enough. The real match is at 300, 0x12c.
    QTest::newRow("letters, first and last in place, a letter between wrong")
        << lettersWith(4096, 10, "KorvbnXY").replace(300, 8, "KorvanXY") << QByteArray("KorvanXY") << true << true
        << 0LL << fwd << 4096 << "found at 12c";
    QTest::newRow("letters, not found") << lettersWith(4096, 10, "KorvbnXY") << QByteArray("KorvanXY") << true << true
                                        << 0LL << fwd << 4096 << "not found at -1";
    QTest::newRow("letters, backward") << lettersWith(4096, 33, "KorvanXY") << QByteArray("KorvanXY") << true << true
                                       << 0x1000LL << back << 1000 << "found at 21";
    QTest::newRow("letters without case") << lettersWith(4096, 77, "kORVANxy") << QByteArray("KorvanXY") << true
                                          << false << 0LL << fwd << 4096 << "found at 4d";
    QTest::newRow("letters with ??") << lettersWith(4096, 40, "\xC0XY") << QByteArray("C0 58 59 ?? ?? 74") << false
                                     << true << 0LL << fwd << 4096 << "found at 28";
    // The two letters together often, the pattern never: memmem takes over.
    QTest::newRow("pair of letters in place often") << repeated("aaab", 2000, "aaaa") << QByteArray("aaaa") << true
                                                    << true << 0LL << fwd << (1 << 20) << "found at 1f40";
    QTest::newRow("pair of letters in place often, small chunks")
        << repeated("aaab", 2000, "aaaa") << QByteArray("aaaa") << true << true << 0LL << fwd << 1000
        << "found at 1f40";
    // The smallest chunk: one start at a time, so a match of four bytes is seen only if each read
    // also brings the three bytes after its start.
    QTest::newRow("chunk of one byte") << hay << QByteArray("in a") << true << true << 0LL << fwd << 1
                                       << "found at 47";
}

void tst_scanner::findsOverMemoryAndFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, what);
    QFETCH(bool, isText);
    QFETCH(bool, matchCase);
    QFETCH(qint64, from);
    QFETCH(Direction, direction);
    QFETCH(int, chunk);
    QFETCH(QString, expected);

    // The cast is needed because braces refuse a narrowing conversion from int to size_t.
    const ScanRequest request{patternOf(what, isText, matchCase), from, direction, static_cast<std::size_t>(chunk)};
    const std::atomic<bool> stop{false};

    MemoryReader memory(bytes);
    QCOMPARE(describe(scan(memory, request, stop)), expected);

    // Same request and same expected string as above, so a row that fails only here points to
    // reading through the descriptor and not to the search.
    RealFile file(bytes);
    QVERIFY(file.fd >= 0);
    DescriptorReader reader(file.fd);
    QVERIFY(reader.isOpen());
    QCOMPARE(describe(scan(reader, request, stop)), expected);
}

void tst_scanner::readsInBoundedChunks()
{
    // 1 MiB in chunks of 4 KiB: no read asks for more than a chunk and the
    // pattern's overlap, and the match in the very last bytes is found.
    QByteArray bytes(1 << 20, '\0');
    bytes.replace(bytes.size() - 3, 3, "\x01\x02\x03");
    MemoryReader memory(bytes);
    const std::atomic<bool> stop{false};
    const ScanResult result = scan(memory, {patternOf("01 02 03", false, true), 0, Direction::Forward, 4096}, stop);
    QCOMPARE(describe(result), QStringLiteral("found at %1").arg(bytes.size() - 3, 0, 16));
    // The overlap is the pattern's length less one, 3 - 1 = 2: just enough to see a match whole
    // that begins at the last start of a chunk.
    QCOMPARE(memory.largestRead, std::size_t{4096 + 2});
    // One read for each chunk, 256 in all: the overlap is not fetched separately, and no further
    // read is made to notice the end.
    QCOMPARE(memory.reads, (1 << 20) / 4096);
}

void tst_scanner::coversThePagesOffsetsOnly_data()
{
    QTest::addColumn<qint64>("placedAt");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<QString>("expected");

    const qint64 limit = 0x80000000LL;
    // Four bytes at 7ffffffc end at 7fffffff, the last offset below the limit, so this is the
    // highest place where they can be found.
    QTest::newRow("last bytes below the limit") << limit - 4 << limit + 0x1000 << limit - 0x100
                                                << "found at 7ffffffc, file longer";
    // Two of the four bytes lie at or past the limit. The file does hold the whole pattern, yet a
    // match must lie entirely below the limit.
    QTest::newRow("crossing the limit") << limit - 2 << limit + 0x1000 << limit - 0x100
                                        << "not found at -1, file longer";
    QTest::newRow("past the limit") << limit + 0x10 << limit + 0x1000 << limit - 0x100
                                    << "not found at -1, file longer";
    // A file of exactly 0x80000000 bytes is covered in full, so the result must not call it
    // longer.
    QTest::newRow("file ends at the limit") << limit - 4 << limit << limit - 0x100 << "found at 7ffffffc";
    // A start past the limit is treated like one past the end of the file: the search goes on from
    // 0 and says that it wrapped.
    QTest::newRow("wrapped from past the limit") << 0x100LL << limit + 0x1000 << limit + 0x10
                                                 << "found at 100, wrapped, file longer";
}

void tst_scanner::coversThePagesOffsetsOnly()
{
    QFETCH(qint64, placedAt);
    QFETCH(qint64, length);
    QFETCH(qint64, from);
    QFETCH(QString, expected);

    // Sparse: the holes read as zeros and take no room.
    RealFile file(QByteArray(), length);
    QVERIFY(file.fd >= 0);
    QVERIFY(file.place(placedAt, QByteArray("\xDE\xAD\xBE\xEF")));
    DescriptorReader reader(file.fd);
    const std::atomic<bool> stop{false};
    // The request leaves out the chunk size and so runs with the default of ScanRequest.
    QCOMPARE(describe(scan(reader, {patternOf("DE AD BE EF", false, true), from, Direction::Forward}, stop)), expected);
}

void tst_scanner::stopsWhenAsked()
{
    MemoryReader memory(QByteArray(1000, '\0'));
    std::atomic<bool> stop{false};
    int lastPercent = 0;
    const auto stopAtFirstReport = [&](int percent) {
        lastPercent = percent;
        stop = true;
    };
    const ScanResult result = scan(memory, {patternOf("01", false, true), 0, Direction::Forward, 10}, stop, stopAtFirstReport);
    QCOMPARE(describe(result), QStringLiteral("cancelled at -1"));
    // The first chunk is 10 of 1000 bytes, 1 percent. A second report would have overwritten this
    // value.
    QCOMPARE(lastPercent, 1);
    QCOMPARE(memory.reads, 1);

    // Asked before it starts: one chunk is read, then it stops, and never wraps.
    MemoryReader again(QByteArray(1000, '\0'));
    // `stop` is still true from the scan above, and this half of the test depends on that.
    const ScanResult early = scan(again, {patternOf("01", false, true), 500, Direction::Backward, 10}, stop);
    QCOMPARE(describe(early), QStringLiteral("cancelled at -1"));
    QCOMPARE(again.reads, 1);
}

void tst_scanner::toldOfProgress()
{
    MemoryReader memory(QByteArray(1000, '\0'));
    const std::atomic<bool> stop{false};
    QList<int> told;
    const ScanResult result =
        scan(memory, {patternOf("01", false, true), 300, Direction::Forward, 100}, stop, [&](int percent) { told << percent; });
    QCOMPARE(describe(result), QStringLiteral("not found at -1"));
    // Both passes, the one from 300 and the wrapped one, count towards the whole.
    QCOMPARE(told, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

void tst_scanner::readFailureIsSaid()
{
    FailingReader failing;
    const std::atomic<bool> stop{false};
    QCOMPARE(describe(scan(failing, {patternOf("01", false, true), 0, Direction::Forward, 10}, stop)),
             QStringLiteral("read failed at -1"));
    // A descriptor that was never open must be reported as a failure too, not as a file without a
    // match.
    DescriptorReader closed(-1);
    QVERIFY(!closed.isOpen());
    QCOMPARE(describe(scan(closed, {patternOf("01", false, true), 0, Direction::Forward, 10}, stop)),
             QStringLiteral("read failed at -1"));
}

// No application object is created, so code tested here must not rely on one. The class with
// Q_OBJECT is in a .cpp file, which is why the moc output is included below it.
QTEST_APPLESS_MAIN(tst_scanner)
#include "tst_scanner.moc"
