// Row moves of the page and the scroll bar as an endless up/down control.
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/controls.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

// Byte i holds i, so a cell's text names its own offset below 256.
QByteArray offsetBytes(int size)
{
    return countingBytes(size, 0);
}

// The page of the file named on the command line starts at `start`.
korvan::StartOptions startingAt(std::int32_t start)
{
    korvan::StartOptions options = withoutReRead();
    options.lStartOffset = start;
    return options;
}

// The thumb dragged to `value` and let go, as a user drags it.
void dragBarTo(const frmMain &window, int value)
{
    QScrollBar *bar = VScroll1(window);
    bar->setSliderDown(true);
    bar->setSliderPosition(value);
    bar->setSliderDown(false);
}

// Two digits typed into the focused cell: the byte is written and the cell
// turns blue, a mark that only a colour reset clears.
void typeMark(const frmMain &window)
{
    QTest::keyClick(window.windowHandle(), '4');
    QTest::keyClick(window.windowHandle(), '2');
}

void clickCell(const frmMain &window, int index)
{
    QTest::mouseClick(txtByte(window)[static_cast<std::size_t>(index)], Qt::LeftButton);
}

// The bar's value and the page start, as one click leaves them.
struct BarState {
    int value;
    int topOffset;
    bool operator==(const BarState &other) const
    {
        return value == other.value && topOffset == other.topOffset;
    }
};

char *toString(const BarState &state)
{
    return QTest::toString(QStringLiteral("value %1, page at %2").arg(state.value).arg(state.topOffset));
}

BarState click(const frmMain &window, QAbstractSlider::SliderAction action)
{
    VScroll1(window)->triggerAction(action);
    return {VScroll1(window)->value(), window.page().topOffset()};
}

QRect handleRect(QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

}

class TestFrmMainScroll : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rowBack_data();
    void rowBack();
    void rowBackAtZeroChangesNothing();
    void wheelOverTheGrid_data();
    void wheelOverTheGrid();
    void rowOn_data();
    void rowOn();
    void rowOnPastTheEndOfATenByteFile();
    void barAction_data();
    void barAction();
    void topEndThenNextUpClickMovesUp();
    void bottomEndThenNextDownClickMovesDown();
    void setValueNotifiesAtOnceAndTheNestedCallIsSwallowed_data();
    void setValueNotifiesAtOnceAndTheNestedCallIsSwallowed();
    void thumbDragMovesOneRowPerStep();
    void mouseDragOnTheHandleMovesOneRowPerStep();
    void openingResetsBarAndPage();
    void barMovesThePageBeforeAnyFile_data();
    void barMovesThePageBeforeAnyFile();

private:
    // The fixture file holding `bytes`, named on the command line.
    QString fixture(const QByteArray &bytes);
    // Shown with the file of its command line open, the thumb then dragged to
    // `barValue` (a row move, unless that is the bar's rest), and the page's
    // first cell marked blue.
    bool openWithBarAt(frmMain &window, int barValue);

    QTemporaryDir folder;
};

void TestFrmMainScroll::initTestCase()
{
    QVERIFY(folder.isValid());
}

QString TestFrmMainScroll::fixture(const QByteArray &bytes)
{
    return writeFixture(folder, QStringLiteral("page.bin"), bytes);
}

bool TestFrmMainScroll::openWithBarAt(frmMain &window, int barValue)
{
    if (!showActive(window))
        return false;
    dragBarTo(window, barValue);
    typeMark(window);
    return VScroll1(window)->value() == barValue && textColorOf(txtByte(window)[0]) == kBlue;
}

void TestFrmMainScroll::rowBack_data()
{
    QTest::addColumn<QString>("answer"); // typed into the go-to box
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<int>("firstGreyCell");
    QTest::newRow("at 5 lands on 0") << "5" << 5 << 0 << "0000" << 40;
    QTest::newRow("at 16") << "10" << 16 << 0 << "0000" << 40;
    QTest::newRow("at 21 gives 5") << "15" << 21 << 5 << "0005" << 35;
}

