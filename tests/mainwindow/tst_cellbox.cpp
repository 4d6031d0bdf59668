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
    void cellLeftWhileInactiveShowsNoSelection_data();
    void cellLeftWhileInactiveShowsNoSelection();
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

void TestCellBox::cellLeftWhileInactiveShowsNoSelection_data()
{
    QTest::addColumn<bool>("leftWithTheWindow");
    QTest::newRow("arrived before the activation") << false;
    QTest::newRow("left with the window") << true;
}

// An inactive window's cells get no focus-out: the cell left would go on
// showing its byte selected beside the cell moved to.
void TestCellBox::cellLeftWhileInactiveShowsNoSelection()
{
    QFETCH(bool, leftWithTheWindow);
    Fixture fixture;
    QWidget other;
    fixture.first->setText(QStringLiteral("00"));
    fixture.second->setText(QStringLiteral("01"));
    if (leftWithTheWindow)
        QVERIFY(testkit::showActive(fixture.window));
    CellBox::moveFocus(fixture.window, *fixture.first);
    fixture.first->selectWholeText();
    if (leftWithTheWindow) {
        QVERIFY(testkit::showActive(other));
        QTRY_VERIFY(!fixture.first->hasFocus());
        // The window left keeps the cell's selection for its return.
        QVERIFY(fixture.first->hasSelectedText());
    }
    CellBox::moveFocus(fixture.window, *fixture.second);
    fixture.second->selectWholeText();
    QVERIFY(!fixture.first->hasSelectedText());
    QVERIFY(fixture.second->hasSelectedText());
}

QTEST_MAIN(TestCellBox)
#include "tst_cellbox.moc"
