// The list of changed offsets, the pace of the comparisons and what is copied
// of a file, without a display.
#include <QtTest>

#include "changes/changelist.h"
#include "changes/changewatch.h"
#include "changes/scanpacing.h"

using namespace korvan::changes;

namespace {

// Checks the list of changes, the pacing of comparisons and the choice of the window copied by
// calling them directly with fixed numbers, so neither a file nor a clock is involved. Runs
// written as hex text go through bytesOf into a ChangeList, and describe turns the list back into
// one line of text to compare. The pacing and window tests feed tables of arguments and expected
// results to ScanPacing and windowFor. Each test builds its own objects, so none depends on
// another having run before it.
std::vector<std::uint8_t> bytesOf(const QByteArray &hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    // With two iterators the braces pick the vector's range constructor, and each char is
    // converted to a byte, so ff arrives as 255 even where char is signed.
    return {raw.begin(), raw.end()};
}

QByteArray hexOf(const std::vector<std::uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size())).toHex();
}

// "first:marked>now*times" for each row, newest first.
QString describe(const ChangeList &list)
{
    QStringList rows;
    for (const ChangeRow &row : list.newestFirst(100))
        rows << QStringLiteral("%1:%2>%3*%4")
                    .arg(row.first, 0, 16)
                    .arg(QString::fromLatin1(hexOf(row.marked)), QString::fromLatin1(hexOf(row.now)))
                    .arg(row.timesChanged);
    return rows.join(QLatin1Char(' '));
}

}

class tst_changelist : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: it runs the one ending in _data first to fill the table, then
    // the test once per row, so both names must change together.
    void runsBecomeRows_data();
    void runsBecomeRows();
    void newestFirstKeepsTheCount();
    void oldestRowsAreDroppedPastTheBound();
    void boundHoldsUnderAWriterOfRandomOffsets();
    void lastTimeIsTheLatestRun();
    void pacingKeepsAShareOfACore_data();
    void pacingKeepsAShareOfACore();
    void windowCopied_data();
    void windowCopied();
};

void tst_changelist::runsBecomeRows_data()
{
    // Runs, each "first before after" in hex, in the order found.
    QTest::addColumn<QStringList>("runs");
    QTest::addColumn<QString>("rows");
    QTest::newRow("one byte") << QStringList{"10 00 01"} << "10:00>01*1";
    QTest::newRow("apart, newest first") << QStringList{"10 00 01", "40 00 02"} << "40:00>02*1 10:00>01*1";
    // The second run starts from 01, yet the row shows 00>02: the mark is the value before the
    // first run.
    QTest::newRow("the same again counts") << QStringList{"10 00 01", "10 01 02"} << "10:00>02*2";
    QTest::newRow("neighbours from two comparisons stay apart")
        << QStringList{"10 00 01", "11 00 02"} << "11:00>02*1 10:00>01*1";
    // Byte 11 was already marked 00, so the joined mark is aa 00 cc and the run's own bb is not
    // used.
    QTest::newRow("a longer run over a row joins it, mark kept")
        << QStringList{"11 00 01", "10 aabbcc 010203"} << "10:aa00cc>010203*2";
    // Bytes 10 and 14 keep their marks of 00, and the three between take bb cc dd from the run.
    // The count becomes 2, not 3: the counts of joined rows are not added up.
    QTest::newRow("a run over two rows joins both")
        << QStringList{"10 00 01", "14 00 02", "10 aabbccddee 0102030405"} << "10:00bbccdd00>0102030405*2";
    // The run touches the middle byte alone, so now goes from 010101 to 010901 while the row keeps
    // its start and length.
    QTest::newRow("a run inside a row keeps the row's other bytes")
        << QStringList{"10 000000 010101", "11 01 09"} << "10:000000>010901*2";
    QTest::newRow("back to the marked value is still listed") << QStringList{"10 00 01", "10 01 00"} << "10:00>00*2";
}

