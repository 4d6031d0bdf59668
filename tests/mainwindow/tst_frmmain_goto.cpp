// Ctrl+G in a cell: the answer typed into the real input box becomes the page start.
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/scratchfile.h"
#include "mainwindow/startoptions.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

// The fixture's highest byte is 199 (C7), so EE cannot come from it. A cell that still shows EE
// has not been rendered since it was marked.
const QString kMarker = QStringLiteral("EE");
constexpr char kMarkerByte = '\xEE';
// Three rows of 16 bytes down, 30 in hex. It is not 0, so an answer that leads to offset 0 still
// has to move the page.
constexpr int kStartTop = 48;
constexpr int kPageSize = 64;
const QPoint kWindowPlace(37, 51);

// 200 bytes, byte k holding k, so that a cell's text names its offset.
QByteArray offsetBytes()
{
    return countingBytes(200, 0);
}

// Plays a key script such as "+Ctrl +G -G -Ctrl" (press, release; "*G" is one
// auto-repeated press and release of a held G) to the focused widget. Each event carries the modifiers held before it, as X11
// reports them; QKeyEvent::modifiers() then adds or removes the bit of a
// modifier key itself.
class KeyScript {
public:
    // False when a step found no focused widget to go to.
    bool play(const QString &script)
    {
        // The first character of a step is the action and the rest is the key name. Empty parts
        // are skipped, so front() has a character to read.
        for (const QString &step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString name = step.mid(1);
            // For "*" the release is sent only if the press found a focused widget. A first
            // character other than "*" or "+" counts as a release.
            const bool sent = step.front() == QLatin1Char('*')
                                  ? send(true, name, true) && send(false, name, true)
                                  : send(step.front() == QLatin1Char('+'), name, false);
            if (!sent)
                return false;
        }
        return true;
    }

private:
    bool send(bool press, const QString &name, bool autoRepeat)
    {
        // Looked up again for each event, because a key can open the box and move the focus. What
        // follows the box goes to the widget that has the focus by then.
        QWidget *target = QApplication::focusWidget();
        if (target == nullptr)
            return false;
        // Built before held changes, so in "+Ctrl +G -G -Ctrl" the press of Ctrl carries no
        // modifier, while both G events and the release of Ctrl carry Ctrl.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, keyOf(name), held, textOf(name), autoRepeat);
        QSpontaneKeyEvent::setSpontaneous(&event);
        const Qt::KeyboardModifier bit = modifierBit(name);
        // A repeated key changes no modifier.
        if (press && !autoRepeat)
            held |= bit;
        else if (!autoRepeat)
            held &= ~Qt::KeyboardModifiers(bit);
        // sendEvent() returns only when the handler is done, including a modal box run inside it,
        // so the next step waits for that. Its result is dropped: true from send() means that a
        // widget had the focus, not that it used the key.
        QApplication::sendEvent(target, &event);
        return true;
    }

    static Qt::KeyboardModifier modifierBit(const QString &name)
    {
        if (name == QLatin1String("Shift"))
            return Qt::ShiftModifier;
        if (name == QLatin1String("Ctrl"))
            return Qt::ControlModifier;
        if (name == QLatin1String("Alt"))
            return Qt::AltModifier;
        // G ends here, and with no bit to set or clear its press and release leave held as it was.
        return Qt::NoModifier;
    }

    static int keyOf(const QString &name)
    {
        if (name == QLatin1String("Shift"))
            return Qt::Key_Shift;
        if (name == QLatin1String("Ctrl"))
            return Qt::Key_Control;
        if (name == QLatin1String("Alt"))
            return Qt::Key_Alt;
        // Any name other than the three modifiers becomes G, a misspelt one too, so a new key
        // needs its own case here and in textOf().
        return Qt::Key_G;
    }

    QString textOf(const QString &name) const
    {
        if (name != QLatin1String("G"))
            return {};
        // Ctrl with the seventh letter gives control character 7. Ctrl is asked about before
        // Shift, so Ctrl+Shift+G carries this text too and differs from Ctrl+G only in its
        // modifiers.
        if (held & Qt::ControlModifier)
            return QStringLiteral("\x07");
        return (held & Qt::ShiftModifier) ? QStringLiteral("G") : QStringLiteral("g");
    }

