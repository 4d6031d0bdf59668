// The page read again from the file while another program writes it: cells
// whose text changes turn red until the page's colours are reset.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"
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
    for (const CellBox *cell : window.txtByte)
        all.append({cell->text(), textColorOf(cell)});
    return all;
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
    void noReReadWhileKeyBusy();
    void keyPressPausesReRead_data();
    void keyPressPausesReRead();
    void reReadResumesWithTheEnablingTick();
    void fileSavedByRenameIsFollowed();
    void reReadKeepsTheFocusedCellReadyForTyping_data();
    void reReadKeepsTheFocusedCellReadyForTyping();

private:
    // Shown, active, holding a 20-byte copy at `path` opened as a drop does,
    // the re-read ticked by hand only.
    bool showWithCopy(frmMain &window);

    QTemporaryDir folder;
    QString path;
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
    window.timerReReadFile.stop();
    return true;
}

void TestFrmMainReRead::reReadTimerOffBeforeAnyFile()
{
    frmMain window(QString{});
    QVERIFY(showActive(window));
    QVERIFY(!window.timerReReadFile.isActive());
    QVERIFY(!window.timerEnableReReadTimer.isActive());
    window.openFile(folder.filePath(QStringLiteral("opened.bin")), true);
    QVERIFY(window.timerReReadFile.isActive());
    QVERIFY(!window.timerEnableReReadTimer.isActive());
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
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    const QList<CellLook> before = looks(window);
    QCOMPARE(before[3], (CellLook{QStringLiteral("3A"), kBlack}));

    QVERIFY(otherProgramWrites(path, 3, written));
    window.timerReReadFile_Timer();

    QCOMPARE(window.txtByte[3]->text(), text);
    QCOMPARE(textColorOf(window.txtByte[3]), colour);
    QList<CellLook> after = looks(window);
    after[3] = before[3];
    QCOMPARE(after, before);
    QVERIFY(!window.bReReading);
}

void TestFrmMainReRead::byteChangedBackStaysRed()
{
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    QVERIFY(otherProgramWrites(path, 3, "\x55"));
    window.timerReReadFile_Timer();
    QVERIFY(otherProgramWrites(path, 3, "\x3A"));
    window.timerReReadFile_Timer();

    QCOMPARE(window.txtByte[3]->text(), QStringLiteral("3A"));
    QCOMPARE(textColorOf(window.txtByte[3]), kRed);
}

void TestFrmMainReRead::pageMoveClearsMarks()
{
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    QVERIFY(otherProgramWrites(path, 3, "\x55"));
    window.timerReReadFile_Timer();
    QCOMPARE(textColorOf(window.txtByte[3]), kRed);

    window.cmdNext_Click();
    window.cmdPrev_Click();

    QCOMPARE(window.lTopOffset, 0);
    QCOMPARE(window.txtByte[3]->text(), QStringLiteral("55"));
    QCOMPARE(cellColours(window), blackThenGrey(20));
}

void TestFrmMainReRead::growthOnThePageShowsRed()
{
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));

    QVERIFY(otherProgramWrites(path, 20, QByteArray("\x11\x00\x22", 3)));
    window.timerReReadFile_Timer();

    QCOMPARE(window.txtByte[20]->text(), QStringLiteral("11"));
    QCOMPARE(textColorOf(window.txtByte[20]), kRed);
    QCOMPARE(window.txtByte[21]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(window.txtByte[21]), kGrey);
    QCOMPARE(window.txtByte[22]->text(), QStringLiteral("22"));
    QCOMPARE(textColorOf(window.txtByte[22]), kRed);
    QCOMPARE(window.txtByte[23]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(window.txtByte[23]), kGrey);
    QCOMPARE(textColorOf(window.txtByte[19]), kBlack);
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 23 bytes"));
}

void TestFrmMainReRead::userWrittenCellsKeepBlueUnlessTheirTextChanges()
{
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    window.txtByte[5]->setFocus();
    QTest::keyClick(window.windowHandle(), '4');
    QTest::keyClick(window.windowHandle(), '2');
    window.txtByte[7]->setFocus();
    QTest::keyClick(window.windowHandle(), '4'); // one digit: the cell shows 4, the file 04
    QCOMPARE(textColorOf(window.txtByte[5]), kBlue);
    QCOMPARE(window.txtByte[7]->text(), QStringLiteral("4"));

    QVERIFY(otherProgramWrites(path, 5, "\x42"));
    window.timerReReadFile_Timer();

    QCOMPARE(window.txtByte[5]->text(), QStringLiteral("42"));
    QCOMPARE(textColorOf(window.txtByte[5]), kBlue);
    QCOMPARE(window.txtByte[7]->text(), QStringLiteral("04"));
    QCOMPARE(textColorOf(window.txtByte[7]), kRed);
    QCOMPARE(textColorOf(window.txtByte[6]), kBlack);
}