void tst_changelist::runsBecomeRows()
{
    QFETCH(QStringList, runs);
    QFETCH(QString, rows);
    ChangeList list;
    std::int64_t now = 0;
    for (const QString &run : runs) {
        const QStringList parts = run.split(QLatin1Char(' '));
        // Each run gets a later time than the one before, matching the order in the table.
        list.changed(parts[0].toInt(nullptr, 16), bytesOf(parts[1].toLatin1()), bytesOf(parts[2].toLatin1()), ++now);
    }
    QCOMPARE(describe(list), rows);
}

void tst_changelist::newestFirstKeepsTheCount()
{
    ChangeList list;
    // Offsets 0, 4 up to 36 leave gaps, so no two runs join; the newest three are 36, 32 and 28.
    for (std::int32_t n = 0; n < 10; ++n)
        list.changed(n * 4, {0}, {1}, n);
    QCOMPARE(list.size(), std::size_t{10});
    const auto three = list.newestFirst(3);
    QCOMPARE(three.size(), std::size_t{3});
    QCOMPARE(three[0].first, 36);
    QCOMPARE(three[2].first, 28);
    list.clear();
    QCOMPARE(list.size(), std::size_t{0});
}

// A run joining a row renews it: the row changed longest ago goes first.
void tst_changelist::oldestRowsAreDroppedPastTheBound()
{
    ChangeList list(3);
    for (std::int32_t n = 0; n < 5; ++n)
        list.changed(n * 4, {0}, {1}, n);
    // Offsets 0 and 4 fell out when the fourth and fifth rows came, which is why two are counted
    // as dropped.
    QCOMPARE(describe(list), QStringLiteral("10:00>01*1 c:00>01*1 8:00>01*1"));
    QCOMPARE(list.dropped(), std::uint64_t{2});
    // Covers 8 and 9, so it joins the oldest row and moves it to the front. That leaves c as the
    // oldest, and c is what the run at 40 pushes out.
    list.changed(8, {0, 0}, {1, 2}, 5);
    QCOMPARE(describe(list), QStringLiteral("8:0000>0102*2 10:00>01*1 c:00>01*1"));
    list.changed(0x40, {0}, {3}, 6);
    QCOMPARE(describe(list), QStringLiteral("40:00>03*1 8:0000>0102*2 10:00>01*1"));
    QCOMPARE(list.dropped(), std::uint64_t{3});
    list.clear();
    QCOMPARE(list.dropped(), std::uint64_t{0});
    list.changed(0, {0}, {1}, 7);
    QCOMPARE(describe(list), QStringLiteral("0:00>01*1"));
}

// A byte a millisecond at random offsets of a 16 MiB file for a minute:
// the list holds its bound, the newest rows kept.
void tst_changelist::boundHoldsUnderAWriterOfRandomOffsets()
{
    ChangeList list;
    std::uint32_t state = 12345;
    std::int32_t last = 0;
    std::uint64_t runs = 0;
    for (std::int64_t ms = 0; ms < 60'000; ++ms) {
        // Unsigned arithmetic wraps, and the fixed seed gives the same offsets on each run. The
        // shift by 8 leaves 24 bits, 0 to FFFFFF, which is exactly 16 MiB of offsets.
        state = state * 1664525u + 1013904223u;
        last = static_cast<std::int32_t>(state >> 8);
        list.changed(last, {0}, {1}, ms);
        ++runs;
        QVERIFY(list.size() <= kMostRows);
    }
    QCOMPARE(list.size(), kMostRows);
    // Not an equality: a run that hits an offset still listed renews its row, adding neither a row
    // nor a drop.
    QVERIFY(list.dropped() + list.size() <= runs);
    QVERIFY(list.dropped() > 0);
    QCOMPARE(list.newestFirst(1).front().first, last);
}

void tst_changelist::lastTimeIsTheLatestRun()
{
    ChangeList list;
    list.changed(8, {0}, {1}, 100);
    list.changed(8, {1}, {2}, 250);
    QCOMPARE(list.newestFirst(1).at(0).lastMs, std::int64_t{250});
}