    // Lasts from one play() to the next on the same object. The tests use a new KeyScript for each
    // script and so start with no modifier held.
    Qt::KeyboardModifiers held;
};


}

class TestFrmMainGoto : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void withoutFileOnlyTheHintTurnsRed();
    void oneBoxForCtrlG_data();
    void oneBoxForCtrlG();
    void noBoxWithoutCtrlAlone_data();
    void noBoxWithoutCtrlAlone();
    void keyForTheWindowBeforeTheGoToEndsLandsInCellZero();
    void answerPastLargestOffsetKeepsTheBox_data();
    void answerPastLargestOffsetKeepsTheBox();

private:
    // Shown and active at kWindowPlace.
    bool showInPlace(frmMain &window);
    // Shown, active, holding the fixture file at page start 48, every cell
    // showing the marker in red so that a render and a colour reset show.
    bool showWithFile(frmMain &window);
    // Another program writes the marker over the whole page and, once a
    // re-read has shown it in red, puts the bytes back: the cells show the
    // marker in red while the file holds the fixture again.
    bool markPageAsChangedElsewhere(const frmMain &window);

    QTemporaryDir folder;
    // Set by showWithFile() and empty until then; the marking and the checks of the bytes on disk
    // read it.
    QString path;
};

bool TestFrmMainGoto::showInPlace(frmMain &window)
{
    // Moved before it is shown, so that it comes up in place. answers() compares the box's
    // position with the same point.
    window.move(kWindowPlace);
    return showActive(window);
}

bool TestFrmMainGoto::showWithFile(frmMain &window)
{
    if (!showInPlace(window))
        return false;
    path = openFixture(window, folder, QStringLiteral("page.bin"), offsetBytes());
    // 48 / 16 gives three single steps of one row each, and the check below proves that they ended
    // at 48.
    for (int row = 0; row < kStartTop / 16; ++row)
        VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The marking comes second because it writes to the bytes from kStartTop on, which are the
    // visible ones only if the page starts there.
    return window.page().topOffset() == kStartTop && markPageAsChangedElsewhere(window);
}

bool TestFrmMainGoto::markPageAsChangedElsewhere(const frmMain &window)
{
    // Bytes 48 to 111 become EE. As many bytes go in as come out, so the file stays 200 bytes long
    // and the size in the status text holds.
    const QByteArray marked = offsetBytes().replace(kStartTop, kPageSize, QByteArray(kPageSize, kMarkerByte));
    if (!writeBytes(path, marked))
        return false;
    tickReRead(window);
    // The file is restored before the cells are compared. They still show red EE because nothing
    // has made the window read the file since the tick.
    return writeBytes(path, offsetBytes()) && cellTexts(window) == QStringList(kPageSize, kMarker)
           && cellColours(window) == QList<QColor>(kPageSize, kRed);
}