void TestFrmMainScroll::rowBack()
{
    QFETCH(QString, answer);
    QFETCH(int, start);
    QFETCH(int, offset);
    QFETCH(QString, row0);
    QFETCH(int, firstGreyCell);
    const QString path = fixture(offsetBytes(40));
    frmMain window(path, withoutReRead());
    QVERIFY(showActive(window));
    QVERIFY(goTo(window, answer));
    QCOMPARE(window.page().topOffset(), start);
    // Another program changes the byte that cell 0 shows after the move, where
    // no watch sees it; with no re-read, only the move's render can show it,
    // also when the page stays.
    QVERIFY(storeThroughSharedMap(path, offset, "\xEE"));
    // A mark the colour pass must clear.
    clickCell(window, 9);
    typeMark(window);
    QCOMPARE(textColorOf(txtByte(window)[9]), kBlue);
    QVERIFY(txtByte(window)[0]->text() != QStringLiteral("EE"));

    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepSub);

    QCOMPARE(window.page().topOffset(), offset);
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("EE"));
    QCOMPARE(lblOFFSET(window)[0]->text(), row0);
    QCOMPARE(cellColours(window), blackThenGrey(firstGreyCell));
}

// Page 0 has no row above it: the step is no move, the page is not read
// again and the marks stay.
void TestFrmMainScroll::rowBackAtZeroChangesNothing()
{
    const QString path = fixture(offsetBytes(40));
    frmMain window(path, withoutReRead());
    QVERIFY(showActive(window));
    QVERIFY(storeThroughSharedMap(path, 0, "\xEE"));
    clickCell(window, 9);
    typeMark(window);
    const QStringList texts = cellTexts(window);
    QCOMPARE(textColorOf(txtByte(window)[9]), kBlue);

    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepSub);

    QCOMPARE(window.page().topOffset(), 0);
    QCOMPARE(cellTexts(window), texts);
    QCOMPARE(textColorOf(txtByte(window)[9]), kBlue);
}

void TestFrmMainScroll::wheelOverTheGrid_data()
{
    QTest::addColumn<QList<int>>("angles"); // one wheel event each, over cell 21
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("barValue");

    QTest::newRow("a notch down") << QList<int>{-120} << 0x30 << 2;
    QTest::newRow("notches down and up") << QList<int>{-120, -120, 120} << 0x30 << 2;
    QTest::newRow("a touchpad's parts of a notch") << QList<int>{-40, -40, -30} << 0x20 << 2;
    QTest::newRow("their sum") << QList<int>{-40, -40, -40} << 0x30 << 2;
    QTest::newRow("a big event moves one row") << QList<int>{-720} << 0x30 << 2;
    QTest::newRow("up on page 0 changes nothing") << QList<int>{120, 120, 120} << 0x00 << 2;
}

// The page at 0x20, cell 0 marked blue: the wheel over a cell moves the page
// as the bar does, and leaves the bar's value alone.
void TestFrmMainScroll::wheelOverTheGrid()
{
    QFETCH(QList<int>, angles);
    QFETCH(int, offset);
    QFETCH(int, barValue);
    frmMain window(fixture(offsetBytes(256)), startingAt(offset == 0 ? 0 : 0x20));
    QVERIFY(openWithBarAt(window, 2));
    const bool moves = window.page().topOffset() != offset;
    // A made-up wheel event goes to no parent (the desktop's do: the end-to-end
    // test turns the wheel over a cell), so it is sent to the window at the cell.
    const QPoint over = txtByte(window)[21]->geometry().center();
    for (const int angle : angles) {
        QWheelEvent wheel(over, window.mapToGlobal(over), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &wheel);
    }
    QCOMPARE(window.page().topOffset(), offset);
    QCOMPARE(VScroll1(window)->value(), barValue);
    // A row move resets the colours; no move keeps the mark.
    QCOMPARE(textColorOf(txtByte(window)[0]), moves ? kBlack : kBlue);
}

