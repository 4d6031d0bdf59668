// InputOrder: input that came after a key a reader's listener holds waits for
// the key's copy, or for the key to be taken as kept.
#include <QtTest>

#include "support/inputorder.h"

using namespace korvan;

// Runs short scripts of keys, inputs and copies against an InputOrder and checks the order in
// which the input comes out. Each row gives a script, the numbers expected in their order of
// delivery, and the state left behind. The helper run() turns every step into a call on the order
// and collects what is delivered, either at once or when an n step takes what is due. The closing
// checks then ask the same object whether new input must wait and which held key is the oldest, so
// the order has to outlive run().
class TestInputOrder : public QObject
{
    Q_OBJECT

private slots:
    void inputKeepsItsOrder_data();
    void inputKeepsItsOrder();
};

namespace {

// Steps, separated by spaces: kT/K key K (a letter) held at time T, iN input N
// arriving (it goes at once when nothing waits), cN/K copy N of key K, xT keys
// held at T or before taken as kept, n all input whose turn has come taken.
QStringList run(InputOrder &order, const QString &steps)
{
    QStringList delivered;
    // Takes tickets until takeNext() gives none, which happens when nothing waits and also when
    // the next input stands behind a held key.
    const auto takeAll = [&] {
        while (const auto ticket = order.takeNext())
            delivered << QString::number(*ticket);
    };
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Without its first letter "k0/a" leaves "0/a", which splits into the number 0 and the key
        // a; "i1" leaves the number alone.
        const QStringList parts = step.mid(1).split(QLatin1Char('/'));
        const qint64 number = parts.first().toLongLong();
        // The key is the letter's UTF-16 code, or 0 in steps without a slash. A slash needs a
        // letter after it, as at(0) must have a character to read.
        const InputOrder::Key key = parts.size() > 1 ? parts.at(1).at(0).unicode() : 0;
        switch (step.at(0).toLatin1()) {
        case 'k':
            order.keyHeld(number, key);
            break;
        // The caller has to ask mustWait() first: input is handed over when it must wait, and
        // otherwise counts as delivered on the spot, with no n step needed.
        case 'i':
            if (order.mustWait())
                order.inputWaits(static_cast<InputOrder::Ticket>(number));
            else
                delivered << QString::number(number);
            break;
        case 'c':
            order.copyWaits(static_cast<InputOrder::Ticket>(number), key);
            break;
        case 'x':
            order.keysKeptSince(number);
            break;
        case 'n':
            takeAll();
            break;
        default:
            // qFatal ends the program, so a mistyped step cannot pass as a step that does nothing.
            qFatal("unknown step %s", qPrintable(step));
        }
    }
    return delivered;
}

}

void TestInputOrder::inputKeepsItsOrder_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("delivered");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<qint64>("oldestHeld"); // -1: no key held

    QTest::newRow("no key held: input goes at once") << "i1 i2" << "1 2" << false << qint64(-1);
    QTest::newRow("input after a held key waits") << "k0/a i1 n" << "" << true << qint64(0);
    QTest::newRow("the copy goes first, the input after it") << "k0/a i1 c2/a n" << "2 1" << false << qint64(-1);
    QTest::newRow("input before the key is not held") << "i1 k3/a i2 c4/a n" << "1 4 2" << false << qint64(-1);
    // Copy 3 settles a, which frees input 1. Input 2 stands behind b, still held since 5, so it
    // stays and 5 is the oldest time.
    QTest::newRow("a copy lets through only the input up to the next held key")
        << "k0/a i1 k5/b i2 c3/a n" << "3 1" << true << qint64(5);
    QTest::newRow("two held keys, each copy in its place")
        << "k0/a i1 k5/b i2 c3/a c4/b n" << "3 1 4 2" << false << qint64(-1);
    QTest::newRow("the same key twice, each copy in its place")
        << "k0/a i1 k5/a i2 c3/a c4/a n" << "3 1 4 2" << false << qint64(-1);
    QTest::newRow("copies before the input is taken keep their places")
        << "k0/a k1/b i2 c3/a c4/b n" << "3 4 2" << false << qint64(-1);
    // The copy of b shows that a, held earlier, will get none: input 1 is freed, copy 3 takes b's
    // place, and input 2 follows.
    QTest::newRow("a key kept by the listener is known by the next key's copy")
        << "k0/a i1 k2/b i2 c3/b n" << "1 3 2" << false << qint64(-1);
    // The copy of b settles a and b but not c, held later at 4, so input 3 goes on waiting.
    QTest::newRow("keys kept before a copy, not after it")
        << "k0/a i1 k2/b i2 k4/c i3 c5/b n" << "1 5 2" << true << qint64(4);
    QTest::newRow("a copy of no held key waits behind input") << "k0/a i1 c2/a c3/b n" << "2 1 3" << false << qint64(-1);
    QTest::newRow("a copy of no held key keeps held keys held") << "k0/a i1 c2/b n" << "" << true << qint64(0);
    // There is no n step here: no key is held any more, yet input 1 and copy 2 are still untaken,
    // so new input must wait behind them.
    QTest::newRow("input already due waits no longer, but still waits its turn")
        << "k0/a i1 c2/a" << "" << true << qint64(-1);
    QTest::newRow("a key kept by the listener lets the input go") << "k7/a i1 x7 n" << "1" << false << qint64(-1);
    QTest::newRow("a key held after the time stays held") << "k7/a i1 x6 n" << "" << true << qint64(7);
    QTest::newRow("only the keys held by then are kept") << "k0/a i1 k10/b i2 x5 n" << "1" << true << qint64(10);
    // Input 1 is taken after x0 and input 2 goes at once, so the late copy 3 has no place to go
    // back to and comes last.
    QTest::newRow("a late copy of a kept key comes after what went on")
        << "k0/a i1 x0 n i2 c3/a n" << "1 2 3" << false << qint64(-1);
    QTest::newRow("keeping nothing held changes nothing") << "x100 i1" << "1" << false << qint64(-1);
}

void TestInputOrder::inputKeepsItsOrder()
{
    QFETCH(QString, steps);
    QFETCH(QString, delivered);
    QFETCH(bool, waits);
    QFETCH(qint64, oldestHeld);

    InputOrder order;
    QCOMPARE(run(order, steps).join(QLatin1Char(' ')), delivered);
    QCOMPARE(order.mustWait(), waits);
    // The scripts use times from 0 up, so -1 cannot be mistaken for a held key's time.
    QCOMPARE(order.oldestHeld().value_or(-1), oldestHeld);
}

QTEST_APPLESS_MAIN(TestInputOrder)
#include "tst_inputorder.moc"
