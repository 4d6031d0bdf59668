// When the file watch's reports are shown, and when the watch listens: the
// first report at once, then at most once in each 10 ms step, always once
// after the last report, only when the window reads the page, one wake-up a
// re-read however fast the reports come, and a writer every 10 ms shown at
// its latest value however late the wake-ups come.
#include <QtTest>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "pagereading/changeschedule.h"

using korvan::ChangeSchedule;

Q_DECLARE_METATYPE(ChangeSchedule::Step)

namespace {

// A script of "c5" (a report comes at 5 ms while the watch listens), "w5"
// (woken at 5 ms, no reports kept), "W5" (woken, reports kept meanwhile) and
// "r5" (the page is read at 5 ms); the step after the last.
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
        case 'w':
        case 'W':
            step = schedule.woken(at, word.at(0) == QLatin1Char('W'));
            break;
        case 'r':
            step = schedule.readingPage(at);
            break;
        default:
            qFatal("no such step: %s", qPrintable(word));
        }
    }
    return step;
}

const ChangeSchedule::Step kReReadNow{true, std::nullopt, false};
const ChangeSchedule::Step kListen{false, std::nullopt, true};

ChangeSchedule::Step wakeIn(std::int64_t milliseconds)
{
    return {false, milliseconds, false};
}

// The watch around the schedule, in simulated milliseconds: reports come at
// random moments, the window sometimes may not read the page (a key, the
// pause after it) and wakes the schedule when it may, a wake-up comes when
// asked for, and reports that come while the watch does not listen are kept
// by the kernel until the next look. What happens is logged in order.
struct Simulation {
    struct Event {
        bool bReRead; // else a report
        std::int64_t at;
    };
    std::vector<Event> log;
    std::vector<std::pair<std::int64_t, std::int64_t>> blocked; // [from, to)
    int wakeUps = 0;                                            // of the watch, for a report or a wake-up
    std::int64_t lateMs = 0;                                    // each wake-up comes this much after it was asked for

    bool isBlocked(std::int64_t at) const
    {
        for (const auto &[from, to] : blocked)
            if (at >= from && at < to)
                return true;
        return false;
    }

    void run(const std::map<std::int64_t, int> &reportsAt, std::int64_t end)
    {
        ChangeSchedule schedule;
        bool listening = false;
        bool kept = false;
        std::int64_t wakeAt = 0; // the watch of the file is made at 0; -1: none
        const auto follow = [&](ChangeSchedule::Step step, std::int64_t now) {
            for (;;) {
                listening = step.bListen;
                if (step.wakeInMs)
                    wakeAt = now + *step.wakeInMs + lateMs;
                if (!step.bReReadNow || isBlocked(now))
                    return;
                kept = false;
                step = schedule.readingPage(now);
                log.push_back({true, now});
            }
        };
        schedule.fileChanged(0);
        for (std::int64_t now = 0; now <= end; ++now) {
            const auto reports = reportsAt.find(now);
            for (int n = reports == reportsAt.end() ? 0 : reports->second; n > 0; --n) {
                log.push_back({false, now});
                if (!listening) {
                    kept = true;
                    continue;
                }
                ++wakeUps;
                follow(schedule.fileChanged(now), now);
            }
            for (const auto &[from, to] : blocked)
                if (now == to)
                    wakeAt = now;
            if (wakeAt == now) {
                wakeAt = -1;
                ++wakeUps;
                const bool keptMeanwhile = std::exchange(kept, false);
                follow(schedule.woken(now, keptMeanwhile), now);
            }
        }
    }

    // 200 reports 0 to 30 ms apart, with a pause now and then.
    void runRandom(std::uint32_t seed)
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
        run(reportsAt, last + 5000);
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
    void writerAMillisecondCostsOneWakeUpARead();
    void writerEveryStepIsShownAtItsLatest_data();
    void writerEveryStepIsShownAtItsLatest();
};

void TestChangeSchedule::stepAfterReports_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<ChangeSchedule::Step>("step");

    QTest::newRow("the first report: at once") << "c0" << kReReadNow;
    QTest::newRow("reading the page: deaf for the gap") << "c0 r0" << wakeIn(10);
    QTest::newRow("nothing kept in the gap: listen again") << "c0 r0 w10" << kListen;
    QTest::newRow("reports kept in the gap: at once at the wake-up") << "c0 r0 W10" << kReReadNow;
    QTest::newRow("a report long after: at once") << "c0 r0 w10 c50" << kReReadNow;
    QTest::newRow("a report as the gap ends: at once") << "c0 r0 w10 c10" << kReReadNow;
    QTest::newRow("woken early with reports kept: the rest of the gap") << "c0 r0 W4" << wakeIn(6);
    QTest::newRow("woken early with none: listen") << "c0 r0 w4" << kListen;
    QTest::newRow("a report soon after listening early: the rest of the gap") << "c0 r0 w4 c5" << wakeIn(5);
    // The window could not read the page then (a key, the pause after it).
    QTest::newRow("a report the window left waiting is due when woken") << "c0 w2000" << kReReadNow;
    QTest::newRow("woken with nothing reported: listen") << "w0" << kListen;
    QTest::newRow("the page read shows what was reported before") << "c0 r1 w20" << kListen;
    // Steps follow on from the one a re-read fell in, so a late wake-up does
    // not push every later step back.
    QTest::newRow("read late in its step: the step still ends on time") << "c0 r0 W11 r11" << wakeIn(9);
    QTest::newRow("a report after a re-read late in its step: at once in the next") << "c0 r0 w10 c13 r13 c20"
                                                                                  << kReReadNow;
    QTest::newRow("a report within the step of a late re-read: its end") << "c0 r0 w10 c13 r13 c15" << wakeIn(5);
    QTest::newRow("woken a whole step late: the steps start anew") << "c0 r0 W25 r25" << wakeIn(10);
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
    QCOMPARE(after.bListen, step.bListen);
}

