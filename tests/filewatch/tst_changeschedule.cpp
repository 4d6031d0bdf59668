// When the file watch's reports are shown: at once, at most once in 10 ms,
// always once after the last report, and only when the window read the page.
#include <QtTest>

#include "filewatch/changeschedule.h"

using korvan::ChangeSchedule;

Q_DECLARE_METATYPE(ChangeSchedule::Step)

namespace {

// A script of "c5" (the watch reports a change at 5 ms), "r5" (the page is
// read again at 5 ms) and "d5" (asked again at 5 ms); the step after the last.
ChangeSchedule::Step stepAfter(const QString &script)
{
    ChangeSchedule schedule;
    ChangeSchedule::Step step;
    for (const QString &word : script.split(QLatin1Char(' '))) {
        const std::int64_t at = word.mid(1).toLongLong();
        switch (word.at(0).toLatin1()) {
        case 'c':
            step = schedule.fileChanged(at);
            break;
        case 'r':
            schedule.pageReRead(at);
            step = {};
            break;
        case 'd':
            step = schedule.due(at);
            break;
        default:
            qFatal("no such step: %s", qPrintable(word));
        }
    }
    return step;
}

const ChangeSchedule::Step kReReadNow{true, std::nullopt};
const ChangeSchedule::Step kNothing{};

ChangeSchedule::Step wakeIn(std::int64_t milliseconds)
{
    return {false, milliseconds};
}

}

class TestChangeSchedule : public QObject
{
    Q_OBJECT

private slots:
    void stepAfterReports_data();
    void stepAfterReports();
};

void TestChangeSchedule::stepAfterReports_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<ChangeSchedule::Step>("step");

    QTest::newRow("the first report: at once") << "c0" << kReReadNow;
    QTest::newRow("a report 10 ms after the last re-read: at once") << "r0 c10" << kReReadNow;
    QTest::newRow("a report 3 ms after it: in the 7 ms left") << "r0 c3" << wakeIn(7);
    QTest::newRow("more reports while waiting keep the same deadline") << "r0 c2 c6" << wakeIn(4);
    QTest::newRow("the wake-up after a burst: at once") << "r0 c3 c5 c9 d10" << kReReadNow;
    QTest::newRow("asked again too early: the rest of the gap") << "r0 c3 d8" << wakeIn(2);
    QTest::newRow("a report after the burst's re-read is shown too") << "c0 r0 c4 d10 r10 c12 d20" << kReReadNow;
    QTest::newRow("nothing reported: nothing due") << "r0 d20" << kNothing;
    QTest::newRow("nothing reported, not even a re-read: nothing due") << "d0" << kNothing;
    QTest::newRow("a re-read shows what was reported before it") << "c0 r1 d20" << kNothing;
    // The window could not read the page then (a key, the pause after it).
    QTest::newRow("a report the window left waiting is due when asked") << "c0 d2000" << kReReadNow;
    QTest::newRow("a timer's re-read between counts for the gap") << "c0 r0 c20 r25 d30" << kNothing;
    QTest::newRow("a report just after a timer's re-read waits the gap") << "r100 c104" << wakeIn(6);
}

void TestChangeSchedule::stepAfterReports()
{
    QFETCH(QString, script);
    QFETCH(ChangeSchedule::Step, step);
    const ChangeSchedule::Step after = stepAfter(script);
    QCOMPARE(after.bReReadNow, step.bReReadNow);
    QCOMPARE(after.wakeInMs.has_value(), step.wakeInMs.has_value());
    if (step.wakeInMs)
        QCOMPARE(*after.wakeInMs, *step.wakeInMs);
}

QTEST_APPLESS_MAIN(TestChangeSchedule)
#include "tst_changeschedule.moc"