void TestFrmMainScroll::rowOn_data()
{
    QTest::addColumn<QString>("answer"); // typed into the go-to box
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("offset");
    QTest::newRow("0 gives 16") << "0" << 0 << 16;
    QTest::newRow("not a multiple of 16") << "5" << 5 << 21;
    QTest::newRow("last full step") << "7FFFFFEF" << 2147483631 << 2147483647;
    QTest::newRow("one past the last full step") << "7FFFFFF0" << 2147483632 << 2147483632;
    QTest::newRow("2147483640 unchanged") << "7FFFFFF8" << 2147483640 << 2147483640;
}

void TestFrmMainScroll::rowOn()
{
    QFETCH(QString, answer);
    QFETCH(int, start);
    QFETCH(int, offset);
    frmMain window(fixture(offsetBytes(40)), withoutReRead());
    QVERIFY(showActive(window));
    QVERIFY(goTo(window, answer));
    QCOMPARE(window.page().topOffset(), start);
    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.page().topOffset(), offset);
}

void TestFrmMainScroll::rowOnPastTheEndOfATenByteFile()
{
    frmMain window(fixture(offsetBytes(10)), withoutReRead());
    QVERIFY(showActive(window));
    clickCell(window, 3);
    typeMark(window);
    QCOMPARE(textColorOf(txtByte(window)[3]), kBlue);
    clickCell(window, 0);

    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);

    QCOMPARE(window.page().topOffset(), 16);
    QCOMPARE(cellTexts(window), QStringList(64, QStringLiteral("00")));
    QCOMPARE(cellColours(window), QList<QColor>(64, kGrey));
    QCOMPARE(rowLabels(window), (QStringList{"0010", "0020", "0030", "0040"}));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0010    file size: 10 bytes"));
}

void TestFrmMainScroll::barAction_data()
{
    QTest::addColumn<int>("openedAt");
    QTest::addColumn<int>("barValue"); // dragged there after the open: a row move, unless it is 2
    QTest::addColumn<int>("startOffset");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("cell0");
    QTest::addColumn<QColor>("colour0"); // marked blue before: a row move resets it
    using A = QAbstractSlider;
    QTest::newRow("down arrow at 2") << 32 << 2 << 32 << int(A::SliderSingleStepAdd) << 3 << 48 << "30" << kBlack;
    QTest::newRow("lower trough at 2") << 32 << 2 << 32 << int(A::SliderPageStepAdd) << 3 << 48 << "30" << kBlack;
    QTest::newRow("up arrow at 2") << 32 << 2 << 32 << int(A::SliderSingleStepSub) << 1 << 16 << "10" << kBlack;
    QTest::newRow("upper trough at 2") << 32 << 2 << 32 << int(A::SliderPageStepSub) << 1 << 16 << "10" << kBlack;
    // No row to move: the mark stays.
    QTest::newRow("up arrow at 2 with the page at 0") << 0 << 2 << 0 << int(A::SliderSingleStepSub) << 1 << 0 << "42" << kBlue;
    QTest::newRow("up arrow at 1 reaches the top end") << 48 << 1 << 32 << int(A::SliderSingleStepSub) << 2 << 32 << "42" << kBlue;
    QTest::newRow("upper trough at 1 reaches the top end") << 48 << 1 << 32 << int(A::SliderPageStepSub) << 2 << 32 << "42" << kBlue;
    QTest::newRow("down arrow at 1") << 48 << 1 << 32 << int(A::SliderSingleStepAdd) << 2 << 48 << "30" << kBlack;
    QTest::newRow("down arrow at 32765") << 16 << 32765 << 32 << int(A::SliderSingleStepAdd) << 32766 << 48 << "30" << kBlack;
    QTest::newRow("down arrow at 32766 reaches the bottom end") << 16 << 32766 << 32 << int(A::SliderSingleStepAdd) << 32765 << 32 << "42" << kBlue;
    QTest::newRow("up arrow at 32766") << 16 << 32766 << 32 << int(A::SliderSingleStepSub) << 32765 << 16 << "10" << kBlack;
    QTest::newRow("jump to the top") << 16 << 500 << 32 << int(A::SliderToMinimum) << 2 << 32 << "42" << kBlue;
    QTest::newRow("jump to the bottom") << 32 << 2 << 32 << int(A::SliderToMaximum) << 32765 << 32 << "42" << kBlue;
}