void TestFrmMainReRead::noReReadWhileKeyBusy()
{
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    QVERIFY(otherProgramWrites(path, 3, "\x55"));
    QVERIFY(otherProgramWrites(path, 20, "\x66"));

    window.bKeyBusy = true;
    window.timerReReadFile_Timer();
    QCOMPARE(window.txtByte[3]->text(), QStringLiteral("3A"));
    QCOMPARE(textColorOf(window.txtByte[3]), kBlack);
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
    QVERIFY(!window.bReReading);

    window.bKeyBusy = false;
    window.timerReReadFile_Timer();
    QCOMPARE(window.txtByte[3]->text(), QStringLiteral("55"));
    QCOMPARE(textColorOf(window.txtByte[3]), kRed);
    QCOMPARE(window.lblStatus1->text(), QStringLiteral("selected: 0000    file size: 21 bytes"));
}

void TestFrmMainReRead::keyPressPausesReRead_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("pauses");
    // Only a half-typed byte holds the re-read back; moving about does not.
    QTest::newRow("a digit") << int(Qt::Key_1) << false << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << false << true;
    QTest::newRow("an arrow") << int(Qt::Key_Right) << false << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false << false;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << false << false;
    QTest::newRow("a key ignored while another is handled") << int(Qt::Key_2) << true << false;
}

void TestFrmMainReRead::keyPressPausesReRead()
{
    QFETCH(int, key);
    QFETCH(bool, busy);
    QFETCH(bool, pauses);
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    window.timerReReadFile.start();
    QVERIFY(!window.timerEnableReReadTimer.isActive());

    window.bKeyBusy = busy;
    QTest::keyPress(window.windowHandle(), static_cast<Qt::Key>(key));
    QCOMPARE(window.bKeyBusy, busy);
    window.bKeyBusy = false;
    QCOMPARE(window.timerReReadFile.isActive(), !pauses);
    QCOMPARE(window.timerEnableReReadTimer.isActive(), pauses);
    if (!pauses)
        return;

    window.timerEnableReReadTimer_Timer();
    QVERIFY(window.timerReReadFile.isActive());
    QVERIFY(!window.timerEnableReReadTimer.isActive());
}

void TestFrmMainReRead::reReadResumesWithTheEnablingTick()
{
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    window.timerReReadFile.start();
    QTest::keyClick(window.windowHandle(), Qt::Key_1);
    QVERIFY(!window.timerReReadFile.isActive());
    QVERIFY(otherProgramWrites(path, 3, "\x55"));

    // The real timers: the enabling tick switches the re-read on, whose tick renders.
    QTRY_VERIFY_WITH_TIMEOUT(window.txtByte[3]->text() == QStringLiteral("55"), 10000);
    QCOMPARE(textColorOf(window.txtByte[3]), kRed);
    QVERIFY(window.timerReReadFile.isActive());
    QVERIFY(!window.timerEnableReReadTimer.isActive());
}

void TestFrmMainReRead::fileSavedByRenameIsFollowed()
{
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    window.txtByte[2]->setFocus();
    window.lTopOffset = 1;
    window.showHex();
    window.resetCellColors();
    QCOMPARE(window.txtByte[0]->text(), QStringLiteral("38"));

    // Another program saves a new file under the name: bytes 1 and 2 differ.
    QByteArray saved = fixtureBytes(20);
    saved[1] = '\x11';
    saved[2] = '\x22';
    const QString fresh = folder.filePath(QStringLiteral("fresh.bin"));
    QVERIFY(writeBytes(fresh, saved));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(fresh, path));

    window.timerReReadFile_Timer();
    QCOMPARE(window.lTopOffset, 1);
    QCOMPARE(QApplication::focusWidget(), window.txtByte[2]);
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
    QTest::addColumn<bool>("changedMeanwhile");
    QTest::newRow("byte unchanged") << false;
    QTest::newRow("byte changed by another program") << true;
}

void TestFrmMainReRead::reReadKeepsTheFocusedCellReadyForTyping()
{
    QFETCH(bool, changedMeanwhile);
    frmMain window(QString{});
    QVERIFY(showWithCopy(window));
    window.txtByte[5]->setFocus();
    QCOMPARE(window.txtByte[5]->selectedText(), QStringLiteral("3C"));
    if (changedMeanwhile)
        QVERIFY(otherProgramWrites(path, 5, QByteArray("\x66")));

    window.timerReReadFile_Timer();
    QTest::keyClick(window.windowHandle(), Qt::Key_7);

    QCOMPARE(byteOnDisk(path, 5), '\x07');
    QCOMPARE(window.txtByte[5]->text(), QStringLiteral("7"));
}

QTEST_MAIN(TestFrmMainReRead)
#include "tst_frmmain_reread.moc"
