// Row moves of the page and the scroll bar as an endless up/down control.
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/cellbox.h"
#include "mainwindow/controls.h"
#include "mainwindow/frmMain.h"

using korvan::tagOf;
using korvan::textColorOf;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kGrey(177, 177, 177);
const QColor kLightGrey(224, 224, 224);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Byte i holds i, so a cell's text names its own offset below 256.
QByteArray offsetBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

// Puts the bar somewhere as if the handler had seen it there last.
void placeBar(frmMain &window, int value)
{
    const QSignalBlocker quiet(window.VScroll1);
    window.VScroll1->setValue(value);
    korvan::setTag(window.VScroll1, QString::number(value));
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

    QTemporaryDir folder;
};

void TestFrmMainScroll::openWith(frmMain &window, const QByteArray &bytes)
{
    const QString path = folder.filePath(QStringLiteral("page.bin"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    out.close();
    window.openFile(path, false);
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
    for (int index = 0; index < 64; ++index)
        QCOMPARE(textColorOf(window.txtByte[static_cast<std::size_t>(index)]), index < firstGreyCell ? kBlack : kGrey);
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
    for (CellBox *cell : window.txtByte) {
        QCOMPARE(cell->text(), QStringLiteral("00"));
        QCOMPARE(textColorOf(cell), kGrey);
    }
    const QStringList rows{"0010", "0020", "0030", "0040"};
    for (int row = 0; row < 4; ++row)
        QCOMPARE(window.lblOFFSET[static_cast<std::size_t>(row)]->text(), rows[row]);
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
    openWith(window, offsetBytes(256));
    placeBar(window, startValue);
    window.lTopOffset = startOffset;
    window.showHex();
    korvan::setTextColor(window.txtByte[0], kBlue);

    window.VScroll1->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));

    QCOMPARE(window.VScroll1->value(), value);
    QCOMPARE(tagOf(window.VScroll1), tag);
    QCOMPARE(window.lTopOffset, offset);
    QCOMPARE(window.txtByte[0]->text(), cell0);
    QVERIFY(!window.bScrollBusy);
    QCOMPARE(textColorOf(window.txtByte[0]), colour0);
}

void TestFrmMainScroll::topEndThenNextUpClickMovesUp()
{
    frmMain window(QString{});
    openWith(window, offsetBytes(256));
    placeBar(window, 1);
    window.lTopOffset = 32;

    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.VScroll1->value(), 2);
    QCOMPARE(tagOf(window.VScroll1), QStringLiteral("2"));
    QCOMPARE(window.lTopOffset, 32);

    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.VScroll1->value(), 1);
    QCOMPARE(tagOf(window.VScroll1), QStringLiteral("1"));
    QCOMPARE(window.lTopOffset, 16);
}

void TestFrmMainScroll::bottomEndThenNextDownClickMovesDown()
{
    frmMain window(QString{});
    openWith(window, offsetBytes(256));
    placeBar(window, 32766);
    window.lTopOffset = 32;

    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.VScroll1->value(), 32765);
    QCOMPARE(tagOf(window.VScroll1), QStringLiteral("32765"));
    QCOMPARE(window.lTopOffset, 32);

    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.VScroll1->value(), 32766);
    QCOMPARE(tagOf(window.VScroll1), QStringLiteral("32766"));
    QCOMPARE(window.lTopOffset, 48);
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

    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.VScroll1->value(), 3);
    QCOMPARE(tagOf(window.VScroll1), QStringLiteral("2"));
    QCOMPARE(window.lTopOffset, 32);
    QVERIFY(!window.bScrollBusy);

    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window.VScroll1->value(), 4);
    QCOMPARE(tagOf(window.VScroll1), QStringLiteral("4"));
    QCOMPARE(window.lTopOffset, 48);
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
    for (CellBox *cell : window.txtByte) {
        QCOMPARE(cell->text(), QStringLiteral("00"));
        QCOMPARE(textColorOf(cell), kGrey);
    }
    QCOMPARE(window.lblOFFSET[0]->text(), QStringLiteral("0000"));
    QCOMPARE(window.lblOFFSET[3]->text(), QStringLiteral("0030"));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: [off]    file size: [size] bytes"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));

    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    window.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    QCOMPARE(window.lTopOffset, 0);
}

QTEST_MAIN(TestFrmMainScroll)
#include "tst_frmmain_scroll.moc"
