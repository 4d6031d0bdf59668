// The page read again from the file while another program writes it: cells
// whose text changes turn red until the page's colours are reset, or with
// --fade until the time after their last change has passed.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>
#include <cstdio>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/controls.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

// A second process writes into the held file, as the emulator does.
bool otherProgramWrites(const QString &path, int offset, const QByteArray &bytes)
{
    QProcess dd;
    dd.start(QStringLiteral("dd"), {QStringLiteral("of=") + path, QStringLiteral("bs=1"),
                                    QStringLiteral("seek=") + QString::number(offset),
                                    QStringLiteral("conv=notrunc"), QStringLiteral("status=none")});
    if (!dd.waitForStarted())
        return false;
    dd.write(bytes);
    dd.closeWriteChannel();
    return dd.waitForFinished(30000) && dd.exitStatus() == QProcess::NormalExit && dd.exitCode() == 0;
}

struct CellLook {
    QString text;
    QColor colour;
    bool operator==(const CellLook &other) const { return text == other.text && colour == other.colour; }
};

QList<CellLook> looks(const frmMain &window)
{
    QList<CellLook> all;
    for (const CellBox *cell : txtByte(window))
        all.append({cell->text(), textColorOf(cell)});
    return all;
}

// Only ends a wait that would hang; nothing depends on how soon a re-read comes.
constexpr int kHangGuardMs = 60000;
// Ends a wait for the file watch: shorter than the re-read timer's longest
// interval, so that only the watch can end it in time.
constexpr int kWatchGuardMs = 20000;

// The page read again as often as the window allows.
korvan::StartOptions withQuickReRead()
{
    korvan::StartOptions options;
    options.reReadIntervalMs = korvan::kShortestReReadIntervalMs;
    return options;
}

// What the window is doing when a control's colours change.
class PaletteWatch : public QObject
{
public:
    PaletteWatch(QWidget *watched, std::function<void()> seen) : seen(std::move(seen)) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            seen();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> seen;
};

void clickCell(const frmMain &window, int index)
{
    QTest::mouseClick(txtByte(window)[static_cast<std::size_t>(index)], Qt::LeftButton);
}

// A re-read tick queued now, as the timer queues it, that comes in at the
// next pump.
void postReReadTick(const frmMain &window)
{
    auto *timer = const_cast<QTimer *>(timerReReadFile(window));
    QCoreApplication::postEvent(timer, new QTimerEvent(timer->timerId()));
}

}

class TestFrmMainReRead : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void reReadTimerOffBeforeAnyFile();
    void otherProgramsWrite_data();
    void otherProgramsWrite();
    void byteChangedBackStaysRed();
    void pageMoveClearsMarks();
    void growthOnThePageShowsRed();
    void userWrittenCellsKeepBlueUnlessTheirTextChanges();
    void undoneTypingIsReadAgain();
    void tickWhileAKeyIsHandledRendersNothing();
    void keyPressPausesReRead_data();
    void keyPressPausesReRead();
    void reReadResumesWithTheEnablingTick();
    void fileSavedByRenameIsFollowed();
    void reReadKeepsTheFocusedCellReadyForTyping_data();
    void reReadKeepsTheFocusedCellReadyForTyping();
    void fadeChangesTheColourAlone();
    // The file watch: what it shows, with a re-read timer that never ticks
    // during the test.
    void watchShowsWhatItIsTold_data();
    void watchShowsWhatItIsTold();
    void watchWaitsOutThePauseAfterAKey();
    void ownWritesTurnNothingRed();
    void watchFollowsAFileSavedByRename();

private:
    // Shown, active, holding a 20-byte copy at `path` opened as a drop does,
    // the page read again every 20 ms.
    bool showWithCopy(frmMain &window);
    // Another program makes the file longer past the page, where only the
    // status line shows it; true once it does, so that a whole re-read has
    // run since everything written before.
    bool reReadAfterWhatWasWritten(const frmMain &window);

    QTemporaryDir folder;
    QString path;
    int grownTo = 0;
};

void TestFrmMainReRead::initTestCase()
{
    QVERIFY(folder.isValid());
}

bool TestFrmMainReRead::showWithCopy(frmMain &window)
{
    if (!showActive(window))
        return false;
    path = openFixture(window, folder, QStringLiteral("shared.bin"), fixtureBytes(20));
    grownTo = 100;
    return timerReReadFile(window)->isActive();
}

