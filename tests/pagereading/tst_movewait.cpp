// When a move asked from elsewhere (a match found) is made: at once when the
// window may move the page, else at the first retry when it may; a newer ask
// takes the waiting one's place, a withdrawn one is never made. The retry
// clock is the test's: it comes only while started.
#include <QtTest>

#include "pagereading/movewait.h"

using korvan::MoveWait;

namespace {

// The moves made, and whether the retry clock still runs, after a script of
// words: "a5" a move to 5 asked while the window may move, "A5" while it may
// not; "t" the retry's time passed while the window may, "T" while it may
// not (nothing comes unless the clock runs); "x" the ask withdrawn.
struct Outcome {
    QStringList moves;
    bool bRetrying = false;
};

Outcome after(const QString &script)
{
    MoveWait wait;
    Outcome outcome;
    const auto follow = [&outcome](const MoveWait::Orders &orders) {
        if (orders.moveTo)
            outcome.moves << QString::number(*orders.moveTo);
        if (orders.retry == MoveWait::Clock::Start)
            outcome.bRetrying = true;
        else if (orders.retry == MoveWait::Clock::Stop)
            outcome.bRetrying = false;
    };
    for (const QString &word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const char letter = word.at(0).toLatin1();
        switch (letter) {
        case 'a':
        case 'A':
            follow(wait.asked(word.mid(1).toInt(), letter == 'a'));
            break;
        case 't':
        case 'T':
            // A single shot: once come, it runs again only if told to start.
            if (!outcome.bRetrying)
                break;
            outcome.bRetrying = false;
            follow(wait.woken(letter == 't'));
            break;
        case 'x':
            follow(wait.withdrawn());
            break;
        default:
            qFatal("no such word: %s", qPrintable(word));
        }
    }
    return outcome;
}

}

class TestMoveWait : public QObject
{
    Q_OBJECT

private slots:
    void movesWhenTheWindowMay_data();
    void movesWhenTheWindowMay();
};

void TestMoveWait::movesWhenTheWindowMay_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<bool>("bRetrying");

    QTest::newRow("allowed: at once, nothing waits") << QStringLiteral("a5") << QStringList{"5"} << false;
    QTest::newRow("not allowed: waits for the retry") << QStringLiteral("A5") << QStringList{} << true;
    QTest::newRow("made at the first retry allowed") << QStringLiteral("A5 T T t") << QStringList{"5"} << false;
    QTest::newRow("made once, however often the clock would come") << QStringLiteral("A5 t t") << QStringList{"5"} << false;
    QTest::newRow("a newer ask takes the waiting one's place") << QStringLiteral("A5 A9 t") << QStringList{"9"} << false;
    QTest::newRow("a newer ask allowed at once") << QStringLiteral("A5 a9 t") << QStringList{"9"} << false;
    QTest::newRow("withdrawn: never made, the clock stopped") << QStringLiteral("A5 x t") << QStringList{} << false;
    QTest::newRow("withdrawn with nothing waiting") << QStringLiteral("x") << QStringList{} << false;
    QTest::newRow("asked again after a move") << QStringLiteral("a5 A7 t") << QStringList{"5", "7"} << false;
    QTest::newRow("the 32-bit edge") << QStringLiteral("A2147483647 t") << QStringList{"2147483647"} << false;
}

void TestMoveWait::movesWhenTheWindowMay()
{
    QFETCH(QString, script);
    QFETCH(QStringList, moves);
    QFETCH(bool, bRetrying);

    const Outcome outcome = after(script);
    QCOMPARE(outcome.moves, moves);
    QCOMPARE(outcome.bRetrying, bRetrying);
}

QTEST_APPLESS_MAIN(TestMoveWait)
#include "tst_movewait.moc"
