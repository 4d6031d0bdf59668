// The kept copy compared with a file, in memory and on disk, and the
// narrowing, without a display.
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include "changes/changewatch.h"

using namespace korvan::changes;
using korvan::DescriptorReader;
using korvan::PositionedReader;
using korvan::inspector::Row;

// Drives ChangeWatch through its cycle: take copies the file, a scan compares the file with that
// copy and lists the differences, mark starts the list and the candidates again, and keep narrows
// the candidates by a rule. Most tests use MemoryFile, whose bytes they change directly to play
// the other program; one uses a real file written through a second descriptor. rowsOf and
// candidatesOf turn the results into values that compare easily. The copy must be taken before the
// bytes change, or the change becomes part of the starting state.
Q_DECLARE_METATYPE(korvan::changes::Keep)
Q_DECLARE_METATYPE(korvan::inspector::Row)

namespace {

// Stands in for a file and follows the reader's contract: a read is cut short at the end and gives
// 0 outside the file. The size is taken from the vector at each call, so a test can shrink the
// file between two comparisons.
class MemoryFile : public PositionedReader {
public:
    explicit MemoryFile(std::size_t size) : bytes(size, 0) {}
    std::int64_t size() override { return static_cast<std::int64_t>(bytes.size()); }
    std::int64_t readAt(std::int64_t offset, std::uint8_t *into, std::size_t count) override
    {
        // Counted before the range check, so a read that gets nothing counts too.
        ++reads;
        if (offset < 0 || offset >= size())
            return 0;
        // The check above leaves offset below the size, so the unsigned subtraction cannot wrap.
        const std::size_t got = std::min(count, bytes.size() - static_cast<std::size_t>(offset));
        std::copy_n(bytes.begin() + offset, got, into);
        return static_cast<std::int64_t>(got);
    }
    std::vector<std::uint8_t> bytes;
    int reads = 0;
};

// "first:marked>now" for each row, newest first.
QString rowsOf(const ChangeWatch &watch)
{
    // Leaves out how often a row changed, unlike the text form used for the list's own tests.
    QStringList rows;
    for (const ChangeRow &row : watch.changes().newestFirst(100)) {
        const auto hex = [](const std::vector<std::uint8_t> &bytes) {
            return QString::fromLatin1(
                QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size())).toHex());
        };
        rows << QStringLiteral("%1:%2>%3").arg(row.first, 0, 16).arg(hex(row.marked), hex(row.now));
    }
    return rows.join(QLatin1Char(' '));
}

QList<int> candidatesOf(const ChangeWatch &watch)
{
    QList<int> found;
    // Stops at 100 offsets, so a longer result must be checked by its count as well.
    for (const std::int32_t offset : watch.narrowing().first(100))
        found << offset;
    return found;
}

}

class tst_changewatch : public QObject {
    Q_OBJECT
private slots:
    void comparisonListsWhatChanged_data();
    void comparisonListsWhatChanged();
    void comparisonGoesInBoundedChunks();
    void ownBytesAreNotListed();
    void shrunkFileIsComparedToItsEnd();
    void markStartsTheListAgain();
    void windowFollowsThePagePastTheLimit();
    void realFileWrittenByAnotherDescriptor();
    void narrowingKeeps_data();
    void narrowingKeeps();
    void narrowingFindsACountDown();
    void narrowingTypesAreTheIntegerRows();
    void candidatesCounted_data();
    void candidatesCounted();
};

void tst_changewatch::comparisonListsWhatChanged_data()
{
    // "offset=hexbytes" writes after the copy, in order, one comparison after all.
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QString>("rows");
    const int chunk = static_cast<int>(ChangeWatch::kChunkBytes);
    QTest::newRow("nothing") << QStringList{} << "";
    QTest::newRow("the same byte again is no change") << QStringList{"20=00"} << "";
    // The comparison runs from the start of the file, so the last byte is found last and heads the
    // list.
    QTest::newRow("first and last byte")
        << QStringList{"0=01", QStringLiteral("%1=02").arg(3 * chunk - 1, 0, 16)}
        << QStringLiteral("%1:00>02 0:00>01").arg(3 * chunk - 1, 0, 16);
    // Two of the bytes end the first chunk and the third opens the second, so a run still open at
    // a chunk's end has to be carried into the next.
    QTest::newRow("a run across a chunk's end is one row")
        << QStringList{QStringLiteral("%1=aabbcc").arg(chunk - 2, 0, 16)} << QStringLiteral("%1:000000>aabbcc").arg(chunk - 2, 0, 16);
    // Offset 101 is unchanged and ends the first run; unequal bytes are not bridged over equal
    // ones.
    QTest::newRow("a gap of one byte makes two rows") << QStringList{"100=01", "102=01"} << "102:00>01 100:00>01";
}