bool TestFrmMainReRead::reReadAfterWhatWasWritten(const frmMain &window)
{
    ++grownTo;
    if (!otherProgramWrites(path, grownTo - 1, QByteArray(1, '\0')))
        return false;
    const QString size = QStringLiteral("file size: %1 bytes").arg(grownTo);
    return QTest::qWaitFor([&] { return lblStatus1(window)->text().endsWith(size); }, kHangGuardMs);
}

void TestFrmMainReRead::reReadTimerOffBeforeAnyFile()
{
    frmMain window(QString{});
    QVERIFY(showActive(window));
    QVERIFY(!timerReReadFile(window)->isActive());
    QVERIFY(!timerEnableReReadTimer(window)->isActive());
    dropFile(window, folder.filePath(QStringLiteral("opened.bin")));
    QVERIFY(window.windowTitle().contains(QStringLiteral("opened.bin")));
    QVERIFY(timerReReadFile(window)->isActive());
    QVERIFY(!timerEnableReReadTimer(window)->isActive());
}

void TestFrmMainReRead::otherProgramsWrite_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("a new value") << QByteArray("\x55") << "55" << kRed;
    QTest::newRow("the value it has") << QByteArray("\x3A") << "3A" << kBlack;
}

void TestFrmMainReRead::otherProgramsWrite()
{
    QFETCH(QByteArray, written);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    const QList<CellLook> before = looks(window);
    QCOMPARE(before[3], (CellLook{QStringLiteral("3A"), kBlack}));

    QVERIFY(otherProgramWrites(path, 3, written));
    QVERIFY(reReadAfterWhatWasWritten(window));

    QCOMPARE(txtByte(window)[3]->text(), text);
    QCOMPARE(textColorOf(txtByte(window)[3]), colour);
    QList<CellLook> after = looks(window);
    after[3] = before[3];
    QCOMPARE(after, before);
}

void TestFrmMainReRead::byteChangedBackStaysRed()
{
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    QVERIFY(otherProgramWrites(path, 3, "\x55"));
    QTRY_COMPARE_WITH_TIMEOUT(txtByte(window)[3]->text(), QStringLiteral("55"), kHangGuardMs);
    QVERIFY(otherProgramWrites(path, 3, "\x3A"));
    QTRY_COMPARE_WITH_TIMEOUT(txtByte(window)[3]->text(), QStringLiteral("3A"), kHangGuardMs);

    QCOMPARE(textColorOf(txtByte(window)[3]), kRed);
}

void TestFrmMainReRead::pageMoveClearsMarks()
{
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    QVERIFY(otherProgramWrites(path, 3, "\x55"));
    QTRY_COMPARE_WITH_TIMEOUT(textColorOf(txtByte(window)[3]), kRed, kHangGuardMs);

    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    VScroll1(window)->triggerAction(QAbstractSlider::SliderSingleStepSub);

    QCOMPARE(window.page().topOffset(), 0);
    QCOMPARE(txtByte(window)[3]->text(), QStringLiteral("55"));
    QCOMPARE(cellColours(window), blackThenGrey(20));
}

void TestFrmMainReRead::growthOnThePageShowsRed()
{
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));

    QVERIFY(otherProgramWrites(path, 20, QByteArray("\x11\x00\x22", 3)));
    QTRY_COMPARE_WITH_TIMEOUT(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 23 bytes"),
                              kHangGuardMs);

    QCOMPARE(txtByte(window)[20]->text(), QStringLiteral("11"));
    QCOMPARE(textColorOf(txtByte(window)[20]), kRed);
    QCOMPARE(txtByte(window)[21]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(txtByte(window)[21]), kGrey);
    QCOMPARE(txtByte(window)[22]->text(), QStringLiteral("22"));
    QCOMPARE(textColorOf(txtByte(window)[22]), kRed);
    QCOMPARE(txtByte(window)[23]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(txtByte(window)[23]), kGrey);
    QCOMPARE(textColorOf(txtByte(window)[19]), kBlack);
}

