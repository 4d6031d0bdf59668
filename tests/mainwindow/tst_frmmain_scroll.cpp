// Row moves of the page and the scroll bar as an endless up/down control.
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"
#include "support/testkit.h"

using korvan::tagOf;
using korvan::textColorOf;
using namespace testkit;

namespace {

// Byte i holds i, so a cell's text names its own offset below 256.
QByteArray offsetBytes(int size)
{
    return countingBytes(size, 0);
}

// Puts the bar somewhere as if the handler had seen it there last.
void placeBar(frmMain &window, int value)
{
    const QSignalBlocker quiet(window.VScroll1);
    window.VScroll1->setValue(value);
    korvan::setTag(window.VScroll1, QString::number(value));
}

// The bar's value and tag and the page start, as one click leaves them.
struct BarState {
    int value;
    QString tag;
    int topOffset;
    bool operator==(const BarState &other) const
    {
        return value == other.value && tag == other.tag && topOffset == other.topOffset;
    }
};

char *toString(const BarState &state)
{
    return QTest::toString(QStringLiteral("value %1, tag \"%2\", page at %3")
                               .arg(state.value).arg(state.tag).arg(state.topOffset));
}

BarState click(frmMain &window, QAbstractSlider::SliderAction action)
{
    window.VScroll1->triggerAction(action);
    return {window.VScroll1->value(), tagOf(window.VScroll1), window.lTopOffset};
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
    void rowBack_data();
    void rowBack();
    void rowOn_data();
    void rowOn();
    void rowOnPastTheEndOfATenByteFile();
    void barAction_data();
    void barAction();
    void topEndThenNextUpClickMovesUp();
    void bottomEndThenNextDownClickMovesDown();
    void setValueNotifiesAtOnceAndTheNestedCallIsSwallowed_data();
    void setValueNotifiesAtOnceAndTheNestedCallIsSwallowed();
    void busyFlagSwallowsExactlyOneNotification();
    void thumbDragMovesOneRowPerStep();
    void mouseDragOnTheHandleMovesOneRowPerStep();
    void openingResetsBarAndPage();
    void barMovesThePageBeforeAnyFile();

private:
    // A window holding `bytes` at offset 0, opened without the focus moves.
    void openWith(frmMain &window, const QByteArray &bytes);
    // 256 bytes open, the bar at `barValue` as the handler saw it last, the page at `topOffset`.
    void openWithBarAt(frmMain &window, int barValue, int topOffset);

    QTemporaryDir folder;
};

void TestFrmMainScroll::openWith(frmMain &window, const QByteArray &bytes)
{
    window.openFile(writeFixture(folder, QStringLiteral("page.bin"), bytes), false);
}

void TestFrmMainScroll::openWithBarAt(frmMain &window, int barValue, int topOffset)
{
    openWith(window, offsetBytes(256));
    placeBar(window, barValue);
    window.lTopOffset = topOffset;
}

void TestFrmMainScroll::rowBack_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("cell0");
    QTest::addColumn<QString>("row0");
    QTest::addColumn<int>("firstGreyCell");
    QTest::newRow("at 0 stays 0") << 0 << 0 << "00" << "0000" << 40;
    QTest::newRow("at 5 lands on 0") << 5 << 0 << "00" << "0000" << 40;
    QTest::newRow("at 16") << 16 << 0 << "00" << "0000" << 40;
    QTest::newRow("at 21 gives 5") << 21 << 5 << "05" << "0005" << 35;
    QTest::newRow("negative start gives 0") << -8 << 0 << "00" << "0000" << 40;
}