void TestFrmMainGoto::answers_data()
{
    QTest::addColumn<int>("fromCell");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("topAfter");
    QTest::addColumn<QStringList>("rowLabels");
    QTest::addColumn<QString>("firstCell");
    QTest::addColumn<int>("blackCells"); // cells 0 to blackCells-1 black, the rest grey
    QTest::addColumn<QString>("status");

    const QStringList atZero{"0000", "0010", "0020", "0030"};
    const QStringList atFFFF{"FFFF", "1000F", "1001F", "1002F"};
    QTest::newRow("default 0000") << 0 << "0000" << false << 0 << atZero << "00" << 64
                                  << "selected: 0000    file size: 200 bytes";
    QTest::newRow("cancel after typing 1a") << 0 << "1a" << true << 0 << atZero << "00" << 64
                            << "selected: 0000    file size: 200 bytes";
    QTest::newRow("empty") << 37 << "" << false << 0 << atZero << "00" << 64
                           << "selected: 0000    file size: 200 bytes";
    QTest::newRow("xyz") << 37 << "xyz" << false << 0 << atZero << "00" << 64
                         << "selected: 0000    file size: 200 bytes";
    QTest::newRow("1a") << 37 << "1a" << false << 26 << QStringList{"001A", "002A", "003A", "004A"} << "1A" << 64
                        << "selected: 001A    file size: 200 bytes";
    QTest::newRow("1A") << 37 << "1A" << false << 26 << QStringList{"001A", "002A", "003A", "004A"} << "1A" << 64
                        << "selected: 001A    file size: 200 bytes";
    QTest::newRow("1G stops at G") << 37 << "1G" << false << 1 << QStringList{"0001", "0011", "0021", "0031"}
                                   << "01" << 64 << "selected: 0001    file size: 200 bytes";
    QTest::newRow("blank ignored") << 37 << "1 0" << false << 16 << QStringList{"0010", "0020", "0030", "0040"}
                                   << "10" << 64 << "selected: 0010    file size: 200 bytes";
    QTest::newRow("8000") << 37 << "8000" << false << 32768 << QStringList{"8000", "8010", "8020", "8030"}
                          << "00" << 0 << "selected: 8000    file size: 200 bytes";
    QTest::newRow("FFFF") << 37 << "FFFF" << false << 65535 << atFFFF << "00" << 0
                          << "selected: FFFF    file size: 200 bytes";
    QTest::newRow("10000") << 37 << "10000" << false << 65536 << QStringList{"10000", "10010", "10020", "10030"}
                           << "00" << 0 << "selected: 10000    file size: 200 bytes";
    QTest::newRow("5") << 0 << "5" << false << 5 << QStringList{"0005", "0015", "0025", "0035"} << "05" << 64
                       << "selected: 0005    file size: 200 bytes";
    QTest::newRow("over the end of the file") << 37 << "B0" << false << 176
                                              << QStringList{"00B0", "00C0", "00D0", "00E0"} << "B0" << 24
                                              << "selected: 00B0    file size: 200 bytes";
    // Cells and rows past the 32-bit edge name no offset: 00 in grey, empty labels.
    QTest::newRow("7FFFFFF0, the last page of offsets")
        << 37 << "7FFFFFF0" << false << 2147483632 << QStringList{"7FFFFFF0", "", "", ""} << "00" << 0
        << "selected: 7FFFFFF0    file size: 200 bytes";
    QTest::newRow("past the end of the file") << 37 << "100" << false << 256
                                              << QStringList{"0100", "0110", "0120", "0130"} << "00" << 0
                                              << "selected: 0100    file size: 200 bytes";
}

void TestFrmMainGoto::answers()
{
    QFETCH(int, fromCell);
    QFETCH(QString, answer);
    QFETCH(bool, cancel);
    QFETCH(int, topAfter);
    QFETCH(QStringList, rowLabels);
    QFETCH(QString, firstCell);
    QFETCH(int, blackCells);
    QFETCH(QString, status);

    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithFile(window));
    CellBox *start = txtByte(window)[static_cast<std::size_t>(fromCell)];
    start->setFocus();
    start->deselect(); // cell 0 must get a real focus arrival even when it had the focus
    QCOMPARE(QApplication::focusWidget(), start);

    // Counts from here on, after the start cell took the focus, so only the go-to's own step
    // through cell 1 is seen. That step lets cell 0 gain the focus anew even when the key was
    // pressed in it.
    FocusInCounter cellOneFocus;
    txtByte(window)[1]->installEventFilter(&cellOneFocus);
    // Has to be waiting before the keys are played, because the box opens and closes while play()
    // is still running.
    BoxAnswerer answerer(&window, answer, cancel);
    QVERIFY(KeyScript().play(QStringLiteral("+Ctrl +G -G -Ctrl")));

    QCOMPARE(answerer.boxesSeen, 1);
    QVERIFY(!answerer.closedByForce);
    QCOMPARE(answerer.title, QStringLiteral("Go To Offset"));
    QCOMPARE(answerer.prompt, QStringLiteral("Enter Hexadecimal Offset"));
    QCOMPARE(answerer.defaultAnswer, QStringLiteral("0000"));
    QCOMPARE(window.pos(), kWindowPlace);
    QCOMPARE(answerer.place, kWindowPlace);

    QCOMPARE(window.page().topOffset(), topAfter);
    // Qualified because the fetched column rowLabels hides the function of that name.
    QCOMPARE(testkit::rowLabels(window), rowLabels);
    QCOMPARE(cellOneFocus.count, 1); // on the way to cell 0
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);
    QCOMPARE(window.page().selectedCell(), std::int16_t(0));
    QCOMPARE(txtByte(window)[0]->text(), firstCell);
    QCOMPARE(txtByte(window)[0]->selectedText(), firstCell);
    QCOMPARE(cellTexts(window).indexOf(kMarker), -1);
    // Also fails on a cell left red by the marking, so the colours must have been set again along
    // with the texts.
    QCOMPARE(cellColours(window), blackThenGrey(blackCells));
    QCOMPARE(lblStatus1(window)->text(), status);
    // Going to an offset writes nothing, and the answer's digits must not reach a cell as input.
    QCOMPARE(bytesOnDisk(path), offsetBytes());
}

