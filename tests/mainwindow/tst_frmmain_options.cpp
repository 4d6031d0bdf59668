// The command line's choices in the main window: where the page of the named
// file starts, the re-read interval and the file held read-only.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/scratchfile.h"
#include "support/testkit.h"

using korvan::StartOptions;
using korvan::textColorOf;
using namespace testkit;

namespace {

// Sends the keys to the native window, and Qt passes each one to the control with the focus at
// that moment. When a byte is complete and the focus moves on, the next character lands in the
// next cell, so the window must be shown and active first.
void type(frmMain &window, const QString &characters)
{
    for (QChar c : characters)
        QTest::keyClick(window.windowHandle(), c.toLatin1());
}

// Sets only the read-only choice; the start offset and the interval keep their defaults.
StartOptions readOnly()
{
    StartOptions options;
    options.bReadOnly = true;
    return options;
}

}

// Each test puts its choices into StartOptions, hands them to the window's constructor together
// with a path, and checks the effect after showActive(), since the named file is opened at the
// first activation. The files live in a folder made and removed around every row.
class TestFrmMainOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startOffsetPlacesPageOfNamedFile_data();
    void startOffsetPlacesPageOfNamedFile();
    void startOffsetLeavesLaterFilesAtZero();
    void intervalTimesReReadOnly_data();
    void intervalTimesReReadOnly();
    void readOnlyTypedDigitsShowAsNotWritten();
    void readOnlyMakesNoScratchFile();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void TestFrmMainOptions::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestFrmMainOptions::cleanup()
{
    dir.reset();
}

void TestFrmMainOptions::startOffsetPlacesPageOfNamedFile_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("status");

    QTest::newRow("row start") << 0x120 << QStringList{"0120", "0130", "0140", "0150"}
                               << "selected: 0120    file size: 4096 bytes";
    // The offset is not rounded down to a row of 16: the page begins at 237 hex itself and each
    // label adds 10 to that.
    QTest::newRow("inside a row") << 0x237 << QStringList{"0237", "0247", "0257", "0267"}
                                  << "selected: 0237    file size: 4096 bytes";
    // The highest offset at which a whole page fits a signed 32-bit number: 7FFFFFC0 plus 63 is
    // 7FFFFFFF. The labels and the status line widen to eight digits.
    QTest::newRow("last page start") << 0x7FFFFFC0
                                     << QStringList{"7FFFFFC0", "7FFFFFD0", "7FFFFFE0", "7FFFFFF0"}
                                     << "selected: 7FFFFFC0    file size: 4096 bytes";
}

void TestFrmMainOptions::startOffsetPlacesPageOfNamedFile()
{
    QFETCH(int, offset);
    QFETCH(QStringList, rows);
    QFETCH(QString, status);
    const QByteArray bytes = countingBytes(4096, 0);
    const QString path = writeFixture(*dir, QStringLiteral("page.bin"), bytes);
    StartOptions options;
    options.lStartOffset = offset;
    frmMain window(path, options);

    QVERIFY(showActive(window));

    QCOMPARE(window.page().topOffset(), offset);
    QCOMPARE(rowLabels(window), rows);
    // Past the end of the 4096 bytes mid() returns nothing, so the last row expects 64 cells of
    // grey 00. The other two rows lie inside the file and expect 64 black ones.
    QCOMPARE(cellTexts(window), pageTexts(bytes.mid(offset, 64)));
    QCOMPARE(cellColours(window), blackThenGrey(static_cast<int>(bytes.mid(offset, 64).size())));
    QVERIFY(txtByte(window)[0]->hasFocus());
    QCOMPARE(lblStatus1(window)->text(), status);
    // Showing a page far past the end must not make the file longer.
    QCOMPARE(bytesOnDisk(path), bytes);
}

