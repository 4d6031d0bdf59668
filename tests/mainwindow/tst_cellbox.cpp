// Focus moves among a window's cells, while the window is active and before it is.
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include "mainwindow/cellbox.h"
#include "support/testkit.h"

namespace {

struct Fixture {
    QWidget window;
    CellBox *first = new CellBox(0, &window);
    CellBox *second = new CellBox(1, &window);
    QSignalSpy arrivals{second, &CellBox::focusArrived};
};

}

class TestCellBox : public QObject
{
    Q_OBJECT

private slots:
    void moveInActiveWindowArrivesOnce();
    void moveBeforeActivationArrivesAtOnceAndNotAgain();
};

void TestCellBox::moveInActiveWindowArrivesOnce()
{
    Fixture fixture;
    fixture.first->setFocus();
    QVERIFY(testkit::showActive(fixture.window));
    CellBox::moveFocus(fixture.window, *fixture.second);
    QVERIFY(fixture.second->hasFocus());
    QCOMPARE(fixture.arrivals.count(), 1);
    QCOMPARE(fixture.arrivals.at(0).at(0).value<std::int16_t>(), std::int16_t{1});
}

void TestCellBox::moveBeforeActivationArrivesAtOnceAndNotAgain()
{
    Fixture fixture;
    CellBox::moveFocus(fixture.window, *fixture.second);
    // Keys may come before the activation: the cell has arrived for them.
    QCOMPARE(fixture.arrivals.count(), 1);
    QVERIFY(testkit::showActive(fixture.window));
    QTRY_VERIFY(fixture.second->hasFocus());
    // The activation brings the window back to the cell; no second arrival.
    QCOMPARE(fixture.arrivals.count(), 1);
}

QTEST_MAIN(TestCellBox)
#include "tst_cellbox.moc"
