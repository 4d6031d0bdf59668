// Go tos asked from elsewhere, taken from the event loop when the window may.
#include <QWidget>
#include <QtTest>

#include "mainwindow/gotobox.h"
#include "mainwindow/steeredgotos.h"
#include "mainwindow/steering.h"

using korvan::SteeredGoTos;
using korvan::Steering;

namespace {

// A window's go tos with the starts it was told to show.
struct Fixture {
    QWidget window;
    GoToBox box{window};
    Steering steering{0};
    QList<std::int32_t> shown;
    SteeredGoTos goTos{steering, box, [this](std::int32_t pageStart) { shown << pageStart; }};
};

}

class TestSteeredGoTos : public QObject
{
    Q_OBJECT

private slots:
    void fastCallsGoToTheLatestStartOnce();
    void goToWaitsForThePumpToEnd();
    void eachLoopRoundTakesItsOwn();
};

void TestSteeredGoTos::fastCallsGoToTheLatestStartOnce()
{
    Fixture fixture;
    fixture.goTos.asked(0x40);
    fixture.goTos.asked(0x80);
    QVERIFY(fixture.shown.isEmpty()); // not inside the caller's handler
    QCoreApplication::processEvents();
    QCOMPARE(fixture.shown, QList<std::int32_t>{0x80});
    QCoreApplication::processEvents();
    QCOMPARE(fixture.shown, QList<std::int32_t>{0x80});
}

void TestSteeredGoTos::goToWaitsForThePumpToEnd()
{
    Fixture fixture;
    fixture.goTos.pumpStarted();
    fixture.goTos.asked(0x40);
    QCoreApplication::processEvents(); // the handler's own pump
    QVERIFY(fixture.shown.isEmpty());
    fixture.goTos.pumpEnded();
    QVERIFY(fixture.shown.isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(fixture.shown, QList<std::int32_t>{0x40});
}

void TestSteeredGoTos::eachLoopRoundTakesItsOwn()
{
    Fixture fixture;
    fixture.goTos.asked(0x40);
    QCoreApplication::processEvents();
    fixture.goTos.asked(0xC0);
    QCoreApplication::processEvents();
    QCOMPARE(fixture.shown, (QList<std::int32_t>{0x40, 0xC0}));
}

QTEST_MAIN(TestSteeredGoTos)
#include "tst_steeredgotos.moc"