void TestFrmMainReRead::userWrittenCellsKeepBlueUnlessTheirTextChanges()
{
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    clickCell(window, 5);
    QTest::keyClick(window.windowHandle(), '4');
    QTest::keyClick(window.windowHandle(), '2');
    clickCell(window, 7);
    QTest::keyClick(window.windowHandle(), '4'); // one digit: the cell shows 4, the file 04
    QCOMPARE(textColorOf(txtByte(window)[5]), kBlue);
    QCOMPARE(txtByte(window)[7]->text(), QStringLiteral("4"));

    QVERIFY(otherProgramWrites(path, 5, "\x42"));
    QVERIFY(reReadAfterWhatWasWritten(window));

    QCOMPARE(txtByte(window)[5]->text(), QStringLiteral("42"));
    QCOMPARE(textColorOf(txtByte(window)[5]), kBlue);
    // The file holds what the half-typed 4 stands for: it waits for its second digit.
    QCOMPARE(txtByte(window)[7]->text(), QStringLiteral("4"));
    QCOMPARE(textColorOf(txtByte(window)[7]), kBlue);
    QCOMPARE(textColorOf(txtByte(window)[6]), kBlack);
}

void TestFrmMainReRead::undoneTypingIsReadAgain()
{
    // An undo from the cell's menu brings back text that the file no longer
    // holds: the next reading shows the file's byte again, in red.
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    clickCell(window, 5);
    QTest::keyClick(window.windowHandle(), '4');
    QTest::keyClick(window.windowHandle(), '2');
    CellBox *cell = txtByte(window)[5];
    QCOMPARE(byteOnDisk(path, 5), '\x42');
    QCOMPARE(cell->text(), QStringLiteral("42"));
    QVERIFY(cell->isUndoAvailable());

    cell->undo();
    QVERIFY2(cell->text() != QStringLiteral("42"), qPrintable(cell->text()));
    QVERIFY(reReadAfterWhatWasWritten(window));

    QCOMPARE(cell->text(), QStringLiteral("42"));
    QCOMPARE(textColorOf(cell), kRed);
    QCOMPARE(byteOnDisk(path, 5), '\x42');
}

void TestFrmMainReRead::tickWhileAKeyIsHandledRendersNothing()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithCopy(window));
    QVERIFY(otherProgramWrites(path, 3, "\x55"));
    QVERIFY(otherProgramWrites(path, 20, "\x66"));

    // The tick and the file watch's report come in at the pump inside the
    // key's handling.
    postReReadTick(window);
    QTest::keyClick(txtByte(window)[0], Qt::Key_Right);
    QCOMPARE(txtByte(window)[3]->text(), QStringLiteral("3A"));
    QCOMPARE(textColorOf(txtByte(window)[3]), kBlack);
    QCOMPARE(txtByte(window)[20]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(txtByte(window)[20]), kGrey);
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[1]);

    // With no key under way, the watch's re-read or the next tick renders.
    tickReRead(window);
    QCOMPARE(txtByte(window)[3]->text(), QStringLiteral("55"));
    QCOMPARE(textColorOf(txtByte(window)[3]), kRed);
    QCOMPARE(txtByte(window)[20]->text(), QStringLiteral("66"));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0001    file size: 21 bytes"));
}

void TestFrmMainReRead::keyPressPausesReRead_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pauses");
    // Only a half-typed byte holds the re-read back; moving about does not.
    QTest::newRow("a digit") << int(Qt::Key_1) << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << true;
    QTest::newRow("an arrow") << int(Qt::Key_Right) << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << false;
}

void TestFrmMainReRead::keyPressPausesReRead()
{
    QFETCH(int, key);
    QFETCH(bool, pauses);
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    QVERIFY(!timerEnableReReadTimer(window)->isActive());

    QTest::keyPress(window.windowHandle(), static_cast<Qt::Key>(key));
    QVERIFY(!window.page().isKeyBusy());
    QCOMPARE(timerReReadFile(window)->isActive(), !pauses);
    QCOMPARE(timerEnableReReadTimer(window)->isActive(), pauses);
    if (!pauses)
        return;

    // The enabling timer's own tick ends the pause, and only its.
    QTRY_VERIFY_WITH_TIMEOUT(timerReReadFile(window)->isActive(), kHangGuardMs);
    QVERIFY(!timerEnableReReadTimer(window)->isActive());
}

void TestFrmMainReRead::reReadResumesWithTheEnablingTick()
{
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    QTest::keyClick(window.windowHandle(), Qt::Key_1);
    QVERIFY(!timerReReadFile(window)->isActive());
    QVERIFY(otherProgramWrites(path, 3, "\x55"));

    // The real timers: the enabling tick switches the re-read on, whose tick renders.
    QTRY_COMPARE_WITH_TIMEOUT(txtByte(window)[3]->text(), QStringLiteral("55"), kHangGuardMs);
    QCOMPARE(textColorOf(txtByte(window)[3]), kRed);
    QVERIFY(timerReReadFile(window)->isActive());
    QVERIFY(!timerEnableReReadTimer(window)->isActive());
}