void tst_changewatch::comparisonListsWhatChanged()
{
    QFETCH(QStringList, writes);
    QFETCH(QString, rows);
    MemoryFile file(3 * ChangeWatch::kChunkBytes);
    ChangeWatch watch(file);
    // Copies the file while it is still zeros, which is why the expected rows start from 00.
    watch.take(0);
    for (const QString &write : writes) {
        const QStringList parts = write.split(QLatin1Char('='));
        const QByteArray bytes = QByteArray::fromHex(parts[1].toLatin1());
        std::copy(bytes.begin(), bytes.end(), file.bytes.begin() + parts[0].toLongLong(nullptr, 16));
    }
    // Brings the copy up to date as well as listing, so the next comparison starts from the new
    // bytes.
    watch.scanWhole(5);
    QCOMPARE(rowsOf(watch), rows);
    // Compared again with nothing new, nothing more is listed.
    watch.scanWhole(6);
    QCOMPARE(rowsOf(watch), rows);
}

void tst_changewatch::comparisonGoesInBoundedChunks()
{
    // Four full chunks and a rest of 5 bytes make five steps.
    MemoryFile file(4 * ChangeWatch::kChunkBytes + 5);
    ChangeWatch watch(file);
    watch.take(0);
    // Forgets the reads that take needed for the copy, leaving those of the comparison.
    file.reads = 0;
    watch.startScan();
    // Starts at 1 because the call that returns true ends the loop without being counted.
    int steps = 1;
    while (!watch.scanNextChunk(1))
        ++steps;
    QCOMPARE(steps, 5);
    // One read per step: the end is known from the size, without an extra read that returns
    // nothing.
    QCOMPARE(file.reads, 5);
    QVERIFY(!watch.isScanning());
}

void tst_changewatch::ownBytesAreNotListed()
{
    MemoryFile file(4096);
    ChangeWatch watch(file);
    watch.take(0);
    // Korvan's bytes, written in the middle of a comparison...
    watch.startScan();
    file.bytes[10] = 0x42;
    // Passes an offset and a length but no bytes, so the file must already hold them when this is
    // called.
    watch.ownBytesWritten(10, 1);
    // ...and another program's, beside them and later on the same byte.
    file.bytes[11] = 0x07;
    while (!watch.scanNextChunk(1)) {
    }
    QCOMPARE(rowsOf(watch), QStringLiteral("b:00>07"));
    file.bytes[10] = 0x43;
    watch.scanWhole(2);
    // The mark of 42 is Korvan's own byte: it entered the copy unlisted, and the later change is
    // measured from it. The rows at a and b touch but come from different comparisons, so they
    // stay apart.
    QCOMPARE(rowsOf(watch), QStringLiteral("a:42>43 b:00>07"));
    // Past the copy: nothing to take.
    watch.ownBytesWritten(5000, 4);
    watch.ownBytesWritten(-3, 4);
    watch.scanWhole(3);
    QCOMPARE(rowsOf(watch), QStringLiteral("a:42>43 b:00>07"));
}

void tst_changewatch::shrunkFileIsComparedToItsEnd()
{
    MemoryFile file(2 * ChangeWatch::kChunkBytes);
    ChangeWatch watch(file);
    watch.take(0);
    file.bytes[5] = 1;
    // Three quarters of the copied bytes no longer exist. They are not listed as changed; the
    // change at 5, before the new end, still is.
    file.bytes.resize(ChangeWatch::kChunkBytes / 2);
    watch.scanWhole(1);
    QCOMPARE(rowsOf(watch), QStringLiteral("5:00>01"));
}