void TestFrmMainGoto::withoutFileOnlyTheHintTurnsRed()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showInPlace(window));
    // With no file, a key in a cell would open the scratch file first; the
    // window's keys also reach it from the focus holder.
    const QString scratchFolder = korvan::scratchFolder(QCoreApplication::applicationDirPath());
    cmdFocus(window)->setFocus();
    QCOMPARE(QApplication::focusWidget(), cmdFocus(window));

    FocusInCounter cellOneFocus;
    txtByte(window)[1]->installEventFilter(&cellOneFocus);
    BoxAnswerer answerer(&window, QStringLiteral("30"), false);
    QVERIFY(KeyScript().play(QStringLiteral("+Ctrl +G -G -Ctrl")));

    QCOMPARE(answerer.boxesSeen, 1);
    QCOMPARE(window.page().topOffset(), 48);
    QCOMPARE(textColorOf(lblInfo(window)), kRed);
    QVERIFY(!picInfo(window)->isHidden());
    // No file was opened, not even the scratch file.
    QCOMPARE(heldPathsIn(scratchFolder), QStringList());
    QVERIFY(!timerReReadFile(window)->isActive());
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));
    QCOMPARE(cellTexts(window), QStringList(64, QStringLiteral("00")));
    QCOMPARE(cellColours(window), QList<QColor>(64, kGrey)); // no file: every offset lies past its end
    QCOMPARE(testkit::rowLabels(window), (QStringList{"0000", "0010", "0020", "0030"}));
    QCOMPARE(cellOneFocus.count, 1);
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);
    QCOMPARE(window.page().selectedCell(), std::int16_t(0));
}

void TestFrmMainGoto::oneBoxForCtrlG_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("Ctrl held until G is let go") << "+Ctrl +G -G -Ctrl";
    // As xdotool key ctrl+g sends it, and as fingers may.
    QTest::newRow("Ctrl let go before G") << "+Ctrl +G -Ctrl -G";
    // The repeats come after the box has closed, with Ctrl still held, and must not open a second
    // one.
    QTest::newRow("G held, repeating") << "+Ctrl +G *G *G *G -G -Ctrl";
    QTest::newRow("G held, repeating, Ctrl let go first") << "+Ctrl +G *G *G -Ctrl *G -G";
}

void TestFrmMainGoto::oneBoxForCtrlG()
{
    QFETCH(QString, keys);
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithFile(window));
    txtByte(window)[37]->setFocus();

    // 10 is offset 16, which is neither the old page start 48 nor the 0 that an empty answer
    // gives, so the page start shows that the answer was used.
    BoxAnswerer answerer(&window, QStringLiteral("10"), false);
    QVERIFY(KeyScript().play(keys));

    QCOMPARE(answerer.boxesSeen, 1);
    QCOMPARE(answerer.title, QStringLiteral("Go To Offset"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(window.page().topOffset(), 0x10);
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);
}

void TestFrmMainGoto::noBoxWithoutCtrlAlone_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("plain G") << "+G -G";
    QTest::newRow("Ctrl+Shift+G") << "+Ctrl +Shift +G -G -Shift -Ctrl";
    QTest::newRow("Ctrl+Alt+G") << "+Ctrl +Alt +G -G -Alt -Ctrl";
    QTest::newRow("Alt+G") << "+Alt +G -G -Alt";
}

void TestFrmMainGoto::noBoxWithoutCtrlAlone()
{
    QFETCH(QString, keys);
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithFile(window));
    txtByte(window)[37]->setFocus();

    // No box is expected. The answerer is there to count one that opens by mistake.
    BoxAnswerer answerer(&window, QStringLiteral("10"), false);
    QVERIFY(KeyScript().play(keys));

    QCOMPARE(answerer.boxesSeen, 0);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(window.page().topOffset(), kStartTop);
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[37]);
}