void TestFrmMainReRead::fileSavedByRenameIsFollowed()
{
    path = writeFixture(folder, QStringLiteral("saved.bin"), fixtureBytes(20));
    korvan::StartOptions options = withQuickReRead();
    options.lStartOffset = 1;
    frmMain window(path, options);
    QVERIFY(showActive(window));
    clickCell(window, 2);
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("38"));

    // Another program saves a new file under the name: bytes 1 and 2 differ.
    QByteArray saved = fixtureBytes(20);
    saved[1] = '\x11';
    saved[2] = '\x22';
    const QString fresh = folder.filePath(QStringLiteral("fresh.bin"));
    QVERIFY(writeBytes(fresh, saved));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(fresh, path));

    QTRY_COMPARE_WITH_TIMEOUT(txtByte(window)[0]->text(), QStringLiteral("11"), kHangGuardMs);
    QCOMPARE(window.page().topOffset(), 1);
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[2]);
    QCOMPARE(looks(window)[0], (CellLook{QStringLiteral("11"), kRed}));
    QCOMPARE(looks(window)[1], (CellLook{QStringLiteral("22"), kRed}));
    QCOMPARE(looks(window)[2], (CellLook{QStringLiteral("3A"), kBlack}));

    // What is typed now lands in the file that the name holds.
    QTest::keyClick(window.windowHandle(), Qt::Key_9);
    QTest::keyClick(window.windowHandle(), Qt::Key_9);
    QCOMPARE(byteOnDisk(path, 3), '\x99');
}

void TestFrmMainReRead::reReadKeepsTheFocusedCellReadyForTyping_data()
{
    QTest::addColumn<bool>("halfTyped"); // 4 typed into the cell first
    QTest::addColumn<bool>("changedMeanwhile");
    QTest::addColumn<QString>("textAfter"); // the cell's, once 7 is typed after the re-read
    QTest::addColumn<char>("byteAfter");
    QTest::addColumn<int>("focusAfter");

    QTest::newRow("byte unchanged") << false << false << "7" << '\x07' << 5;
    QTest::newRow("byte changed by another program") << false << true << "7" << '\x07' << 5;
    QTest::newRow("half-typed, unchanged: 7 completes it") << true << false << "47" << '\x47' << 6;
    QTest::newRow("half-typed, changed by another program: 7 starts a new byte") << true << true << "7" << '\x07' << 5;
}

void TestFrmMainReRead::reReadKeepsTheFocusedCellReadyForTyping()
{
    QFETCH(bool, halfTyped);
    QFETCH(bool, changedMeanwhile);
    QFETCH(QString, textAfter);
    QFETCH(char, byteAfter);
    QFETCH(int, focusAfter);
    frmMain window(QString{}, withQuickReRead());
    QVERIFY(showWithCopy(window));
    clickCell(window, 5);
    QCOMPARE(txtByte(window)[5]->selectedText(), QStringLiteral("3C"));
    if (halfTyped)
        QTest::keyClick(window.windowHandle(), Qt::Key_4);
    if (changedMeanwhile)
        QVERIFY(otherProgramWrites(path, 5, QByteArray("\x66")));

    QVERIFY(reReadAfterWhatWasWritten(window));
    if (changedMeanwhile) {
        QCOMPARE(txtByte(window)[5]->selectedText(), QStringLiteral("66"));
        QCOMPARE(textColorOf(txtByte(window)[5]), kRed);
    }
    QTest::keyClick(window.windowHandle(), Qt::Key_7);

    QCOMPARE(byteOnDisk(path, 5), byteAfter);
    QCOMPARE(txtByte(window)[5]->text(), textAfter.toUpper());
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[static_cast<std::size_t>(focusAfter)]);
}