void tst_changewatch::markStartsTheListAgain()
{
    MemoryFile file(256);
    ChangeWatch watch(file);
    watch.take(0);
    file.bytes[1] = 1;
    watch.scanWhole(1);
    QCOMPARE(rowsOf(watch), QStringLiteral("1:00>01"));
    // Changed but not compared before the mark, so the mark itself has to pick it up: the later
    // row starts from 02, not from 00.
    file.bytes[2] = 2;
    watch.mark(2);
    QCOMPARE(rowsOf(watch), QString());
    // One candidate per offset of the 256 bytes, before a value type is chosen.
    QCOMPARE(watch.narrowing().count(), std::uint64_t{256});
    file.bytes[2] = 3;
    watch.scanWhole(3);
    QCOMPARE(rowsOf(watch), QStringLiteral("2:02>03"));
}

void tst_changewatch::windowFollowsThePagePastTheLimit()
{
    // Nothing is read to find the window: a large "file" that reads zeros.
    class LargeFile : public PositionedReader {
    public:
        // The shift is done in 64 bits, since 1 << 31 does not fit a signed int.
        std::int64_t size() override { return std::int64_t{1} << 31; }
        std::int64_t readAt(std::int64_t, std::uint8_t *into, std::size_t count) override
        {
            std::fill_n(into, count, 0);
            return static_cast<std::int64_t>(count);
        }
    } file;
    ChangeWatch watch(file);
    watch.take(0);
    QVERIFY(!watch.window().bWholeFile);
    QCOMPARE(watch.window().start, 0);
    // This page still starts inside the window, so nothing moves and false is returned.
    QVERIFY(!watch.pageAt(static_cast<std::int32_t>(kNearPageSpan) - 64));
    QVERIFY(watch.pageAt(static_cast<std::int32_t>(kNearPageSpan)));
    // The page now sits at the middle: one span less half a span gives half a span.
    QCOMPARE(watch.window().start, static_cast<std::int32_t>(kNearPageSpan / 2));
    MemoryFile small(100);
    ChangeWatch whole(small);
    whole.take(0);
    // A file copied whole has no window to move, even for a page past its 100 bytes.
    QVERIFY(!whole.pageAt(0x1000));
}

void tst_changewatch::realFileWrittenByAnotherDescriptor()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray path = folder.filePath(QStringLiteral("held.bin")).toLocal8Bit();
    const int held = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(held >= 0);
    const std::vector<std::uint8_t> zeros(3 * ChangeWatch::kChunkBytes, 0);
    // pwrite takes its own offset and leaves the descriptor's position alone, so writes here
    // cannot shift later reads.
    QCOMPARE(::pwrite(held, zeros.data(), zeros.size(), 0), static_cast<ssize_t>(zeros.size()));
    DescriptorReader reader(held);
    QCOMPARE(reader.size(), static_cast<std::int64_t>(zeros.size()));
    ChangeWatch watch(reader);
    watch.take(0);

    const int other = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(other >= 0);
    const std::uint8_t value[] = {0xDE, 0xAD};
    // The last offset of the first chunk, so DE falls in one chunk and AD in the next.
    const off_t across = static_cast<off_t>(ChangeWatch::kChunkBytes) - 1;
    QCOMPARE(::pwrite(other, value, 2, across), ssize_t{2});
    // Just DE is written at 7. It comes before the chunk's end in the file, so it is found first
    // and listed second.
    QCOMPARE(::pwrite(other, value, 1, 7), ssize_t{1});
    ::close(other);
    watch.scanWhole(1);
    QCOMPARE(rowsOf(watch), QStringLiteral("%1:0000>dead 7:00>de").arg(across, 0, 16));
    ::close(held);

    // With no open descriptor both size and reads report -1, and a watch built on it ends with an
    // empty list, not with rows made from the error.
    DescriptorReader closed(-1);
    QCOMPARE(closed.size(), std::int64_t{-1});
    std::uint8_t byte = 0;
    QCOMPARE(closed.readAt(0, &byte, 1), std::int64_t{-1});
    ChangeWatch none(closed);
    none.take(0);
    none.scanWhole(1);
    QCOMPARE(rowsOf(none), QString());
}