void tst_changelist::pacingKeepsAShareOfACore_data()
{
    QTest::addColumn<qint64>("endUs");
    QTest::addColumn<qint64>("costUs");
    QTest::addColumn<qint64>("askedUs");
    QTest::addColumn<qint64>("nextUs");
    // The rest is 24 times the cost: 24 * 2000 = 48000 after the end. Cost and rest make 25 parts,
    // so the comparison takes one part, 4 %.
    QTest::newRow("24 times the cost after the end") << 1'000'000LL << 2'000LL << 1'000'000LL << 1'048'000LL;
    QTest::newRow("asked later: at once") << 1'000'000LL << 2'000LL << 2'000'000LL << 2'000'000LL;
    QTest::newRow("asked 19 times the cost after the end: not yet")
        << 1'000'000LL << 2'000LL << 1'038'000LL << 1'048'000LL;
    // 24 * 10 is just 240, so the shortest rest of 10000 applies instead.
    QTest::newRow("a cheap comparison waits one step") << 1'000'000LL << 10LL << 1'000'000LL << 1'010'000LL;
    QTest::newRow("an expensive one waits long") << 0LL << 100'000LL << 0LL << 2'400'000LL;
    // Asked at 5, not at the end time 0, so the share check in the test is skipped; its cost * 100
    // would overflow here.
    QTest::newRow("a cost that would overflow waits for ever")
        << 0LL << std::numeric_limits<qint64>::max() / 2 << 5LL << std::numeric_limits<qint64>::max();
}

void tst_changelist::pacingKeepsAShareOfACore()
{
    QFETCH(qint64, endUs);
    QFETCH(qint64, costUs);
    QFETCH(qint64, askedUs);
    QFETCH(qint64, nextUs);
    ScanPacing pacing;
    // Before the first comparison there is nothing to rest from, so the time asked is returned
    // unchanged.
    QCOMPARE(pacing.nextStartUs(askedUs), askedUs);
    pacing.scanned(endUs, costUs);
    QCOMPARE(pacing.nextStartUs(askedUs), nextUs);
    // Whatever the cost, it is at most 4 % of the time from one start to the
    // next: a margin under the 5 % for what the measured cost leaves out.
    if (nextUs > askedUs && askedUs == endUs)
        QVERIFY(costUs * 100 <= (nextUs - endUs + costUs) * ScanPacing::kAimPercent);
}

void tst_changelist::windowCopied_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("pageStart");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("whole");
    const int span = static_cast<int>(kNearPageSpan);
    // Qt Test wants the streamed types to match the columns exactly, hence the LL suffixes and the
    // casts to int in this table.
    QTest::newRow("empty") << 0LL << 0 << 0 << 0 << true;
    QTest::newRow("16 MiB whole") << qint64{16} * 1024 * 1024 << 0x100 << 0 << 16 * 1024 * 1024 << true;
    QTest::newRow("at the limit whole") << qint64{kWholeFileLimit} << 0 << 0 << static_cast<int>(kWholeFileLimit) << true;
    // Half a span before page 0 would be negative, so the start is held at 0.
    QTest::newRow("past it: near the page at the start") << qint64{kWholeFileLimit + 1} << 0 << 0 << span << false;
    // The page at 4000008 less half a span is rounded down to a multiple of 16, which drops the 8.
    QTest::newRow("past it: centred on the page, on a row")
        << (qint64{1} << 30) << 0x4000008 << 0x4000000 - span / 2 << span << false;
    QTest::newRow("past it: held inside the file's end") << qint64{kWholeFileLimit + 1} << 0x7FFFFFC0
                                                           << static_cast<int>((kWholeFileLimit + 1 - span) & ~15LL) << span << false;
    // Offsets are 32-bit signed, so the window is held below 7FFFFFFF although the file goes on to
    // 3 GiB.
    QTest::newRow("past 2 GiB: only reachable offsets") << (qint64{3} << 30) << 0x7FFFFFC0
                                                         << static_cast<int>((0x7FFFFFFFLL - span) & ~15LL) << span << false;
}

void tst_changelist::windowCopied()
{
    QFETCH(qint64, fileSize);
    QFETCH(int, pageStart);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(bool, whole);
    const CopyWindow window = windowFor(fileSize, pageStart);
    QCOMPARE(window.start, start);
    QCOMPARE(window.length, length);
    QCOMPARE(window.bWholeFile, whole);
}

QTEST_APPLESS_MAIN(tst_changelist)
#include "tst_changelist.moc"
