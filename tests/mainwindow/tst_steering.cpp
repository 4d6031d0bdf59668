// What other programs see of the window, kept as the window tells it, and the
// go tos they ask for until the window may take one.
#include <QtTest>

#include "mainwindow/steering.h"

using namespace korvan;

class TestSteering : public QObject
{
    Q_OBJECT

private slots:
    void stateIsWhatTheWindowTold();
    void selectionPastThe32BitEdge();
    void closedFileNamesNone();
    void goTosFromElsewhere_data();
    void goTosFromElsewhere();
};

void TestSteering::stateIsWhatTheWindowTold()
{
    Steering steering(1000);
    QCOMPARE(steering.state().lastUsedMs, quint64(1000));
    QCOMPARE(steering.state().heldPath, std::string());
    QCOMPARE(steering.state().heldFile, FileIdentity{});
    QCOMPARE(steering.state().pageStart, 0);
    QCOMPARE(steering.state().selectedOffset, 0);

    steering.fileHeld("/tmp/a.bin", {3, 77}, true);
    steering.pageShown(0x40, 5);
    steering.activated(2500);
    const SteeredState &state = steering.state();
    QCOMPARE(state.heldPath, std::string("/tmp/a.bin"));
    QCOMPARE(state.heldFile, (FileIdentity{3, 77}));
    QVERIFY(state.bHeldReadOnly);
    QCOMPARE(state.pageStart, 0x40);
    QCOMPARE(state.selectedOffset, 0x45);
    QCOMPARE(state.lastUsedMs, quint64(2500));

    // A page shown later changes the page only.
    steering.pageShown(0x80, 0);
    QCOMPARE(steering.state().pageStart, 0x80);
    QCOMPARE(steering.state().selectedOffset, 0x80);
    QCOMPARE(steering.state().heldFile, (FileIdentity{3, 77}));
    QCOMPARE(steering.state().lastUsedMs, quint64(2500));
}

// The last page's cells lie past the 32-bit offsets; the bus's offsets are 64-bit.
void TestSteering::selectionPastThe32BitEdge()
{
    Steering steering(0);
    steering.pageShown(0x7FFFFFFF, 63);
    QCOMPARE(steering.state().pageStart, 0x7FFFFFFF);
    QCOMPARE(steering.state().selectedOffset, Q_INT64_C(0x7FFFFFFF) + 63);
}

// A closing window names no file, so no start is handed to it.
void TestSteering::closedFileNamesNone()
{
    Steering steering(0);
    steering.fileHeld("/tmp/a.bin", {3, 77}, false);
    steering.fileHeld("", {}, false);
    QCOMPARE(steering.state().heldPath, std::string());
    QCOMPARE(steering.state().heldFile.inode, quint64(0));
}

// Steps: "ask N", "answered", "wants" and "take", the last two with " busy"
// (a handler of the window is under way) or " going to" (the go-to box is
// open). What each "wants" and "take" gave: "yes", "no", a page start or "none".
void TestSteering::goTosFromElsewhere_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("given");

    QTest::newRow("nothing asked") << QStringList{"wants", "take"} << QStringList{"no", "none"};
    QTest::newRow("the latest of several, once")
        << QStringList{"ask 1", "ask 2", "ask 3", "wants", "take", "wants", "take"}
        << QStringList{"yes", "3", "no", "none"};
    QTest::newRow("one take asked for however many calls come")
        << QStringList{"ask 1", "wants", "ask 2", "wants", "take"} << QStringList{"yes", "no", "2"};
    QTest::newRow("a handler under way asks for no take")
        << QStringList{"ask 5", "wants busy", "wants", "take"} << QStringList{"no", "yes", "5"};
    QTest::newRow("a take inside a handler takes nothing, and the window asks again")
        << QStringList{"ask 5", "wants", "take busy", "wants", "take"} << QStringList{"yes", "none", "yes", "5"};
    QTest::newRow("the user's answer drops what was asked while the box was open")
        << QStringList{"ask 9", "wants", "take going to", "answered", "wants", "take"}
        << QStringList{"yes", "none", "no", "none"};
    QTest::newRow("a cancel of the box lets it go ahead")
        << QStringList{"ask 9", "wants", "take going to", "wants", "take"} << QStringList{"yes", "none", "yes", "9"};
    QTest::newRow("asked after the user's answer")
        << QStringList{"ask 1", "answered", "ask 2", "wants", "take"} << QStringList{"yes", "2"};
    QTest::newRow("the largest offset")
        << QStringList{"ask 2147483647", "wants", "take"} << QStringList{"yes", "2147483647"};
}

void TestSteering::goTosFromElsewhere()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, given);

    Steering steering(0);
    QStringList seen;
    for (const QString &step : steps) {
        const bool busy = step.endsWith(QLatin1String(" busy"));
        const bool goingTo = step.endsWith(QLatin1String(" going to"));
        if (step.startsWith(QLatin1String("ask "))) {
            steering.goToAsked(step.mid(4).toInt());
        } else if (step == QLatin1String("answered")) {
            steering.userAnswered();
        } else if (step.startsWith(QLatin1String("wants"))) {
            seen << (steering.wantsTake(busy) ? "yes" : "no");
        } else {
            QVERIFY2(step.startsWith(QLatin1String("take")), qPrintable(step));
            const auto start = steering.takeGoTo(busy, goingTo);
            seen << (start ? QString::number(*start) : QStringLiteral("none"));
        }
    }
    QCOMPARE(seen, given);
}

QTEST_APPLESS_MAIN(TestSteering)
#include "tst_steering.moc"
