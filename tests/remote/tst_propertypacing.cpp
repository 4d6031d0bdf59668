// When the bus is told of property changes: the first change after a quiet
// spell at once, then at most once in 50 ms with everything changed
// meanwhile, and always once after the last change.
#include <QtTest>

#include <vector>

#include "remote/propertypacing.h"

using korvan::PropertyPacing;

namespace {

// What changeShown answered: the wait in milliseconds, or -1 for nothing
// (a tell is due already).
int answerOf(const std::optional<std::int64_t> &waitMs)
{
    return waitMs ? static_cast<int>(*waitMs) : -1;
}

// A script of "c5" (a change shown at 5 ms), "s5" (the due tell came at
// 5 ms and sent a signal) and "n5" (it came and sent none: nothing differed
// by then); what the last change was answered.
int answerAfter(const QString &script)
{
    PropertyPacing pacing;
    int answer = -2;
    for (const QString &word : script.split(QLatin1Char(' '))) {
        const std::int64_t at = word.mid(1).toLongLong();
        switch (word.at(0).toLatin1()) {
        case 'c':
            answer = answerOf(pacing.changeShown(at));
            break;
        case 's':
        case 'n':
            pacing.told(at, word.at(0) == QLatin1Char('s'));
            break;
        default:
            qFatal("no such step: %s", qPrintable(word));
        }
    }
    return answer;
}

// The object around the pacing, in simulated milliseconds: a change shown at
// each of `changesAt`, a due tell sent at once or when its wait ends, each
// sent tell carrying the latest change. The moments signals went out, and
// the change each carried last.
struct Sent {
    std::vector<std::int64_t> at;
    std::vector<std::int64_t> latestChange;
};

Sent simulate(const std::vector<std::int64_t> &changesAt)
{
    PropertyPacing pacing;
    Sent sent;
    bool bTellDue = false;
    std::int64_t dueAt = 0;
    bool bChanged = false;
    std::int64_t latest = 0;
    const auto tell = [&](std::int64_t at) {
        bTellDue = false;
        pacing.told(at, bChanged);
        if (bChanged) {
            sent.at.push_back(at);
            sent.latestChange.push_back(latest);
        }
        bChanged = false;
    };
    for (const std::int64_t at : changesAt) {
        if (bTellDue && dueAt <= at)
            tell(dueAt);
        bChanged = true;
        latest = at;
        if (const std::optional<std::int64_t> waitMs = pacing.changeShown(at)) {
            if (*waitMs == 0) {
                tell(at);
            } else {
                bTellDue = true;
                dueAt = at + *waitMs;
            }
        }
    }
    if (bTellDue)
        tell(dueAt);
    return sent;
}

}

class TestPropertyPacing : public QObject
{
    Q_OBJECT

private slots:
    void changeShown_data();
    void changeShown();
    void burstsAreToldCoalescedAndToTheirLastChange_data();
    void burstsAreToldCoalescedAndToTheirLastChange();
};

void TestPropertyPacing::changeShown_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("answer");

    QTest::newRow("first change: now") << "c0" << 0;
    QTest::newRow("first change at a late moment: now") << "c123456" << 0;
    QTest::newRow("a second change before the first is told: nothing more") << "c0 c0" << -1;
    QTest::newRow("just after a signal: wait the whole gap") << "c0 s0 c0" << 50;
    QTest::newRow("20 ms after a signal: wait 30 ms") << "c0 s0 c20" << 30;
    QTest::newRow("49 ms after a signal: wait 1 ms") << "c0 s0 c49" << 1;
    QTest::newRow("50 ms after a signal: now") << "c0 s0 c50" << 0;
    QTest::newRow("long after a signal: now") << "c0 s0 c5000" << 0;
    QTest::newRow("while the later tell is due: nothing more") << "c0 s0 c10 c20 c49" << -1;
    QTest::newRow("after the later tell: the gap from it") << "c0 s0 c10 s50 c60" << 40;
    QTest::newRow("a tell that sent nothing starts no gap") << "c0 s0 c100 n100 c110" << 0;
    QTest::newRow("a tell that sent nothing keeps the gap of the last signal") << "c0 s0 c10 n50 c60" << 0;
    QTest::newRow("a tell that sent nothing, early: the gap of the last signal")
        << "c0 s0 c5 n5 c30" << 20;
    QTest::newRow("a clock that went back: now") << "c100 s100 c40" << 0;
    QTest::newRow("the clock's far ends: now") << "c9223372036854775807 s9223372036854775807 c-9223372036854775807" << 0;
}

void TestPropertyPacing::changeShown()
{
    QFETCH(QString, script);
    QFETCH(int, answer);

    QCOMPARE(answerAfter(script), answer);
}

void TestPropertyPacing::burstsAreToldCoalescedAndToTheirLastChange_data()
{
    QTest::addColumn<std::vector<std::int64_t>>("changesAt");
    QTest::addColumn<std::vector<std::int64_t>>("sentAt");

    std::vector<std::int64_t> keyAMillisecond;
    for (std::int64_t at = 1000; at < 1100; ++at)
        keyAMillisecond.push_back(at);
    QTest::newRow("100 changes a millisecond apart") << keyAMillisecond << std::vector<std::int64_t>{1000, 1050, 1100};
    QTest::newRow("100 changes at one moment") << std::vector<std::int64_t>(100, 7) << std::vector<std::int64_t>{7, 57};
    QTest::newRow("one change") << std::vector<std::int64_t>{3} << std::vector<std::int64_t>{3};
    QTest::newRow("changes further apart than the gap: each at once")
        << std::vector<std::int64_t>{0, 60, 200} << std::vector<std::int64_t>{0, 60, 200};
    QTest::newRow("two close together, then a third long after")
        << std::vector<std::int64_t>{0, 10, 500} << std::vector<std::int64_t>{0, 50, 500};
}

// However fast the changes come, signals are at least 50 ms apart, and the
// last one carries the last change.
void TestPropertyPacing::burstsAreToldCoalescedAndToTheirLastChange()
{
    QFETCH(std::vector<std::int64_t>, changesAt);
    QFETCH(std::vector<std::int64_t>, sentAt);

    const Sent sent = simulate(changesAt);
    QCOMPARE(sent.at, sentAt);
    QCOMPARE(sent.latestChange.back(), changesAt.back());
    for (std::size_t i = 1; i < sent.at.size(); ++i)
        QVERIFY(sent.at[i] - sent.at[i - 1] >= PropertyPacing::kShortestGapMs);
}

QTEST_APPLESS_MAIN(TestPropertyPacing)
#include "tst_propertypacing.moc"