void TestFrmMainOptions::startOffsetLeavesLaterFilesAtZero()
{
    const QString first = writeFixture(*dir, QStringLiteral("first.bin"), countingBytes(256, 0));
    const QString second = writeFixture(*dir, QStringLiteral("second.bin"), countingBytes(256, 0x40));
    StartOptions options;
    // In the second file this offset would show C0 (40 plus 80 hex). Seeing 40 after the drop
    // proves that the offset was used for the first file only.
    options.lStartOffset = 0x80;
    frmMain window(first, options);
    QVERIFY(showActive(window));
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("80"));

    dropFile(window, second);

    QCOMPARE(window.page().topOffset(), 0);
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("40"));
}

void TestFrmMainOptions::intervalTimesReReadOnly_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("default") << 1000;
    QTest::newRow("shortest") << 20;
    QTest::newRow("50") << 50;
    QTest::newRow("longest") << 60000;
}

void TestFrmMainOptions::intervalTimesReReadOnly()
{
    QFETCH(int, interval);
    const QString path = writeFixture(*dir, QStringLiteral("live.bin"), countingBytes(64, 0x10));
    StartOptions options;
    // Only the re-read timer takes this value. The pause after typing is expected to be 2000 in
    // every row, shorter than the longest interval and far longer than the shortest.
    options.reReadIntervalMs = interval;
    frmMain window(path, options);
    QVERIFY(showActive(window));
    const QTimer *reRead = timerReReadFile(window);
    const QTimer *pause = timerEnableReReadTimer(window);
    QVERIFY(reRead->isActive());
    QCOMPARE(reRead->interval(), interval);

    // A half-typed byte still holds the re-read off for the designed pause.
    type(window, QStringLiteral("5"));
    // The two timers take turns: a digit stops the re-read and starts the pause, and the end of
    // the pause starts the re-read again with its old interval.
    QVERIFY(!reRead->isActive());
    QVERIFY(pause->isActive());
    QCOMPARE(pause->interval(), 2000);
    // Only an end that never comes fails; a loaded machine may be slow to it.
    QTRY_VERIFY_WITH_TIMEOUT(reRead->isActive(), 60000);
    QVERIFY(!pause->isActive());
    QCOMPARE(reRead->interval(), interval);
}

// As root too: the file and its folder could be written.
void TestFrmMainOptions::readOnlyTypedDigitsShowAsNotWritten()
{
    const QByteArray bytes = countingBytes(64, 0x10);
    const QString path = writeFixture(*dir, QStringLiteral("watched.bin"), bytes);
    frmMain window(path, readOnly());
    QVERIFY(showActive(window));
    QVERIFY2(window.windowTitle().endsWith(QStringLiteral("/watched.bin [read-only]")), qPrintable(window.windowTitle()));

    // Two digits complete cell 0. Nothing is written and the old 10 comes back in black, yet the
    // focus moves on to cell 1 as after a real write.
    type(window, QStringLiteral("ab"));
    QCOMPARE(bytesOnDisk(path), bytes);
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("10"));
    QCOMPARE(textColorOf(txtByte(window)[0]), kBlack);
    QVERIFY(txtByte(window)[1]->hasFocus());

    // A half-typed digit is put back too.
    type(window, QStringLiteral("c"));
    QCOMPARE(bytesOnDisk(path), bytes);
    QCOMPARE(txtByte(window)[1]->text(), QStringLiteral("11"));
    QCOMPARE(textColorOf(txtByte(window)[1]), kBlack);
}

void TestFrmMainOptions::readOnlyMakesNoScratchFile()
{
    const QString folder = korvan::scratchFolder(QCoreApplication::applicationDirPath());
    frmMain window(QString{}, readOnly());
    QVERIFY(showActive(window));
    txtByte(window)[3]->setFocus();

    type(window, QStringLiteral("9"));

    QCOMPARE(heldPathsIn(folder), QStringList());
    // No file at all was opened: the hint stays and nothing is read again.
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));
    QVERIFY(!picInfo(window)->isHidden());
    QVERIFY(!timerReReadFile(window)->isActive());
    QCOMPARE(txtByte(window)[3]->text(), QStringLiteral("00"));
    QVERIFY(textColorOf(txtByte(window)[3]) != kBlue);
}

QTEST_MAIN(TestFrmMainOptions)
#include "tst_frmmain_options.moc"