void TestFrmMainGoto::keyForTheWindowBeforeTheGoToEndsLandsInCellZero()
{
    // On Wayland the compositor may give the main window the keyboard while
    // the box's Enter is still being handled: a key then reaches the cell that
    // has the focus on the old page.
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithFile(window));
    // Cell 5 of the old page stands for offset 48 + 5 = 53. The key sent to it must change offset
    // 0x90 instead, and byte 53 must stay as it was.
    CellBox *oldCell = txtByte(window)[5];
    oldCell->setFocus();
    bool keySent = false;
    QTimer poll;
    // play() does not return while the box is open, so this runs from the box's own event loop.
    // The captured locals outlive the timer's use of them, as both belong to this function.
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        // Stopped before the box is answered, so that events handled below cannot start this a
        // second time.
        poll.stop();
        box->setTextValue(QStringLiteral("90"));
        QTest::keyClick(box, Qt::Key_Return);
        // A failed check leaves only this lambda, not the test. keySent then stays false, and the
        // check after play() reports it.
        QVERIFY(!box->isVisible());
        QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QSpontaneKeyEvent::setSpontaneous(&seven);
        // Sent straight to the old cell, whichever widget has the focus. The box is hidden by now,
        // but the go-to that opened it cannot go on until this lambda returns.
        QApplication::sendEvent(oldCell, &seven);
        keySent = true;
        window.activateWindow();
    });
    poll.start(10);
    QVERIFY(KeyScript().play(QStringLiteral("+Ctrl +G -G -Ctrl")));

    QVERIFY(keySent);
    QCOMPARE(window.page().topOffset(), 0x90);
    QByteArray expected = offsetBytes();
    // The single digit 7 is stored as the value 7 in place of 0x90. Comparing the whole file shows
    // that no other byte changed.
    expected[0x90] = '\x07';
    QCOMPARE(bytesOnDisk(path), expected);
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);
    // The cell shows the one digit as typed, not padded to 07.
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("7"));
}

void TestFrmMainGoto::answerPastLargestOffsetKeepsTheBox_data()
{
    QTest::addColumn<QString>("answer");

    QTest::newRow("80000000") << "80000000";
    QTest::newRow("FFFF0000") << "FFFF0000";
    QTest::newRow("FFFFFFFF") << "FFFFFFFF";
    QTest::newRow("nine digits") << "123456789";
}

// Enter on an answer past 7FFFFFFF leaves the box up, the answer selected and
// the reason under the prompt; the page keeps its start and its red. The next
// answer replaces the refused one.
void TestFrmMainGoto::answerPastLargestOffsetKeepsTheBox()
{
    QFETCH(QString, answer);
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithFile(window));
    txtByte(window)[5]->setFocus();
    struct Seen {
        bool stayed = false;
        QString prompt;
        QString selected;
        std::int64_t pageStart = -1;
        QList<QColor> colours;
    } seen;
    bool answered = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll.stop();
        auto *field = box->findChild<QLineEdit *>();
        QTest::keyClicks(field, answer);
        QTest::keyClick(field, Qt::Key_Return);
        seen = {box->isVisible(), box->labelText(), field->selectedText(), window.page().topOffset(),
                cellColours(window)};
        QTest::keyClicks(field, QStringLiteral("40"));
        QTest::keyClick(field, Qt::Key_Return);
        answered = !box->isVisible();
        window.activateWindow();
    });
    poll.start(10);
    QVERIFY(KeyScript().play(QStringLiteral("+Ctrl +G -G -Ctrl")));

    QVERIFY(seen.stayed);
    QCOMPARE(seen.prompt, QStringLiteral("Enter Hexadecimal Offset\n%1 is refused: an offset is from 0 to 7FFFFFFF "
                                         "(hexadecimal).").arg(answer));
    QCOMPARE(seen.selected, answer);
    QCOMPARE(seen.pageStart, kStartTop);
    QCOMPARE(seen.colours, QList<QColor>(kPageSize, kRed));
    QVERIFY(answered);
    QCOMPARE(window.page().topOffset(), 0x40);
    QCOMPARE(bytesOnDisk(path), offsetBytes());
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFrmMainGoto)
#include "tst_frmmain_goto.moc"
