// What a screen reader is told in words of its own, and how often another
// program's changes are told.
#include <QtTest>

#include <optional>
#include <string>
#include <vector>

#include "support/readernews.h"

using namespace korvan;

using Offsets = std::vector<std::int32_t>;
// Compares the sentences made for a screen reader word for word, and plays timed changes through
// ChangeNewsPacing. The text tests are tables: a row gives the parts and the whole sentence
// expected, built by one call without state. The pacing tests keep one pacing object over many
// steps, passing the time in as a number, so no clock or timer is involved. There changed() notes
// offsets and says whether to tell them now, dueAt() gives the time of the next wake-up, and
// take() hands over what was gathered and starts the next gap. The metatype declarations let these
// types stand in table columns.
Q_DECLARE_METATYPE(Offsets)
Q_DECLARE_METATYPE(std::optional<std::int32_t>)

// One step of a writer seen by re-reads: at `atMs` a re-read found `changed`
// (none: the pacing's wake-up at `atMs`), and `told` is what was told then.
struct PacingStep {
    // Milliseconds on a clock of the row's own; the steps of a row go forward in time.
    std::int64_t atMs;
    // When this is none, the pacing must itself name atMs as the time it is due, or the step
    // fails.
    std::optional<Offsets> changed;
    // None means that the change was held back, which differs from telling an empty list.
    std::optional<Offsets> told;
};
using PacingSteps = std::vector<PacingStep>;
// Has to follow the complete struct, as the declaration needs the full type.
Q_DECLARE_METATYPE(PacingSteps)

class TestReaderNews : public QObject
{
    Q_OBJECT

private slots:
    void arrivalSaysWhereWhatAndState_data();
    void arrivalSaysWhereWhatAndState();
    void writtenSaysTheByte();
    void changedElsewhereNamesUpToThreeOffsets_data();
    void changedElsewhereNamesUpToThreeOffsets();
    void inspectorSaysWhereItIs_data();
    void inspectorSaysWhereItIs();
    void inspectorRowSaysItsValue_data();
    void inspectorRowSaysItsValue();
    void changesAreToldAtMostEveryTwoSeconds_data();
    void changesAreToldAtMostEveryTwoSeconds();
    void fastWriterIsToldOnceAGap();
};

void TestReaderNews::arrivalSaysWhereWhatAndState_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QByteArray>("news");

    // An empty state is left out together with its comma.
    QTest::newRow("plain byte") << QByteArray("offset 0001") << QByteArray("81") << QByteArray()
                                << QByteArray("offset 0001, 81");
    QTest::newRow("red") << QByteArray("offset 0010") << QByteArray("AB") << QByteArray("changed by another program")
                         << QByteArray("offset 0010, AB, changed by another program");
    // An empty value, unlike an empty state, keeps its place, which gives the two commas in a row.
    QTest::newRow("past the end, empty") << QByteArray("offset 0040") << QByteArray() << QByteArray("past the end of the file")
                                         << QByteArray("offset 0040, , past the end of the file");
}

void TestReaderNews::arrivalSaysWhereWhatAndState()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, state);
    QFETCH(QByteArray, news);
    QCOMPARE(QByteArray::fromStdString(arrivalNews(name.toStdString(), value.toStdString(), state.toStdString())), news);
}

void TestReaderNews::writtenSaysTheByte()
{
    QCOMPARE(writtenNews("42"), std::string("42 written"));
}

