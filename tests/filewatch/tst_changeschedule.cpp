// When the file watch's reports are shown: at once, at most once in 10 ms,
// always once after the last report, and only when the window read the page.
#include <QtTest>

#include <map>
#include <random>
#include <vector>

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

// The window around the schedule, in simulated milliseconds: reports come at
// random moments, the window sometimes may not read the page (a key, the
// pause after it) and asks again when it may, a wake-up comes when asked for.
// What happens is logged in order, and checked against the schedule's promises.
struct Simulation {
    struct Event {
        bool bReRead; // else a report
        std::int64_t at;
    };
    std::vector<Event> log;
    std::vector<std::pair<std::int64_t, std::int64_t>> blocked; // [from, to)

    bool isBlocked(std::int64_t at) const
    {
        for (const auto &[from, to] : blocked)
            if (at >= from && at < to)
                return true;
        return false;
    }

    void run(std::uint32_t seed)
    {
        std::mt19937 random(seed);
        std::map<std::int64_t, int> reportsAt; // several may come in one millisecond
        std::int64_t last = 0;
        for (int i = 0; i < 200; ++i) {
            last += std::uniform_int_distribution<int>(0, 30)(random);
            ++reportsAt[last];
            if (std::uniform_int_distribution<int>(0, 40)(random) == 0) {
                const std::int64_t from = last + 1;
                blocked.emplace_back(from, from + std::uniform_int_distribution<int>(1, 2000)(random));
            }
        }
        ChangeSchedule schedule;
        std::int64_t wakeAt = -1;
        const auto follow = [&](const ChangeSchedule::Step &step, std::int64_t now) {
            if (step.wakeInMs)
                wakeAt = now + *step.wakeInMs;
            if (step.bReReadNow && !isBlocked(now)) {
                schedule.pageReRead(now);
                log.push_back({true, now});
            }
        };
        for (std::int64_t now = 0; now <= last + 5000; ++now) {
            for (int n = reportsAt.count(now) ? reportsAt[now] : 0; n > 0; --n) {
                log.push_back({false, now});
                follow(schedule.fileChanged(now), now);
            }
            for (const auto &[from, to] : blocked)
                if (now == to)
                    follow(schedule.due(now), now);
            if (wakeAt == now) {
                wakeAt = -1;
                follow(schedule.due(now), now);
            }
        }
    }
};

}

class TestChangeSchedule : public QObject
{
    Q_OBJECT

private slots:
    void stepAfterReports_data();
    void stepAfterReports();
    void promisesHoldUnderRandomReports();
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

void TestChangeSchedule::promisesHoldUnderRandomReports()
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Simulation run;
        run.run(seed);
        const auto where = [&](const char *what, std::int64_t at) {
            return QStringLiteral("seed %1: %2 at %3").arg(seed).arg(QLatin1String(what)).arg(at);
        };
        // -1: none.
        std::int64_t lastReRead = -1;
        std::int64_t firstUnshownReport = -1;
        bool blockedSinceReport = false;
        for (const Simulation::Event &event : run.log) {
            if (!event.bReRead) {
                if (firstUnshownReport < 0)
                    firstUnshownReport = event.at;
                continue;
            }
            QVERIFY2(!run.isBlocked(event.at), qPrintable(where("a re-read while the window could not", event.at)));
            // At most once in the gap, however fast the reports come.
            QVERIFY2(lastReRead < 0 || event.at - lastReRead >= ChangeSchedule::kShortestGapMs,
                     qPrintable(where("a re-read too soon after the last", event.at)));
            // Never a re-read without a report since the one before.
            QVERIFY2(firstUnshownReport >= 0, qPrintable(where("a re-read with nothing reported", event.at)));
            // Shown within the gap, unless the window could not read meanwhile.
            for (std::int64_t at = firstUnshownReport; at <= event.at; ++at)
                blockedSinceReport = blockedSinceReport || run.isBlocked(at);
            QVERIFY2(blockedSinceReport || event.at - firstUnshownReport <= ChangeSchedule::kShortestGapMs,
                     qPrintable(where("a report shown late", firstUnshownReport)));
            lastReRead = event.at;
            firstUnshownReport = -1;
            blockedSinceReport = false;
        }
        // Every report is shown: a re-read comes after the last one.
        QVERIFY2(firstUnshownReport < 0, qPrintable(where("a report never shown", firstUnshownReport)));
    }
}

QTEST_APPLESS_MAIN(TestChangeSchedule)
#include "tst_changeschedule.moc"
