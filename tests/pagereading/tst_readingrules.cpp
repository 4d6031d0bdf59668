// When the page is read: the tick, the pause after a key that changed the
// focused cell, the watch's reports held back while a key is handled or the
// pause runs, and the fade, on a clock the test hands in.
#include <QtTest>

#include "pagereading/readingrules.h"

using korvan::ReadingRules;
using Clock = ReadingRules::Clock;
using Orders = ReadingRules::Orders;
using FadeOrders = ReadingRules::FadeOrders;

Q_DECLARE_METATYPE(ReadingRules::Orders)
Q_DECLARE_METATYPE(ReadingRules::FadeOrders)

namespace {

constexpr std::int64_t kFadeMs = 2000;

// A script of what happened, a word each, with the time in milliseconds after
// the letter where it matters: "o" a file opened, "f5" the watch watches the
// file, "c5" a report, "w5" woken with nothing kept, "W5" woken with reports
// kept, "k" a key starts, "p" it changed the focused cell, "d" it is done,
// "e" the pause is over. The orders after the last word.
Orders ordersAfter(const QString &script)
{
    ReadingRules rules(std::nullopt);
    Orders orders;
    for (const QString &word : script.split(QLatin1Char(' '))) {
        const std::int64_t at = word.mid(1).toLongLong();
        switch (word.at(0).toLatin1()) {
        case 'o':
            orders = rules.fileOpened();
            break;
        case 'f':
            orders = rules.fileWatched(at);
            break;
        case 'c':
            orders = rules.reported(at);
            break;
        case 'w':
        case 'W':
            orders = rules.woken(at, word.at(0) == QLatin1Char('W'));
            break;
        case 'k':
            rules.keyStarted();
            orders = {};
            break;
        case 'p':
            orders = rules.cellChanged();
            break;
        case 'd':
            orders = rules.keyDone();
            break;
        case 'e':
            orders = rules.pauseOver();
            break;
        default:
            qFatal("no such word: %s", qPrintable(word));
        }
    }
    return orders;
}

Orders clocks(Clock tick, Clock pause, std::optional<std::int64_t> wakeInMs = std::nullopt)
{
    Orders orders;
    orders.tick = tick;
    orders.pause = pause;
    orders.wakeInMs = wakeInMs;
    return orders;
}

Orders watch(std::optional<bool> listen, std::optional<std::int64_t> wakeInMs, bool bReadNow = false)
{
    Orders orders;
    orders.listen = listen;
    orders.wakeInMs = wakeInMs;
    orders.bReadNow = bReadNow;
    return orders;
}

// Read now, deaf until the step ends in so many milliseconds.
Orders readNow(std::int64_t stepEndsInMs)
{
    return watch(false, stepEndsInMs, true);
}

QString describe(const Orders &orders)
{
    const auto clock = [](Clock c) { return c == Clock::Start ? "start" : c == Clock::Stop ? "stop" : "leave"; };
    return QStringLiteral("tick %1, pause %2, listen %3, wake %4, read %5")
        .arg(QLatin1String(clock(orders.tick)), QLatin1String(clock(orders.pause)),
             orders.listen ? QString::number(*orders.listen) : QStringLiteral("-"),
             orders.wakeInMs ? QString::number(*orders.wakeInMs) : QStringLiteral("-"))
        .arg(orders.bReadNow);
}

}

class TestReadingRules : public QObject
{
    Q_OBJECT

private slots:
    void ordersAfterWhatHappened_data();
    void ordersAfterWhatHappened();
    void fade_data();
    void fade();
    void withoutFadeNothingWaits();
};