void TestFrmMainScroll::rowBack()
{
    QFETCH(int, start);
    QFETCH(int, offset);
    QFETCH(QString, cell0);
    QFETCH(QString, row0);
    QFETCH(int, firstGreyCell);
    frmMain window(QString{});
    openWith(window, offsetBytes(40));
    window.lTopOffset = start;
    // Marks a render and the colour pass must clear.
    window.txtByte[0]->setText(QStringLiteral("XX"));
    korvan::setTextColor(window.txtByte[0], kBlue);
    korvan::setTextColor(window.txtByte[1], kRed);
    korvan::setTextColor(window.txtByte[50], kBlue);

    window.cmdPrev_Click();

    QCOMPARE(window.lTopOffset, offset);
    QCOMPARE(window.txtByte[0]->text(), cell0);
    QCOMPARE(window.lblOFFSET[0]->text(), row0);
    QCOMPARE(cellColours(window), blackThenGrey(firstGreyCell));
}

void TestFrmMainScroll::rowOn_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("offset");
    QTest::newRow("0 gives 16") << 0 << 16;
    QTest::newRow("not a multiple of 16") << 5 << 21;
    QTest::newRow("negative start") << -8 << 8;
    QTest::newRow("last full step") << 2147483631 << 2147483647;
    QTest::newRow("one past the last full step") << 2147483632 << 2147483632;
    QTest::newRow("2147483640 unchanged") << 2147483640 << 2147483640;
}

void TestFrmMainScroll::rowOn()
{
    QFETCH(int, start);
    QFETCH(int, offset);
    frmMain window(QString{});
    openWith(window, offsetBytes(40));
    window.lTopOffset = start;
    window.cmdNext_Click();
    QCOMPARE(window.lTopOffset, offset);
}

void TestFrmMainScroll::rowOnPastTheEndOfATenByteFile()
{
    frmMain window(QString{});
    openWith(window, offsetBytes(10));
    korvan::setTextColor(window.txtByte[3], kBlue);
    korvan::setTextColor(window.txtByte[12], kRed);

    window.cmdNext_Click();

    QCOMPARE(window.lTopOffset, 16);
    QCOMPARE(cellTexts(window), QStringList(64, QStringLiteral("00")));
    QCOMPARE(cellColours(window), QList<QColor>(64, kGrey));
    QCOMPARE(rowLabels(window), (QStringList{"0010", "0020", "0030", "0040"}));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0010    file size: 10 bytes"));
}

void TestFrmMainScroll::barAction_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("startValue");
    QTest::addColumn<int>("startOffset");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("cell0");
    QTest::addColumn<QColor>("colour0"); // blue before: a row move resets it
    using A = QAbstractSlider;
    QTest::newRow("down arrow at 2") << int(A::SliderSingleStepAdd) << 2 << 32 << 3 << "3" << 48 << "30" << kBlack;
    QTest::newRow("lower trough at 2") << int(A::SliderPageStepAdd) << 2 << 32 << 3 << "3" << 48 << "30" << kBlack;
    QTest::newRow("up arrow at 2") << int(A::SliderSingleStepSub) << 2 << 32 << 1 << "1" << 16 << "10" << kBlack;
    QTest::newRow("upper trough at 2") << int(A::SliderPageStepSub) << 2 << 32 << 1 << "1" << 16 << "10" << kBlack;
    QTest::newRow("up arrow at 2 with the page at 0") << int(A::SliderSingleStepSub) << 2 << 0 << 1 << "1" << 0 << "00" << kBlack;
    QTest::newRow("up arrow at 1 reaches the top end") << int(A::SliderSingleStepSub) << 1 << 32 << 2 << "2" << 32 << "20" << kBlue;
    QTest::newRow("upper trough at 1 reaches the top end") << int(A::SliderPageStepSub) << 1 << 32 << 2 << "2" << 32 << "20" << kBlue;
    QTest::newRow("down arrow at 1") << int(A::SliderSingleStepAdd) << 1 << 32 << 2 << "2" << 48 << "30" << kBlack;
    QTest::newRow("down arrow at 32765") << int(A::SliderSingleStepAdd) << 32765 << 32 << 32766 << "32766" << 48 << "30" << kBlack;
    QTest::newRow("down arrow at 32766 reaches the bottom end") << int(A::SliderSingleStepAdd) << 32766 << 32 << 32765 << "32765" << 32 << "20" << kBlue;
    QTest::newRow("up arrow at 32766") << int(A::SliderSingleStepSub) << 32766 << 32 << 32765 << "32765" << 16 << "10" << kBlack;
    QTest::newRow("jump to the top") << int(A::SliderToMinimum) << 500 << 32 << 2 << "2" << 32 << "20" << kBlue;
    QTest::newRow("jump to the bottom") << int(A::SliderToMaximum) << 2 << 32 << 32765 << "32765" << 32 << "20" << kBlue;
}