void TestReaderNews::changedElsewhereNamesUpToThreeOffsets_data()
{
    QTest::addColumn<Offsets>("offsets");
    QTest::addColumn<std::optional<std::int32_t>>("focused");
    QTest::addColumn<QByteArray>("news");

    // The focused offset in most rows. Where 1 is not among the changed offsets, the news must
    // read as if no cell had the focus.
    const std::optional<std::int32_t> elsewhere = 1;
    QTest::newRow("one other") << Offsets{5} << elsewhere << QByteArray("1 byte changed by another program: 0005");
    // Offsets are given in decimal here and told in hex with at least four digits: 40 becomes
    // 0028.
    QTest::newRow("three others") << Offsets{5, 6, 40} << elsewhere
                                  << QByteArray("3 bytes changed by another program: 0005, 0006, 0028");
    // The count at the front covers all the offsets; the rest after three names is 4 - 3 = 1 more.
    QTest::newRow("four others") << Offsets{5, 6, 7, 40} << elsewhere
                                 << QByteArray("4 bytes changed by another program: 0005, 0006, 0007 and 1 more");
    QTest::newRow("five others") << Offsets{5, 6, 7, 40, 63} << elsewhere
                                 << QByteArray("5 bytes changed by another program: 0005, 0006, 0007 and 2 more");
    QTest::newRow("no cell focused") << Offsets{5} << std::optional<std::int32_t>()
                                     << QByteArray("1 byte changed by another program: 0005");
    // The focused cell is told by its value, the "AB" passed in by the test, and its offset is not
    // named.
    QTest::newRow("the focused one alone") << Offsets{1} << elsewhere << QByteArray("AB, changed by another program");
    QTest::newRow("the focused one and two others")
        << Offsets{1, 5, 6} << elsewhere << QByteArray("AB, changed by another program; 2 bytes more: 0005, 0006");
    // Taking out the focused 1 leaves 0, 5, 6 and 7: four more bytes, of which three are named and
    // one is counted. Offset 0 is named though it lies before the focused one.
    QTest::newRow("the focused one and four others")
        << Offsets{0, 1, 5, 6, 7} << elsewhere
        << QByteArray("AB, changed by another program; 4 bytes more: 0000, 0005, 0006 and 1 more");
    QTest::newRow("large offsets") << Offsets{0x10000, 0x7FFFFFFF} << elsewhere
                                   << QByteArray("2 bytes changed by another program: 10000, 7FFFFFFF");
}

void TestReaderNews::changedElsewhereNamesUpToThreeOffsets()
{
    QFETCH(Offsets, offsets);
    QFETCH(std::optional<std::int32_t>, focused);
    QFETCH(QByteArray, news);
    // The value is the same for every row, so a row that expects no "AB" also checks that it stays
    // out when the focused cell did not change.
    QCOMPARE(QByteArray::fromStdString(changedElsewhereNews(offsets, focused, "AB")), news);
}

void TestReaderNews::inspectorSaysWhereItIs_data()
{
    QTest::addColumn<std::optional<std::int32_t>>("offset");
    QTest::addColumn<bool>("bShown");
    QTest::addColumn<QByteArray>("news");

    QTest::newRow("shown") << std::optional<std::int32_t>(5) << true << QByteArray("Inspector at 0005 shown");
    // Without an offset the sentence drops "at" as well.
    QTest::newRow("shown past the edge") << std::optional<std::int32_t>() << true << QByteArray("Inspector shown");
    // An offset is given but must not be told once the inspector is put away.
    QTest::newRow("put away") << std::optional<std::int32_t>(5) << false << QByteArray("Inspector put away");
}

void TestReaderNews::inspectorRowSaysItsValue_data()
{
    QTest::addColumn<bool>("bArrived");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QByteArray>("news");

    QTest::newRow("arrived") << true << QByteArray("144") << QByteArray() << QByteArray("Inspector, 8-bit unsigned, 144");
    QTest::newRow("arrived with a note") << true << QByteArray("-") << QByteArray("past the end of the file")
                                         << QByteArray("Inspector, 8-bit unsigned, -, past the end of the file");
    // Staying on the row gives the value alone, without "Inspector" and the row's name, which were
    // told on arrival.
    QTest::newRow("value shown again") << false << QByteArray("42") << QByteArray() << QByteArray("42");
    QTest::newRow("refused") << false << QByteArray("300") << QByteArray("does not fit 8-bit unsigned")
                             << QByteArray("300, does not fit 8-bit unsigned");
}

void TestReaderNews::inspectorRowSaysItsValue()
{
    QFETCH(bool, bArrived);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, note);
    QFETCH(QByteArray, news);
    // One table serves two functions: on arrival the row's name is told too, afterwards the value
    // and its note.
    const std::string said = bArrived ? inspectorRowNews("8-bit unsigned", value.toStdString(), note.toStdString())
                                      : rowValueNews(value.toStdString(), note.toStdString());
    QCOMPARE(QByteArray::fromStdString(said), news);
}

void TestReaderNews::inspectorSaysWhereItIs()
{
    QFETCH(std::optional<std::int32_t>, offset);
    QFETCH(bool, bShown);
    QFETCH(QByteArray, news);
    QCOMPARE(QByteArray::fromStdString(inspectorNews(offset, bShown)), news);
}