void tst_changewatch::narrowingKeeps_data()
{
    // The file's first bytes at the mark and at the step (the rest stays 0);
    // the candidates left, the first of them.
    QTest::addColumn<QByteArray>("marked");
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<Keep>("rule");
    QTest::addColumn<Row>("type");
    QTest::addColumn<QString>("equalTo");
    QTest::addColumn<qulonglong>("count");
    QTest::addColumn<QList<int>>("first");
    const QByteArray zero(4, 0);
    // MemoryFile has 256 bytes in the test, so an 8-bit type has 256 candidates at the mark; a
    // rule that drops one leaves 255.
    QTest::newRow("changed, 8-bit") << zero << QByteArray::fromHex("00050000") << Keep::Changed << Row::Unsigned8
                                    << QString() << 1ULL << QList<int>{1};
    // The values at 0 and at 1 both include byte 1: candidates may overlap and need no alignment.
    QTest::newRow("changed, 16-bit: both values that hold the byte")
        << zero << QByteArray::fromHex("00050000") << Keep::Changed << Row::Unsigned16LE << QString() << 2ULL
        << QList<int>{0, 1};
    QTest::newRow("unchanged, 8-bit: all but one") << zero << QByteArray::fromHex("00050000") << Keep::Unchanged
                                                   << Row::Unsigned8 << QString() << 255ULL << QList<int>{0, 2, 3};
    // A 4-byte value can start at 0 to 252, so 256 - 4 + 1 = 253.
    QTest::newRow("unchanged, 32-bit: none reaching past the end")
        << zero << zero << Keep::Unchanged << Row::Unsigned32LE << QString() << 253ULL << QList<int>{0, 1, 2};
    // 300 is 012c, stored high byte first at offset 1; the little-endian row below has 2c 01 at
    // the same place.
    QTest::newRow("equal to, 16-bit big-endian") << zero << QByteArray::fromHex("00012c00") << Keep::EqualTo
                                                 << Row::Unsigned16BE << "300" << 1ULL << QList<int>{1};
    QTest::newRow("equal to, 16-bit little-endian") << zero << QByteArray::fromHex("002c0100") << Keep::EqualTo
                                                    << Row::Unsigned16LE << "300" << 1ULL << QList<int>{1};
    QTest::newRow("equal to 0, 8-bit") << zero << QByteArray::fromHex("01010101") << Keep::EqualTo
                                       << Row::Unsigned8 << "0" << 252ULL << QList<int>{4, 5};
    // 300 does not fit 8 bits, so there is no value to compare with and no candidate survives.
    QTest::newRow("equal to a refused entry: none") << zero << zero << Keep::EqualTo << Row::Unsigned8 << "300"
                                                     << 0ULL << QList<int>{};
    QTest::newRow("increased, unsigned") << QByteArray::fromHex("0a0a") << QByteArray::fromHex("0bff")
                                         << Keep::Increased << Row::Unsigned8 << QString() << 2ULL << QList<int>{0, 1};
    QTest::newRow("increased, signed: ff is -1") << QByteArray::fromHex("0a0a") << QByteArray::fromHex("0bff")
                                                 << Keep::Increased << Row::Signed8 << QString() << 1ULL << QList<int>{0};
    QTest::newRow("decreased, signed") << QByteArray::fromHex("0a0a") << QByteArray::fromHex("0bff")
                                       << Keep::Decreased << Row::Signed8 << QString() << 1ULL << QList<int>{1};
    // At 0 the value falls from 100 to ff, at 1 from 10000 to ff00, at 2 from 1000000 to ff0000.
    // At 3 it rises from 0 to ff000000, so three are left.
    QTest::newRow("decreased, 32-bit big-endian: each value over the bytes")
        << QByteArray::fromHex("00000100") << QByteArray::fromHex("000000ff") << Keep::Decreased << Row::Unsigned32BE
        << QString() << 3ULL << QList<int>{0, 1, 2};
    // Read low byte first, offset 0 goes from 10000 to ff000000, offset 1 from 100 to ff0000,
    // offset 2 from 1 to ff00 and offset 3 from 0 to ff: four increases.
    QTest::newRow("increased, 32-bit little-endian: the same bytes")
        << QByteArray::fromHex("00000100") << QByteArray::fromHex("000000ff") << Keep::Increased << Row::Unsigned32LE
        << QString() << 4ULL << QList<int>{0, 1, 2, 3};
}