// The fade comes by its own timer while a half-typed byte holds the re-read
// back: it runs no re-read, keeps the pause, the focus, the caret and every
// text, and writes nothing.
void TestFrmMainReRead::fadeChangesTheColourAlone()
{
    korvan::StartOptions options = withoutReRead();
    options.fadeSeconds = 1;
    frmMain window(QString{}, options);
    QVERIFY(showWithCopy(window));
    QVERIFY(otherProgramWrites(path, 3, "\x55"));
    tickReRead(window);
    QCOMPARE(looks(window)[3], (CellLook{QStringLiteral("55"), kRed}));
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);
    QTest::keyClick(window.windowHandle(), Qt::Key_4);
    QVERIFY(timerEnableReReadTimer(window)->isActive());
    const QList<CellLook> typed = looks(window);
    const QByteArray onDisk = bytesOnDisk(path);

    bool pausedAtFade = false;
    bool reReadAtFade = true;
    PaletteWatch watch(txtByte(window)[3], [&] {
        pausedAtFade = timerEnableReReadTimer(window)->isActive();
        reReadAtFade = timerReReadFile(window)->isActive();
    });
    QTRY_COMPARE_WITH_TIMEOUT(textColorOf(txtByte(window)[3]), kBlack, kHangGuardMs);
    QVERIFY(pausedAtFade);
    QVERIFY(!reReadAtFade);
    QList<CellLook> faded = typed;
    faded[3].colour = kBlack;
    QCOMPARE(looks(window), faded);
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);
    QCOMPARE(txtByte(window)[0]->cursorPosition(), 1);
    QCOMPARE(bytesOnDisk(path), onDisk);

    // The next digit completes the byte as if nothing had happened.
    QTest::keyClick(window.windowHandle(), Qt::Key_2);
    QCOMPARE(byteOnDisk(path, 0), '\x42');
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[1]);
}

void TestFrmMainReRead::watchShowsWhatItIsTold_data()
{
    QTest::addColumn<QString>("writer");
    QTest::newRow("another program writes") << "write";
    QTest::newRow("another program stores through a map and touches the times") << "map and times";
}

void TestFrmMainReRead::watchShowsWhatItIsTold()
{
    QFETCH(QString, writer);
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithCopy(window));
    if (writer == QLatin1String("write")) {
        QVERIFY(otherProgramWrites(path, 3, "\x55"));
    } else {
        QVERIFY(storeThroughSharedMap(path, 3, "\x55"));
        QFile touched(path);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
    }

    QTRY_COMPARE_WITH_TIMEOUT(txtByte(window)[3]->text(), QStringLiteral("55"), kWatchGuardMs);
    QCOMPARE(textColorOf(txtByte(window)[3]), kRed);
}

void TestFrmMainReRead::watchWaitsOutThePauseAfterAKey()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithCopy(window));
    clickCell(window, 5);
    QTest::keyClick(window.windowHandle(), Qt::Key_1);
    QVERIFY(timerEnableReReadTimer(window)->isActive());
    QVERIFY(otherProgramWrites(path, 3, "\x55"));

    // Shown once the pause is over, and not before: the half-typed cell kept
    // its text until then.
    QTRY_COMPARE_WITH_TIMEOUT(txtByte(window)[3]->text(), QStringLiteral("55"), kWatchGuardMs);
    QVERIFY(!timerEnableReReadTimer(window)->isActive());
    QCOMPARE(textColorOf(txtByte(window)[3]), kRed);
    QCOMPARE(byteOnDisk(path, 5), '\x01');
}

void TestFrmMainReRead::ownWritesTurnNothingRed()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithCopy(window));
    const QList<CellLook> before = looks(window);
    clickCell(window, 5);
    QTest::keyClick(window.windowHandle(), Qt::Key_4);
    QTest::keyClick(window.windowHandle(), Qt::Key_2);
    QCOMPARE(byteOnDisk(path, 5), '\x42');

    // The watch reports the write too; a re-read after it finds what the page shows.
    QVERIFY(reReadAfterWhatWasWritten(window));
    QList<CellLook> after = looks(window);
    QCOMPARE(after[5], (CellLook{QStringLiteral("42"), kBlue}));
    after[5] = before[5];
    QCOMPARE(after, before);
}

void TestFrmMainReRead::watchFollowsAFileSavedByRename()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showWithCopy(window));
    QByteArray saved = fixtureBytes(20);
    saved[1] = '\x11';
    const QString fresh = folder.filePath(QStringLiteral("fresh.bin"));
    QVERIFY(writeBytes(fresh, saved));
    // One rename over the name, as an editor saves.
    QCOMPARE(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(txtByte(window)[1]->text(), QStringLiteral("11"), kWatchGuardMs);

    // The watch is on the new file now.
    QVERIFY(otherProgramWrites(path, 2, "\x22"));
    QTRY_COMPARE_WITH_TIMEOUT(txtByte(window)[2]->text(), QStringLiteral("22"), kWatchGuardMs);
    QCOMPARE(textColorOf(txtByte(window)[2]), kRed);
}

QTEST_MAIN(TestFrmMainReRead)
#include "tst_frmmain_reread.moc"