void TestFrmMainScroll::barAction()
{
    QFETCH(int, openedAt);
    QFETCH(int, barValue);
    QFETCH(int, startOffset);
    QFETCH(int, action);
    QFETCH(int, value);
    QFETCH(int, offset);
    QFETCH(QString, cell0);
    QFETCH(QColor, colour0);
    frmMain window(fixture(offsetBytes(256)), startingAt(openedAt));
    QVERIFY(openWithBarAt(window, barValue));
    QCOMPARE(window.page().topOffset(), startOffset);

    QCOMPARE(click(window, static_cast<QAbstractSlider::SliderAction>(action)), (BarState{value, offset}));
    QCOMPARE(txtByte(window)[0]->text(), cell0);
    QCOMPARE(textColorOf(txtByte(window)[0]), colour0);
}

void TestFrmMainScroll::topEndThenNextUpClickMovesUp()
{
    frmMain window(fixture(offsetBytes(256)), startingAt(48));
    QVERIFY(openWithBarAt(window, 1));
    QCOMPARE(window.page().topOffset(), 32);

    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepSub), (BarState{2, 32}));
    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepSub), (BarState{1, 16}));
}

void TestFrmMainScroll::bottomEndThenNextDownClickMovesDown()
{
    frmMain window(fixture(offsetBytes(256)), startingAt(16));
    QVERIFY(openWithBarAt(window, 32766));
    QCOMPARE(window.page().topOffset(), 32);

    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepAdd), (BarState{32765, 32}));
    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepAdd), (BarState{32766, 48}));
}

void TestFrmMainScroll::setValueNotifiesAtOnceAndTheNestedCallIsSwallowed_data()
{
    QTest::addColumn<int>("newValue");
    QTest::addColumn<QList<int>>("notified");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");
    // The spy is connected after the window's handler, so a nested
    // notification reaches it before the one that caused it.
    QTest::newRow("top end") << 0 << QList<int>{2, 0} << 2 << 32;
    QTest::newRow("bottom end") << 32767 << QList<int>{32765, 32767} << 32765 << 32;
    QTest::newRow("a jump of five moves one row") << 7 << QList<int>{7} << 7 << 48;
    QTest::newRow("the same value") << 2 << QList<int>{} << 2 << 32;
}

void TestFrmMainScroll::setValueNotifiesAtOnceAndTheNestedCallIsSwallowed()
{
    QFETCH(int, newValue);
    QFETCH(QList<int>, notified);
    QFETCH(int, value);
    QFETCH(int, offset);
    frmMain window(fixture(offsetBytes(256)), startingAt(32));
    QVERIFY(showActive(window));
    QScrollBar *bar = VScroll1(window);
    QSignalSpy changes(bar, &QScrollBar::valueChanged);

    bar->setValue(newValue);

    QList<int> seen;
    for (const QList<QVariant> &change : changes)
        seen.append(change.at(0).toInt());
    QCOMPARE(seen, notified);
    QCOMPARE(bar->value(), value);
    // The bar put back to its rest did not count as a move of the user's.
    QCOMPARE(window.page().topOffset(), offset);

    // Nothing is left to swallow: the next click moves the page.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.page().topOffset(), offset - 16);
}