void tst_changewatch::narrowingKeeps()
{
    QFETCH(QByteArray, marked);
    QFETCH(QByteArray, now);
    QFETCH(Keep, rule);
    QFETCH(Row, type);
    QFETCH(QString, equalTo);
    QFETCH(qulonglong, count);
    QFETCH(QList<int>, first);
    MemoryFile file(256);
    std::copy(marked.begin(), marked.end(), file.bytes.begin());
    ChangeWatch watch(file);
    watch.take(0);
    watch.mark(1);
    // Clears the marked bytes first, so a shorter second pattern would not leave any of them
    // behind.
    std::fill(file.bytes.begin(), file.bytes.begin() + marked.size(), 0);
    std::copy(now.begin(), now.end(), file.bytes.begin());
    watch.keep(rule, type, 2, korvan::inspector::parseEntry(type, equalTo.toStdString(), 0));
    QCOMPARE(watch.narrowing().count(), std::uint64_t{count});
    // Compares as many offsets as the row names, since some rules leave over 200; the full number
    // is checked by the count.
    QCOMPARE(candidatesOf(watch).mid(0, first.size()), first);
}

void tst_changewatch::narrowingFindsACountDown()
{
    // A counter at 1234 in a file that another value churns in beside it.
    MemoryFile file(2 * ChangeWatch::kChunkBytes);
    // Lies in the second chunk, while the churning byte at 100 is in the first.
    const std::size_t counter = ChangeWatch::kChunkBytes + 3;
    file.bytes[counter] = 9;
    ChangeWatch watch(file);
    watch.take(0);
    QVERIFY(!watch.narrowing().isMarked());
    // Before a mark there are no candidates, so a rule has nothing to narrow and the count stays
    // 0.
    watch.keep(Keep::Changed, Row::Unsigned8, 1);
    QCOMPARE(watch.narrowing().count(), std::uint64_t{0});
    watch.mark(1);
    std::uint8_t churn = 0;
    // Three rounds, 8, 7 and 6, of two rules each give the six steps checked below.
    for (std::uint8_t value = 8; value > 5; --value) {
        file.bytes[counter] = value;
        file.bytes[100] = ++churn;
        // Drops byte 100 in the first round, since it went up from 0 to 1, and with it the bytes
        // that stood still.
        watch.keep(Keep::Decreased, Row::Unsigned8, value);
        file.bytes[100] = ++churn;
        // The counter stands at 8 here although it was marked at 9, and it is kept: each rule
        // compares with the step before, not with the mark.
        watch.keep(Keep::Unchanged, Row::Unsigned8, value);
    }
    QCOMPARE(candidatesOf(watch), QList<int>{static_cast<int>(counter)});
    QCOMPARE(watch.narrowing().count(), std::uint64_t{1});
    QCOMPARE(watch.narrowing().steps(), std::uint32_t{6});
    watch.mark(9);
    QCOMPARE(watch.narrowing().steps(), std::uint32_t{0});
}

void tst_changewatch::narrowingTypesAreTheIntegerRows()
{
    const std::vector<Row> types = narrowingTypes();
    // The order is part of the check: by width, unsigned before signed, little-endian before
    // big-endian.
    const std::vector<Row> expected{Row::Unsigned8,    Row::Signed8,      Row::Unsigned16LE, Row::Unsigned16BE,
                                    Row::Signed16LE,   Row::Signed16BE,   Row::Unsigned32LE, Row::Unsigned32BE,
                                    Row::Signed32LE,   Row::Signed32BE};
    QVERIFY(types == expected);
}

void tst_changewatch::candidatesCounted_data()
{
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << quint64{0} << QStringLiteral("0 candidates");
    // The singular is for 1 alone; 11 and 21 take the plural.
    QTest::newRow("one") << quint64{1} << QStringLiteral("1 candidate");
    QTest::newRow("two") << quint64{2} << QStringLiteral("2 candidates");
    QTest::newRow("eleven") << quint64{11} << QStringLiteral("11 candidates");
    QTest::newRow("twenty-one") << quint64{21} << QStringLiteral("21 candidates");
    // 2 to the power of 31 is one more than a signed 32-bit number holds, so the count needs a
    // wider type.
    QTest::newRow("a whole 2 GiB file") << quint64{0x80000000} << QStringLiteral("2147483648 candidates");
}

void tst_changewatch::candidatesCounted()
{
    QFETCH(quint64, count);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(candidatesText(count)), text);
}

QTEST_APPLESS_MAIN(tst_changewatch)
#include "tst_changewatch.moc"