void TestFrmMainScroll::barAction()
{
    QFETCH(int, action);
    QFETCH(int, startValue);
    QFETCH(int, startOffset);
    QFETCH(int, value);
    QFETCH(QString, tag);
    QFETCH(int, offset);
    QFETCH(QString, cell0);
    QFETCH(QColor, colour0);
    frmMain window(QString{});
    openWithBarAt(window, startValue, startOffset);
    window.showHex();
    korvan::setTextColor(window.txtByte[0], kBlue);

    QCOMPARE(click(window, static_cast<QAbstractSlider::SliderAction>(action)), (BarState{value, tag, offset}));
    QCOMPARE(window.txtByte[0]->text(), cell0);
    QVERIFY(!window.bScrollBusy);
    QCOMPARE(textColorOf(window.txtByte[0]), colour0);
}

void TestFrmMainScroll::topEndThenNextUpClickMovesUp()
{
    frmMain window(QString{});
    openWithBarAt(window, 1, 32);

    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepSub), (BarState{2, "2", 32}));
    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepSub), (BarState{1, "1", 16}));
}

void TestFrmMainScroll::bottomEndThenNextDownClickMovesDown()
{
    frmMain window(QString{});
    openWithBarAt(window, 32766, 32);

    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepAdd), (BarState{32765, "32765", 32}));
    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepAdd), (BarState{32766, "32766", 48}));
}

void TestFrmMainScroll::setValueNotifiesAtOnceAndTheNestedCallIsSwallowed_data()
{
    QTest::addColumn<int>("newValue");
    QTest::addColumn<QList<int>>("notified");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("offset");
    // The spy is connected after the window's handler, so a nested
    // notification reaches it before the one that caused it.
    QTest::newRow("top end") << 0 << QList<int>{2, 0} << 2 << "2" << 32;
    QTest::newRow("bottom end") << 32767 << QList<int>{32765, 32767} << 32765 << "32765" << 32;
    QTest::newRow("a jump of five moves one row") << 7 << QList<int>{7} << 7 << "7" << 48;
    QTest::newRow("the same value") << 2 << QList<int>{} << 2 << "2" << 32;
}

void TestFrmMainScroll::setValueNotifiesAtOnceAndTheNestedCallIsSwallowed()
{
    QFETCH(int, newValue);
    QFETCH(QList<int>, notified);
    QFETCH(int, value);
    QFETCH(QString, tag);
    QFETCH(int, offset);
    frmMain window(QString{});
    openWith(window, offsetBytes(256));
    window.lTopOffset = 32;
    QSignalSpy changes(window.VScroll1, &QScrollBar::valueChanged);

    window.VScroll1->setValue(newValue);

    QList<int> seen;
    for (const QList<QVariant> &change : changes)
        seen.append(change.at(0).toInt());
    QCOMPARE(seen, notified);
    QCOMPARE(window.VScroll1->value(), value);
    QCOMPARE(tagOf(window.VScroll1), tag);
    QCOMPARE(window.lTopOffset, offset);
    QVERIFY(!window.bScrollBusy);

    // Nothing is left to swallow: the next click moves the page.
    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.lTopOffset, offset - 16);
}

void TestFrmMainScroll::busyFlagSwallowsExactlyOneNotification()
{
    frmMain window(QString{});
    openWith(window, offsetBytes(256));
    window.lTopOffset = 32;
    window.bScrollBusy = true;

    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepAdd), (BarState{3, "2", 32}));
    QVERIFY(!window.bScrollBusy);
    QCOMPARE(click(window, QAbstractSlider::SliderSingleStepAdd), (BarState{4, "4", 48}));
}