void TestReadingRules::ordersAfterWhatHappened_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Orders>("orders");

    QTest::newRow("a file opened: the tick starts") << "o" << clocks(Clock::Start, Clock::Leave);
    QTest::newRow("the file watched: deaf, and woken at once") << "o f0" << watch(false, 0);
    QTest::newRow("woken after the watch began: read at once") << "o f0 W0" << readNow(10);
    QTest::newRow("a report after a quiet spell: read at once") << "o f0 W0 w10 c500" << readNow(10);
    QTest::newRow("a report within the step: its end") << "o f0 W0 w10 c12 c15" << watch(false, 5);

    // The pause after a key that changed the focused cell.
    QTest::newRow("a key that changed the cell: the tick stops, the pause starts")
        << "o k p" << clocks(Clock::Stop, Clock::Start);
    QTest::newRow("the key done in the pause: nothing woken") << "o k p d" << Orders{};
    QTest::newRow("a key done that changed nothing: the schedule woken at once")
        << "o k d" << watch(std::nullopt, 0);
    QTest::newRow("a key done in a pause that an earlier key started: nothing woken")
        << "o k p d k d" << Orders{};
    QTest::newRow("the pause over: the tick starts, the schedule woken at once")
        << "o k p d e" << clocks(Clock::Start, Clock::Stop, 0);
    QTest::newRow("a key that changed the cell again: the pause starts anew")
        << "o k p d k p" << clocks(Clock::Stop, Clock::Start);

    // Reports while a key is handled or the pause runs wait for both to end.
    QTest::newRow("a report while a key is handled waits") << "o f0 W0 w10 k c20" << watch(false, std::nullopt);
    QTest::newRow("woken while a key is handled: nothing read") << "o f0 W0 w10 k c20 W30"
                                                                 << watch(false, std::nullopt);
    QTest::newRow("the key done: woken, read at once") << "o f0 W0 w10 k c20 d W30" << readNow(10);
    QTest::newRow("a report in the pause waits") << "o f0 W0 w10 k p d c20 W21" << watch(false, std::nullopt);
    QTest::newRow("a report in the pause shows when it is over")
        << "o f0 W0 w10 k p d c20 W21 e W2100" << readNow(10);
    QTest::newRow("a key that changed nothing leaves reports free") << "o f0 W0 w10 k d c20" << readNow(10);
    QTest::newRow("nothing reported in the pause: listen when it is over")
        << "o f0 W0 w10 k p d e w2100" << watch(true, std::nullopt);
}

void TestReadingRules::ordersAfterWhatHappened()
{
    QFETCH(QString, script);
    QFETCH(Orders, orders);
    const Orders after = ordersAfter(script);
    QVERIFY2(after == orders, qPrintable(describe(after) + QStringLiteral(", expected ") + describe(orders)));
}

void TestReadingRules::fade_data()
{
    QTest::addColumn<QList<int>>("redAt");      // when the re-read showed cells red
    QTest::addColumn<QList<QList<int>>>("red"); // which cells, each time
    QTest::addColumn<qint64>("wokenAt");
    QTest::addColumn<FadeOrders>("orders");

    QTest::newRow("woken early: nothing fades, it waits again")
        << QList<int>{0} << QList<QList<int>>{{3}} << qint64(1500) << FadeOrders{{}, 500};
    QTest::newRow("woken when due: the cell fades, nothing waits")
        << QList<int>{0} << QList<QList<int>>{{3}} << qint64(kFadeMs) << FadeOrders{{3}, std::nullopt};
    QTest::newRow("woken late: the cell fades")
        << QList<int>{0} << QList<QList<int>>{{3}} << qint64(5000) << FadeOrders{{3}, std::nullopt};
    QTest::newRow("the cells due fade, the next waits")
        << QList<int>{0, 700} << QList<QList<int>>{{3, 9}, {5}} << qint64(kFadeMs) << FadeOrders{{3, 9}, 700};
    QTest::newRow("a cell changed again while red fades from its last change")
        << QList<int>{0, 700} << QList<QList<int>>{{3, 9}, {3}} << qint64(kFadeMs) << FadeOrders{{9}, 700};
}

void TestReadingRules::fade()
{
    QFETCH(QList<int>, redAt);
    QFETCH(QList<QList<int>>, red);
    QFETCH(qint64, wokenAt);
    QFETCH(FadeOrders, orders);
    ReadingRules rules(kFadeMs);
    for (qsizetype i = 0; i < redAt.size(); ++i) {
        const FadeOrders shown = rules.redCellsShown(std::vector<std::int16_t>(red[i].begin(), red[i].end()), redAt[i]);
        // Nothing fades as it turns red; the oldest waiting cell is due first.
        QVERIFY(shown.cells.empty());
        QCOMPARE(shown.wakeInMs, std::optional<std::int64_t>(redAt.front() + kFadeMs - redAt[i]));
    }
    const FadeOrders after = rules.fadeWoken(wokenAt);
    QCOMPARE(after.cells, orders.cells);
    QCOMPARE(after.wakeInMs, orders.wakeInMs);
}

void TestReadingRules::withoutFadeNothingWaits()
{
    ReadingRules rules(std::nullopt);
    QCOMPARE(rules.redCellsShown({3, 9}, 0), FadeOrders{});
    QCOMPARE(rules.fadeWoken(kFadeMs), FadeOrders{});
}

QTEST_APPLESS_MAIN(TestReadingRules)
#include "tst_readingrules.moc"