void TestReaderNews::changesAreToldAtMostEveryTwoSeconds_data()
{
    QTest::addColumn<PacingSteps>("steps");

    QTest::newRow("the first at once") << PacingSteps{{0, Offsets{5}, Offsets{5}}};
    // The gap's end counts as outside it: 2000 - 0 is enough to tell at once.
    QTest::newRow("a second after two seconds, at once")
        << PacingSteps{{0, Offsets{5}, Offsets{5}}, {2000, Offsets{6}, Offsets{6}}};
    // At 1999 the gap still has a millisecond to run. The wake-up at 2000 then tells both held
    // changes together.
    QTest::newRow("held within the gap, told at its end")
        << PacingSteps{{0, Offsets{5}, Offsets{5}}, {10, Offsets{6}, std::nullopt}, {1999, Offsets{40}, std::nullopt},
                       {2000, std::nullopt, Offsets{6, 40}}};
    // The first telling is at 100, so the wake-up is due at 2100. Held {40, 41} and {6, 40} become
    // {6, 40, 41}, with 40 told once.
    QTest::newRow("held ones merged, ascending, once each")
        << PacingSteps{{100, Offsets{5}, Offsets{5}}, {200, Offsets{40, 41}, std::nullopt}, {300, Offsets{6, 40}, std::nullopt},
                       {2100, std::nullopt, Offsets{6, 40, 41}}};
    // The wake-up at 2000 tells and so starts a new gap: the change at 3000 waits until 4000,
    // though more than two seconds have passed since the first telling.
    QTest::newRow("the gap runs from the last told")
        << PacingSteps{{0, Offsets{5}, Offsets{5}}, {500, Offsets{6}, std::nullopt}, {2000, std::nullopt, Offsets{6}},
                       {3000, Offsets{7}, std::nullopt}, {4000, std::nullopt, Offsets{7}}};
    // No wake-up was answered at 2000. The re-read at 3000 must bring the held 6 along, or it
    // would be told later or lost.
    QTest::newRow("a re-read after the gap tells what was held with it")
        << PacingSteps{{0, Offsets{5}, Offsets{5}}, {10, Offsets{6}, std::nullopt}, {3000, Offsets{7}, Offsets{6, 7}}};
    // The last telling plus 2000 would not fit 64 bits here. The second change comes 9 ms after
    // the first and must be held, not told because the sum wrapped round.
    QTest::newRow("near the clock's end") << PacingSteps{
        {std::numeric_limits<std::int64_t>::max() - 10, Offsets{5}, Offsets{5}},
        {std::numeric_limits<std::int64_t>::max() - 1, Offsets{6}, std::nullopt}};
}

void TestReaderNews::changesAreToldAtMostEveryTwoSeconds()
{
    QFETCH(PacingSteps, steps);

    ChangeNewsPacing pacing;
    for (const PacingStep &step : steps) {
        // A row has many steps, so the step's time is the message that shows which one failed.
        const QByteArray at = QByteArray::number(qint64(step.atMs));
        std::optional<Offsets> told;
        if (step.changed) {
            // take() follows at once when changed() says yes, with the same time, as that time
            // starts the next gap. On no, told stays none and the change remains in the pacing.
            if (pacing.changed(*step.changed, step.atMs))
                told = pacing.take(step.atMs);
        } else {
            // dueAt() may be empty, and that fails here too: a step without a change is allowed
            // only where a wake-up is really due.
            QVERIFY2(pacing.dueAt() == step.atMs, at.constData());
            told = pacing.take(step.atMs);
        }
        QVERIFY2(told == step.told, at.constData());
    }
}

// A writer a millisecond for five seconds, each change seen by a re-read, the
// wake-up answered when due: three messages, and one after the last change.
void TestReaderNews::fastWriterIsToldOnceAGap()
{
    ChangeNewsPacing pacing;
    int told = 0;
    for (std::int64_t now = 0; now < 5000; ++now) {
        // The wake-up is answered before the re-read of the same millisecond, so the change found
        // at 2000 already falls into the gap that starts there.
        const std::optional<std::int64_t> due = pacing.dueAt();
        if (due && *due <= now) {
            pacing.take(now);
            ++told;
        }
        // The offsets run through 8 to 15 again and again, so the held changes are largely repeats
        // to be merged.
        if (pacing.changed({static_cast<std::int32_t>(8 + now % 8)}, now)) {
            pacing.take(now);
            ++told;
        }
    }
    // Told at 0, 2000 and 4000; the changes in between are held.
    QCOMPARE(told, 3);
    // The changes from 4000 to 4999 are still held when the loop ends, due two seconds after the
    // telling at 4000.
    QCOMPARE(pacing.dueAt(), std::optional<std::int64_t>(6000));
}

QTEST_APPLESS_MAIN(TestReaderNews)
#include "tst_readernews.moc"