void TestFrmMainScroll::thumbDragMovesOneRowPerStep()
{
    frmMain window(QString{});
    openWith(window, offsetBytes(256));
    QScrollBar *bar = window.VScroll1;
    QSignalSpy scrolled(bar, &QScrollBar::sliderMoved);

    bar->setSliderDown(true);
    bar->setSliderPosition(40); // a long way down is still one row
    QCOMPARE(window.lTopOffset, 16);
    bar->setSliderPosition(41);
    QCOMPARE(window.lTopOffset, 32);
    bar->setSliderPosition(900);
    QCOMPARE(window.lTopOffset, 48);
    bar->setSliderPosition(899);
    QCOMPARE(window.lTopOffset, 32);
    QCOMPARE(tagOf(bar), QStringLiteral("899"));
    QCOMPARE(scrolled.count(), 4);

    bar->setSliderDown(false);
    QCOMPARE(window.lTopOffset, 32);
    QCOMPARE(bar->value(), 899);
    QCOMPARE(tagOf(bar), QStringLiteral("899"));
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("20"));
}

void TestFrmMainScroll::mouseDragOnTheHandleMovesOneRowPerStep()
{
    frmMain window(QString{});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openWith(window, offsetBytes(256));
    QScrollBar *bar = window.VScroll1;
    const QRect handle = handleRect(bar);
    QVERIFY(handle.isValid());
    const QPoint grip = handle.center();

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
    QVERIFY(bar->isSliderDown());
    QCOMPARE(window.lTopOffset, 0);
    QTest::mouseMove(bar, grip + QPoint(0, 4));
    QCOMPARE(window.lTopOffset, 16);
    QTest::mouseMove(bar, grip + QPoint(0, 8));
    QCOMPARE(window.lTopOffset, 32);
    QTest::mouseMove(bar, grip + QPoint(0, 6));
    QCOMPARE(window.lTopOffset, 16);
    const int heldValue = bar->value();
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 6));
    QVERIFY(!bar->isSliderDown());
    QCOMPARE(window.lTopOffset, 16);
    QCOMPARE(bar->value(), heldValue);
    QCOMPARE(tagOf(bar), QString::number(heldValue));
}

void TestFrmMainScroll::openingResetsBarAndPage()
{
    frmMain window(QString{});
    openWith(window, offsetBytes(256));
    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.VScroll1->value(), 4);
    QCOMPARE(window.lTopOffset, 32);
    QSignalSpy changes(window.VScroll1, &QScrollBar::valueChanged);

    openWith(window, offsetBytes(100));

    QCOMPARE(window.VScroll1->value(), 2);
    QCOMPARE(tagOf(window.VScroll1), QStringLiteral("2"));
    QCOMPARE(window.lTopOffset, 0);
    QVERIFY(!window.bScrollBusy);
    QCOMPARE(changes.count(), 2); // to 0, then back to the rest position
    QCOMPARE(window.txtByte[63]->text(), QStringLiteral("3F"));
}

void TestFrmMainScroll::barMovesThePageBeforeAnyFile()
{
    frmMain window(QString{});
    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.lTopOffset, 16);
    QCOMPARE(window.VScroll1->value(), 3);
    QCOMPARE(textColorOf(window.lblInfo), kRed);
    QVERIFY(!window.picInfo->isHidden());
    // The render stops at the hint: texts stay as built; the colour pass
    // finds no file and greys every cell.
    QCOMPARE(cellTexts(window), QStringList(64, QStringLiteral("00")));
    QCOMPARE(cellColours(window), QList<QColor>(64, kGrey));
    QCOMPARE(rowLabels(window), (QStringList{"0000", "0010", "0020", "0030"}));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: [off]    file size: [size] bytes"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));

    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.lTopOffset, 0);
}

QTEST_MAIN(TestFrmMainScroll)
#include "tst_frmmain_scroll.moc"