void TestFrmMainScroll::thumbDragMovesOneRowPerStep()
{
    frmMain window(fixture(offsetBytes(256)), withoutReRead());
    QVERIFY(showActive(window));
    QScrollBar *bar = VScroll1(window);
    QSignalSpy scrolled(bar, &QScrollBar::sliderMoved);

    bar->setSliderDown(true);
    bar->setSliderPosition(40); // a long way down is still one row
    QCOMPARE(window.page().topOffset(), 16);
    bar->setSliderPosition(41);
    QCOMPARE(window.page().topOffset(), 32);
    bar->setSliderPosition(900);
    QCOMPARE(window.page().topOffset(), 48);
    bar->setSliderPosition(899);
    QCOMPARE(window.page().topOffset(), 32);
    QCOMPARE(bar->value(), 899);
    QCOMPARE(scrolled.count(), 4);

    // Letting go finds the value already seen: no further move.
    bar->setSliderDown(false);
    QCOMPARE(window.page().topOffset(), 32);
    QCOMPARE(bar->value(), 899);
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("20"));
    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepSub), (BarState{898, 16}));
}

void TestFrmMainScroll::mouseDragOnTheHandleMovesOneRowPerStep()
{
    frmMain window(fixture(offsetBytes(256)), withoutReRead());
    QVERIFY(showActive(window));
    QScrollBar *bar = VScroll1(window);
    const QRect handle = handleRect(bar);
    QVERIFY(handle.isValid());
    const QPoint grip = handle.center();

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QVERIFY(bar->isSliderDown());
    QCOMPARE(window.page().topOffset(), 0);
    QTest::mouseMove(bar, grip + QPoint(0, 4));
    QCOMPARE(window.page().topOffset(), 16);
    QTest::mouseMove(bar, grip + QPoint(0, 8));
    QCOMPARE(window.page().topOffset(), 32);
    QTest::mouseMove(bar, grip + QPoint(0, 6));
    QCOMPARE(window.page().topOffset(), 16);
    const int heldValue = bar->value();
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 6));
    QVERIFY(!bar->isSliderDown());
    QCOMPARE(window.page().topOffset(), 16);
    QCOMPARE(bar->value(), heldValue);
}

void TestFrmMainScroll::openingResetsBarAndPage()
{
    frmMain window(fixture(offsetBytes(256)), withoutReRead());
    QVERIFY(showActive(window));
    QScrollBar *bar = VScroll1(window);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(bar->value(), 4);
    QCOMPARE(window.page().topOffset(), 32);
    QSignalSpy changes(bar, &QScrollBar::valueChanged);

    openFixture(window, folder, QStringLiteral("other.bin"), offsetBytes(100));

    QCOMPARE(bar->value(), 2);
    QCOMPARE(window.page().topOffset(), 0);
    QCOMPARE(changes.count(), 2); // to 0, then back to the rest position
    QCOMPARE(txtByte(window)[63]->text(), QStringLiteral("3F"));
    // The rest is the value seen last, and no notification is left to swallow:
    // up from 2 is a row back, down again a row on.
    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepSub), (BarState{1, 0}));
    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepAdd), (BarState{2, 16}));
}

void TestFrmMainScroll::barMovesThePageBeforeAnyFile_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("offset");
    // The bar starts at its rest, 2, as the value seen last.
    QTest::newRow("down arrow") << int(QAbstractSlider::SliderSingleStepAdd) << 3 << 16;
}

void TestFrmMainScroll::barMovesThePageBeforeAnyFile()
{
    QFETCH(int, action);
    QFETCH(int, value);
    QFETCH(int, offset);
    // Not shown: a focus arrival would fill the status line.
    frmMain window(QString{}, withoutReRead());
    QCOMPARE(click(window, static_cast<QAbstractSlider::SliderAction>(action)), (BarState{value, offset}));
    QCOMPARE(textColorOf(lblInfo(window)), kRed);
    QVERIFY(!picInfo(window)->isHidden());
    // The render stops at the hint: texts stay as built; the colour pass
    // finds no file and greys every cell.
    QCOMPARE(cellTexts(window), QStringList(64, QStringLiteral("00")));
    QCOMPARE(cellColours(window), QList<QColor>(64, kGrey));
    QCOMPARE(rowLabels(window), (QStringList{"0000", "0010", "0020", "0030"}));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: [off]    file size: [size] bytes"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));

    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.page().topOffset(), 0);
}

QTEST_MAIN(TestFrmMainScroll)
#include "tst_frmmain_scroll.moc"
