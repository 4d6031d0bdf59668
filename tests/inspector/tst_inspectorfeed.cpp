// What the main window tells the inspector of the page, before and after the
// inspector is made.
#include <QtTest>

#include "inspector/inspectorfeed.h"

using namespace korvan::inspector;

namespace {

// Writes down what it is told.
class WatcherLog : public PageWatcher {
public:
    // The offset is optional because the feed also reports that nothing is selected, and the log
    // writes that case out as its own entry.
    void showOffset(std::optional<std::int32_t> offset) override
    {
        told << (offset ? QStringLiteral("offset %1").arg(*offset) : QStringLiteral("offset none"));
    }
    void pageReadAgain() override { told << QStringLiteral("read"); }
    void pageByteTyped(std::int32_t offset) override { told << QStringLiteral("typed %1").arg(offset); }

    // Entries stay in the order the calls came, so comparing the whole list catches a missing,
    // extra or misplaced call.
    QStringList told;
};

}

class TestInspectorFeed : public QObject
{
    Q_OBJECT

private slots:
    void toldAsItHappens_data();
    void toldAsItHappens();
};

// Steps: "attach", "select N" or "select none", "reread" and "reread busy"
// (a key was being handled), "key N" (it wrote offset N) and "key none".
void TestInspectorFeed::toldAsItHappens_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("made before any selection") << QStringList{"attach"} << QStringList{"offset none"};
    // Nothing from before the attach is replayed except the offset current at that moment, so
    // "offset 5", "read" and "typed 5" must not appear.
    QTest::newRow("made later, it starts at the offset selected then")
        << QStringList{"select 5", "reread", "key 5", "select 7", "attach"} << QStringList{"offset 7"};
    // The later empty selection replaces 7, so attaching reports none and not the last real
    // offset.
    QTest::newRow("made past the 32-bit edge")
        << QStringList{"select 7", "select none", "attach"} << QStringList{"offset none"};
    // Selecting 2 twice must be told twice; the feed may not drop a repeat.
    QTest::newRow("once made, every selection shown")
        << QStringList{"attach", "select 2", "select 2", "select 3"}
        << QStringList{"offset none", "offset 2", "offset 2", "offset 3"};
    QTest::newRow("re-reads")
        << QStringList{"select 1", "attach", "reread", "reread"} << QStringList{"offset 1", "read", "read"};
    // Of the two re-reads the busy one leaves no entry, so exactly one "read" is expected.
    QTest::newRow("a re-read during a key read nothing")
        << QStringList{"select 1", "attach", "reread busy", "reread"} << QStringList{"offset 1", "read"};
    // "key none" stands for a key that wrote no byte and leaves no entry. 2147483647 is the
    // highest 32-bit signed offset and must arrive unchanged.
    QTest::newRow("bytes a key wrote, not keys that wrote none")
        << QStringList{"select 1", "attach", "key 1", "key none", "key 2147483647"}
        << QStringList{"offset 1", "typed 1", "typed 2147483647"};
}

void TestInspectorFeed::toldAsItHappens()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, told);

    InspectorFeed feed;
    WatcherLog inspector;
    for (const QString &step : steps) {
        // Takes what follows the first blank: "select 5" gives "5", "reread busy" gives "busy",
        // and "attach" gives an empty string.
        const QString word = step.section(QLatin1Char(' '), 1);
        // Words that are no number become an empty optional. They are tested for first because
        // toInt() would turn them into offset 0, which is a real offset.
        const std::optional<std::int32_t> offset =
            word.isEmpty() || word == QLatin1String("none") || word == QLatin1String("busy")
                ? std::nullopt
                : std::optional<std::int32_t>(word.toInt());
        // A misspelt step ends in QFAIL, so a bad data row cannot pass by doing nothing.
        if (step == QLatin1String("attach"))
            feed.attach(inspector);
        else if (step.startsWith(QLatin1String("select ")))
            feed.selectionShown(offset);
        else if (step.startsWith(QLatin1String("reread")))
            feed.reReadCame(word == QLatin1String("busy"));
        else if (step.startsWith(QLatin1String("key ")))
            feed.keyHandled(offset);
        else
            QFAIL(qPrintable(step));
    }
    QCOMPARE(inspector.told, told);
}

QTEST_APPLESS_MAIN(TestInspectorFeed)
#include "tst_inspectorfeed.moc"