void TestChangeSchedule::promisesHoldUnderRandomReports()
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        Simulation run;
        run.runRandom(seed);
        const auto where = [&](const char *what, std::int64_t at) {
            return QStringLiteral("seed %1: %2 at %3").arg(seed).arg(QLatin1String(what)).arg(at);
        };
        std::int64_t lastReRead = -1;         // -1: none
        std::vector<std::int64_t> reReadTimes;
        std::int64_t firstUnshownReport = -1; // -1: none
        for (const Simulation::Event &event : run.log) {
            if (!event.bReRead) {
                if (firstUnshownReport < 0)
                    firstUnshownReport = event.at;
                continue;
            }
            QVERIFY2(!run.isBlocked(event.at), qPrintable(where("a re-read while the window could not", event.at)));
            // At most once in each step, however fast the reports come: of
            // any re-reads, the first and the last are at least a step apart
            // for each step between them.
            bool bTooSoon = false;
            for (std::size_t earlier = 0; earlier < reReadTimes.size(); ++earlier) {
                const auto steps = static_cast<std::int64_t>(reReadTimes.size() - earlier) - 1;
                bTooSoon = bTooSoon || event.at - reReadTimes[earlier] < steps * ChangeSchedule::kShortestGapMs;
            }
            QVERIFY2(!bTooSoon, qPrintable(where("a re-read too soon after the last", event.at)));
            reReadTimes.push_back(event.at);
            // The first is for the watch of the file; then never one without
            // a report since the one before.
            QVERIFY2(lastReRead < 0 || firstUnshownReport >= 0,
                     qPrintable(where("a re-read with nothing reported", event.at)));
            // Shown within the gap, unless the window could not read meanwhile.
            bool blockedMeanwhile = false;
            for (std::int64_t at = std::max<std::int64_t>(firstUnshownReport, 0); at <= event.at; ++at)
                blockedMeanwhile = blockedMeanwhile || run.isBlocked(at);
            QVERIFY2(firstUnshownReport < 0 || blockedMeanwhile
                         || event.at - firstUnshownReport <= ChangeSchedule::kShortestGapMs,
                     qPrintable(where("a report shown late", firstUnshownReport)));
            lastReRead = event.at;
            firstUnshownReport = -1;
        }
        // Every report is shown: a re-read comes after the last one.
        QVERIFY2(firstUnshownReport < 0, qPrintable(where("a report never shown", firstUnshownReport)));
    }
}

void TestChangeSchedule::writerAMillisecondCostsOneWakeUpARead()
{
    std::map<std::int64_t, int> everyMillisecond;
    for (std::int64_t at = 1; at <= 10000; ++at)
        everyMillisecond[at] = 1;
    Simulation run;
    run.run(everyMillisecond, 10100);
    const auto reReads = std::count_if(run.log.begin(), run.log.end(), [](const auto &e) { return e.bReRead; });
    QVERIFY2(reReads >= 990 && reReads <= 1001, qPrintable(QString::number(reReads)));
    QVERIFY2(run.wakeUps <= reReads + 2, qPrintable(QStringLiteral("%1 wake-ups for %2 re-reads")
                                                       .arg(run.wakeUps).arg(reReads)));
    QVERIFY(run.log.back().bReRead);
    QCOMPARE(run.log.back().at, std::int64_t(10000));
}

void TestChangeSchedule::writerEveryStepIsShownAtItsLatest_data()
{
    QTest::addColumn<std::int64_t>("lateMs");

    QTest::newRow("wake-ups on time") << std::int64_t(0);
    QTest::newRow("each wake-up a millisecond late") << std::int64_t(1);
    QTest::newRow("each wake-up three milliseconds late") << std::int64_t(3);
}

// A writer every 10 ms, once the watch is quiet: each write shows no later
// than a wake-up's lateness after it, never a whole step late as it would if
// each late wake-up pushed the next step back.
void TestChangeSchedule::writerEveryStepIsShownAtItsLatest()
{
    QFETCH(std::int64_t, lateMs);
    std::map<std::int64_t, int> everyStep;
    for (std::int64_t at = 1000; at < 11000; at += ChangeSchedule::kShortestGapMs)
        everyStep[at] = 1;
    Simulation run;
    run.lateMs = lateMs;
    run.run(everyStep, 11100);
    std::int64_t unshown = -1; // the first report not shown yet
    std::int64_t latest = 0;   // the longest a report waited
    for (const Simulation::Event &event : run.log) {
        if (!event.bReRead) {
            if (unshown < 0)
                unshown = event.at;
        } else if (unshown >= 0) {
            latest = std::max(latest, event.at - unshown);
            unshown = -1;
        }
    }
    QCOMPARE(unshown, std::int64_t(-1));
    QVERIFY2(latest <= lateMs, qPrintable(QStringLiteral("a write shown %1 ms after it").arg(latest)));
}

QTEST_APPLESS_MAIN(TestChangeSchedule)
#include "tst_changeschedule.moc"
