// Opening a file (command line, drops), bad paths, and closing.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mainwindow/cellbox.h"
#include "support/controls.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/startoptions.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

// Tests how a frmMain window opens a file from its command line or from a drop, what it shows when
// that fails, and when it lets the file go. A test writes fixture files whose bytes count up from
// a known value, so a cell's text tells which offset it shows. It then builds a window, waits
// until it is active, because a command line is opened only at that moment, and opens or drops a
// path. The result is read from the caption, the cells, the status line and the paths the process
// holds open. Folder and base are shared state, made new around each run.
constexpr int kFirstByte = 0xA0; // cell 0 shows A0

// One click on an arrow of the scroll bar.
void stepScrollBar(frmMain &window, QAbstractSlider::SliderAction arrow)
{
    // Runs the slider's own action, as a click does, instead of setting a value: from the rest
    // value 2, one step gives 3 downwards or 1 upwards.
    VScroll1(window)->triggerAction(arrow);
}

// The window's answers to the enter and the move. The answer to the drop is not kept; tests judge
// the drop by what the window shows afterwards.
struct DragResult {
    bool enterAccepted = false;
    bool moveAccepted = false;
};

// Drags `data` over the top-level window at `local` of `target` and drops it.
DragResult dragAndDrop(frmMain &window, QWidget *target, const QPoint &local, QMimeData *data)
{
    // The events go to the native window, so Qt itself picks the control under the point, as in a
    // real drag. windowHandle() is null until the window has been created, so it must have been
    // shown before.
    QWindow *handle = window.windowHandle();
    const QPoint at = target->mapTo(&window, local);
    DragResult result;
    // Enter, move and drop must come in this order, because Qt finds the drop's target during the
    // first two. The drop is sent even after a refusal, so the refusal tests also show that a
    // stray drop opens nothing. The events only borrow `data`, which stays the caller's.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &enter);
    result.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    result.moveAccepted = move.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &drop);
    return result;
}

}

// Qt Test runs the private slots as tests and feeds a test from the slot of the same name ending
// in _data. Windows are locals of the test, so they are gone before cleanup() removes the folder.
class TestFrmMainOpen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caption_data();
    void caption();
    void openShowsTheFileAtCellZero_data();
    void openShowsTheFileAtCellZero();
    void firstArrowAfterOpenMovesOneRow_data();
    void firstArrowAfterOpenMovesOneRow();
    void secondOpenClosesTheFirst();
    void commandLineAtFirstActivation_data();
    void commandLineAtFirstActivation();
    void laterActivationOpensNothing();
    void dropOntoEachControl_data();
    void dropOntoEachControl();
    void dropOfThreeFilesOpensTheFirst();
    void dropOntoInactiveWindowShowsCellZero();
    void dropOfNameThatIsNotUtf8OpensItsFile();
    void digitsBeforeActivationLandInCellZero_data();
    void digitsBeforeActivationLandInCellZero();
    void dropWithoutLocalFileIsRefused_data();
    void dropWithoutLocalFileIsRefused();
    void dropOfAFolderOpensAndFails();
    void dropOntoTheScrollBarIsRefused();
    void badPath_data();
    void badPath();
    void permissionBits_data();
    void permissionBits();
    void closingClosesTheFile();
    void closingWithoutAFile();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    // The text with each "%1" standing for the test's folder.
    QString inFolder(QString text) const { return text.replace(QStringLiteral("%1"), base); }
    // The page of a failed open: every cell a grey 00, size 0.
    void verifyEmptyPage(const frmMain &window);

    // A short base ("/tmp/kv-" and six characters) keeps captions predictable.
    std::unique_ptr<QTemporaryDir> folder;
    QString base;
};

// Runs before each test and each data row, so no row sees files left by another. A check that
// fails here keeps the test itself from running.
void TestFrmMainOpen::init()
{
    folder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/kv-XXXXXX"));
    QVERIFY(folder->isValid());
    base = folder->path();
    // "/tmp/kv-" is 8 characters and the random part 6. The caption rows count on exactly 14 to
    // place names on both sides of the length limit.
    QCOMPARE(base.size(), 14);
}

// Destroying the QTemporaryDir deletes the folder with its contents. Qt Test calls this after a
// failed test too.
void TestFrmMainOpen::cleanup()
{
    folder.reset();
}

QString TestFrmMainOpen::writeFile(const QString &name, const QByteArray &bytes)
{
    return writeFixture(*folder, name, bytes);
}

// Also fits a file that opened but is empty; the caption tells the two apart. A check that fails
// here leaves only this helper: the calling test runs on, already marked as failed.
void TestFrmMainOpen::verifyEmptyPage(const frmMain &window)
{
    QVERIFY(picInfo(window)->isHidden());
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 0 bytes"));
    QCOMPARE(cellTexts(window), QStringList(64, QStringLiteral("00")));
    QCOMPARE(cellColours(window), QList<QColor>(64, kGrey));
}

void TestFrmMainOpen::caption_data()
{
    // Names below the 14-character base folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // 14 for the folder, 1 for the slash and 15 for the name make 30, the longest path shown
    // whole.
    QTest::newRow("30 characters unchanged") << "0123456789abcde" << "%1/0123456789abcde";
    // One character more and the caption becomes the first 27 characters, "... " and the path from
    // its last slash. Here 27 + 4 + 17 gives 48, longer than the 31 it stands for.
    QTest::newRow("31 characters shortened") << "0123456789abcdef" << "%1/0123456789ab... /0123456789abcdef";
    QTest::newRow("long name after an early separator grows")
        << "a-very-long-file-name-for-the-caption.bin"
        << "%1/a-very-long-... /a-very-long-file-name-for-the-caption.bin";
    // The cut after 27 characters falls right behind "/first-folder" (14 + 13), and second-folder
    // drops out altogether.
    QTest::newRow("nested folders keep the last part")
        << "first-folder/second-folder/dump.bin" << "%1/first-folder... /dump.bin";
}

void TestFrmMainOpen::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    const QString path = base + QLatin1Char('/') + name;
    // The nested row needs its folders before the file can be written. For the other rows the
    // folder is there already, and mkpath succeeds on that too.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    writeFile(name, countingBytes(4, kFirstByte));
    frmMain window(path, withoutReRead());
    QVERIFY(showActive(window));
    QCOMPARE(window.windowTitle(), inFolder(caption));
}

void TestFrmMainOpen::openShowsTheFileAtCellZero_data()
{
    QTest::addColumn<int>("focusedBefore");
    // Cell 0 gets a new focus arrival even when it had the focus before.
    QTest::newRow("cell 0 had the focus") << 0;
    QTest::newRow("cell 9 had the focus") << 9;
}

void TestFrmMainOpen::openShowsTheFileAtCellZero()
{
    QFETCH(int, focusedBefore);
    const QString path = writeFile(QStringLiteral("open.bin"), countingBytes(20, kFirstByte));
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    txtByte(window)[focusedBefore]->setFocus();
    // The number is put in as a decimal digit where the status line has a hexadecimal one, so
    // focusedBefore must stay within 0 to 9.
    QCOMPARE(lblStatus1(window)->text(),
             QStringLiteral("selected: 000%1    file size: 0 bytes").arg(focusedBefore));
    // Installed after setFocus(), so that it counts only what the open causes. In the row where
    // cell 0 already has the focus, a plain setFocus() would bring no new arrival, yet one is
    // expected.
    FocusInCounter cellZeroFocus;
    txtByte(window)[0]->installEventFilter(&cellZeroFocus);

    dropFile(window, path);

    QCOMPARE(window.windowTitle(), base + QStringLiteral("/open.bin"));
    QVERIFY(heldPaths().contains(path));
    QVERIFY(picInfo(window)->isHidden());
    QCOMPARE(cellTexts(window), pageTexts(countingBytes(20, kFirstByte)));
    // Worked out by hand, apart from pageTexts(): 0xA0 + 19 = 0xB3, the last of the 20 bytes. The
    // cells after it are grey.
    QCOMPARE(cellTexts(window)[19], QStringLiteral("B3"));
    QCOMPARE(cellColours(window), blackThenGrey(20));
    QCOMPARE(lblOFFSET(window)[1]->text(), QStringLiteral("0010"));
    QCOMPARE(cellZeroFocus.count, 1);
    QVERIFY(txtByte(window)[0]->hasFocus());
    QCOMPARE(txtByte(window)[0]->selectedText(), QStringLiteral("A0"));
    QCOMPARE(window.page().selectedCell(), std::int16_t(0));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
    // The bar's rest value, not a position in the file: it leaves room for a step either way even
    // on the first row.
    QCOMPARE(VScroll1(window)->value(), 2);
    QVERIFY(timerReReadFile(window)->isActive());

    // Gone for good: a failed open after it does not bring the hint back.
    dropFile(window, base + QStringLiteral("/missing/x.bin"));
    QVERIFY(picInfo(window)->isHidden());
}

void TestFrmMainOpen::firstArrowAfterOpenMovesOneRow_data()
{
    // An open leaves the bar at rest between its ends: either arrow is a move.
    QTest::addColumn<int>("startOffset");
    QTest::addColumn<bool>("down");
    QTest::newRow("down from the first row") << 0x00 << true;
    QTest::newRow("up from the third row") << 0x20 << false;
}

void TestFrmMainOpen::firstArrowAfterOpenMovesOneRow()
{
    QFETCH(int, startOffset);
    QFETCH(bool, down);
    // 64 bytes fill exactly one page at offset 0, so after the move to 0x10 the last row lies past
    // the end of the file.
    const QString path = writeFile(QStringLiteral("rows.bin"), countingBytes(64, 0));
    korvan::StartOptions options = withoutReRead();
    options.lStartOffset = startOffset;
    frmMain window(path, options);
    QVERIFY(showActive(window));
    QCOMPARE(window.page().topOffset(), startOffset);

    stepScrollBar(window, down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);

    // Both rows meet here: 0x00 + 0x10 going down and 0x20 - 0x10 going up. The page is therefore
    // the same, and only the bar's value, 3 or 1, still tells the direction.
    QCOMPARE(window.page().topOffset(), 0x10);
    QCOMPARE(rowLabels(window), (QStringList{"0010", "0020", "0030", "0040"}));
    // From 0x10 on, 48 of the 64 bytes are left, 10 to 3F; the remaining 16 cells are filled up as
    // past the end.
    QCOMPARE(cellTexts(window), pageTexts(countingBytes(48, 0x10)));
    QCOMPARE(VScroll1(window)->value(), down ? 3 : 1);
}

void TestFrmMainOpen::secondOpenClosesTheFirst()
{
    const QString first = writeFile(QStringLiteral("first.bin"), countingBytes(40, 0x10));
    const QString second = writeFile(QStringLiteral("second.bin"), countingBytes(3, 0x70));
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    dropFile(window, first);
    stepScrollBar(window, QAbstractSlider::SliderSingleStepAdd);
    stepScrollBar(window, QAbstractSlider::SliderSingleStepAdd);
    // Two steps put the page at 0x20, and the fixture starts at 0x10, so cell 0 holds 0x10 + 0x20
    // = 0x30. The second open thus has a moved page to reset.
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("30"));
    QVERIFY(heldPaths().contains(first));

    dropFile(window, second);

    QVERIFY(!heldPaths().contains(first));
    QVERIFY(heldPaths().contains(second));
    QCOMPARE(window.page().topOffset(), 0);
    QCOMPARE(window.windowTitle(), base + QStringLiteral("/second.bin"));
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("70"));
    QCOMPARE(txtByte(window)[2]->text(), QStringLiteral("72"));
    // The file holds only 70, 71 and 72, so cell 3 is the first past its end and must not keep a
    // byte or a colour of the first file.
    QCOMPARE(txtByte(window)[3]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(txtByte(window)[2]), kBlack);
    QCOMPARE(textColorOf(txtByte(window)[3]), kGrey);
    QCOMPARE(lblOFFSET(window)[0]->text(), QStringLiteral("0000"));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 3 bytes"));

    // The bar is at rest again: the moves made in the first file are forgotten.
    stepScrollBar(window, QAbstractSlider::SliderSingleStepAdd);
    // Counted from the new file's offset 0, not from the old page at 0x20, which would give 0x30.
    // The page may move there although the file ends after 3 bytes.
    QCOMPARE(window.page().topOffset(), 0x10);
}

void TestFrmMainOpen::commandLineAtFirstActivation_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("folderAfter");
    // True when an open is tried, whether or not it succeeds: the row with quotes fails to open
    // and still has true here.
    QTest::addColumn<bool>("opened");
    QTest::newRow("missing file is created empty")
        << "%1/new.bin" << "%1/new.bin" << QStringList{"new.bin"} << true;
    QTest::newRow("blanks are part of the path")
        << "%1/two words.bin" << "%1/two words.bin" << QStringList{"two words.bin"} << true;
    // With the quote as its first character the path is no longer absolute. It names a folder
    // called by a lone quote below the working directory, so nothing can be created and the test's
    // folder stays empty.
    QTest::newRow("quotes are kept and the open fails")
        << "\"%1/q.bin\"" << "\"%1/q.bin\" [cannot open]" << QStringList{} << true;
    QTest::newRow("empty command line opens nothing") << "" << "Korvan" << QStringList{} << false;
}

void TestFrmMainOpen::commandLineAtFirstActivation()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, caption);
    QFETCH(QStringList, folderAfter);
    QFETCH(bool, opened);
    frmMain window(inFolder(commandLine));
    // Nothing is opened before the window first comes up.
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));
    // The constructor only keeps the path. Had it opened the file, the row with the missing file
    // would already show new.bin here.
    QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!timerReReadFile(window)->isActive());

    QVERIFY(showActive(window));

    QCOMPARE(window.windowTitle(), inFolder(caption));
    QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), folderAfter);
    for (const QString &name : folderAfter)
        QCOMPARE(QFileInfo(base + QLatin1Char('/') + name).size(), qint64(0));
    // Without an open the window stays in its first state: the hint is shown, the timer is at rest
    // and the cells are light grey, not the grey of a page past the end.
    if (!opened) {
        QVERIFY(!picInfo(window)->isHidden());
        QVERIFY(!timerReReadFile(window)->isActive());
        QCOMPARE(textColorOf(txtByte(window)[0]), kLightGrey);
        return;
    }
    // A file just created and a failed open give the same page. The timer runs after both, so a
    // failed open does not stop the re-read.
    verifyEmptyPage(window);
    QVERIFY(txtByte(window)[0]->hasFocus());
    QVERIFY(timerReReadFile(window)->isActive());
}

void TestFrmMainOpen::laterActivationOpensNothing()
{
    const QString path = writeFile(QStringLiteral("dump.bin"), countingBytes(8, kFirstByte));
    frmMain window(path);
    QVERIFY(showActive(window));
    QCOMPARE(window.windowTitle(), path);
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("A0"));
    // The window still holds the removed file. An open creates a missing file, as the command line
    // rows show, so if the next activation opened the path again, the file would be back on the
    // disk.
    QVERIFY(QFile::remove(path));

    // A second window takes the activation away, so that showing the first one again is a real
    // second activation.
    QWidget other;
    QVERIFY(showActive(other));
    QVERIFY(!window.isActiveWindow());
    QVERIFY(showActive(window));

    QVERIFY(!QFile::exists(path));
    // The caption says where the held file is: nowhere.
    QTRY_COMPARE(window.windowTitle(), path + QStringLiteral(" [deleted]"));
}

void TestFrmMainOpen::dropOntoEachControl_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("hintShown");
    QTest::newRow("cell") << "cell" << true;
    QTest::newRow("row label") << "row label" << true;
    QTest::newRow("column header") << "column header" << true;
    QTest::newRow("status line under the hint") << "status line" << true;
    QTest::newRow("status line after the hint") << "status line" << false;
    QTest::newRow("hint box") << "hint box" << true;
    QTest::newRow("hint label") << "hint label" << true;
    QTest::newRow("mascot") << "mascot" << true;
    QTest::newRow("bare window") << "window" << true;
    QTest::newRow("cell after the hint") << "cell" << false;
}

void TestFrmMainOpen::dropOntoEachControl()
{
    QFETCH(QString, target);
    QFETCH(bool, hintShown);
    const QString path = writeFile(QStringLiteral("dropped.bin"), countingBytes(20, kFirstByte));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    // Opening any file hides the hint for good, so a first drop uncovers the controls beneath it.
    // It also means that the drop under test has to replace an open file.
    if (!hintShown)
        dropFile(window, writeFile(QStringLiteral("before.bin"), countingBytes(2, 0x01)));

    // Each point lies on the named control and on nothing above it.
    QWidget *control = &window;
    QPoint local;
    if (target == "cell") {
        control = txtByte(window)[20];
        local = control->rect().center();
    } else if (target == "row label") {
        control = lblOFFSET(window)[2];
        local = control->rect().center();
    } else if (target == "column header") {
        control = lblOFFSET_UP(window)[7];
        local = control->rect().center();
    } else if (target == "status line") {
        control = lblStatus1(window);
        local = QPoint(100, 19); // the strip left uncovered by the hint
    } else if (target == "hint box") {
        control = picInfo(window);
        local = QPoint(410, 20);
    } else if (target == "hint label") {
        control = lblInfo(window);
        local = control->rect().center();
    } else if (target == "mascot") {
        control = Image1(window);
        local = control->rect().center();
    } else {
        local = QPoint(20, 8);
    }
    // Checks the hand-picked points against the layout. If a control moves, the test fails here
    // instead of quietly dropping onto a neighbour. childAt() passes over widgets that take no
    // mouse input, hence null for the labels as for the bare window.
    const QPoint at = control->mapTo(&window, local);
    if (target == "mascot") // the hint label lies over the mascot
        QCOMPARE(window.childAt(at), lblInfo(window));
    else if (target == "row label" || target == "column header") // labels take no mouse input
        QCOMPARE(window.childAt(at), nullptr);
    else
        QCOMPARE(window.childAt(at), control == &window ? nullptr : control);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const DragResult drag = dragAndDrop(window, control, local, &data);

    QVERIFY(drag.enterAccepted);
    QVERIFY(drag.moveAccepted);
    QCOMPARE(window.windowTitle(), base + QStringLiteral("/dropped.bin"));
    QVERIFY(heldPaths().contains(path));
    QVERIFY(picInfo(window)->isHidden());
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("A0"));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
    QVERIFY(txtByte(window)[0]->hasFocus());
}

void TestFrmMainOpen::dropOntoInactiveWindowShowsCellZero()
{
    const QString before = writeFile(QStringLiteral("before.bin"), countingBytes(40, 0x01));
    const QString dropped = writeFile(QStringLiteral("dropped.bin"), countingBytes(20, kFirstByte));
    frmMain window(before);
    QVERIFY(showActive(window));
    // Cell 0x17 is in row 1, column 7, away from cell 0, so that the selection has to move when
    // the new file opens.
    txtByte(window)[0x17]->setFocus();
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0017    file size: 40 bytes"));
    QWidget other;
    QVERIFY(showActive(other));
    QVERIFY(!window.isActiveWindow());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    QVERIFY(dragAndDrop(window, txtByte(window)[5], QPoint(5, 5), &data).moveAccepted);

    // All this must hold while the other window is still active: an inactive window gets no focus
    // event, so the selected cell and the status line cannot wait for one.
    QCOMPARE(window.windowTitle(), dropped);
    QCOMPARE(window.page().selectedCell(), std::int16_t(0));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
    // Activated, cell 0 has the focus with its byte selected.
    QVERIFY(showActive(window));
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[0]);
    QCOMPARE(txtByte(window)[0]->selectedText(), QStringLiteral("A0"));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 20 bytes"));
}

// A file manager's URL encodes the name's bytes; they are opened, not the
// name that Qt's reading of them as UTF-8 gives.
void TestFrmMainOpen::dropOfNameThatIsNotUtf8OpensItsFile()
{
    // The lone byte E9 is not valid UTF-8, and a QString could not carry it unchanged. The name is
    // therefore built as bytes and the file made with the system calls instead of QFile.
    const QByteArray named = QFile::encodeName(base) + "/caf\xe9.bin";
    const int descriptor = ::open(named.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QVERIFY(descriptor >= 0 && ::write(descriptor, "\xa0\xa1", 2) == 2 && ::close(descriptor) == 0);
    frmMain window(QString{});
    QVERIFY(showActive(window));

    QMimeData data;
    // The list is given as raw text with CRLF at the line's end, as the format asks, so that %E9
    // reaches the window just as a file manager would write it.
    data.setData(QStringLiteral("text/uri-list"), "file://" + QFile::encodeName(base) + "/caf%E9.bin\r\n");
    QVERIFY(dragAndDrop(window, txtByte(window)[5], QPoint(5, 5), &data).moveAccepted);

    // The caption is text and can only show the replacement character for that byte. That the
    // right file is open is seen from its bytes and its size.
    QCOMPARE(window.windowTitle(), base + QStringLiteral("/caf\uFFFD.bin"));
    QCOMPARE(txtByte(window)[1]->text(), QStringLiteral("A1"));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 2 bytes"));
    // Still the one name: no second file was created under the name as Qt reads it.
    QCOMPARE(testkit::namesInFolder(base), QByteArrayList{"caf\xe9.bin"});
}

void TestFrmMainOpen::digitsBeforeActivationLandInCellZero_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("file dropped") << true;
    QTest::newRow("go to asked from elsewhere") << false;
}

void TestFrmMainOpen::digitsBeforeActivationLandInCellZero()
{
    // On Wayland keys reach a window before its activation: to the control
    // that is to have the focus, which has had no focus arrival yet.
    QFETCH(bool, dropped);
    const QString path = writeFile(QStringLiteral("page.bin"), countingBytes(40, 0x01));
    frmMain window(path);
    QVERIFY(showActive(window));
    txtByte(window)[0x17]->setFocus();
    QWidget other;
    QVERIFY(showActive(other));
    QVERIFY(!window.isActiveWindow());

    if (dropped) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QVERIFY(dragAndDrop(window, txtByte(window)[5], QPoint(5, 5), &data).moveAccepted);
    } else {
        window.goToFromElsewhere(0x10);
        // The request may be carried out later, so the test waits for the page to move before it
        // types.
        QTRY_COMPARE(window.page().topOffset(), 0x10);
    }
    const int pageStart = dropped ? 0 : 0x10;
    // The window's own focusWidget() names the control that will have the focus once the window is
    // active. QApplication's would name none of this window's controls yet.
    QCOMPARE(window.focusWidget(), txtByte(window)[0]);
    QTest::keyClick(window.focusWidget(), Qt::Key_4);
    // The first digit is written at once as a byte of its own, 04. The second digit shifts it up
    // and completes it: 42.
    QCOMPARE(byteOnDisk(path, pageStart), '\x04');
    // The byte completed, the focus moves on, still before the activation.
    QTest::keyClick(window.focusWidget(), Qt::Key_2);
    QCOMPARE(window.focusWidget(), txtByte(window)[1]);
    QTest::keyClick(window.focusWidget(), Qt::Key_7);
    QByteArray expected = countingBytes(40, 0x01);
    expected[pageStart] = '\x42';
    expected[pageStart + 1] = '\x07';
    QCOMPARE(bytesOnDisk(path), expected);
    // The activation that follows is no new arrival: the next digit completes the byte.
    QVERIFY(showActive(window));
    // Cell 1 holds the half-typed 7, on disk 07. The 5 makes it 75; had the activation selected
    // the text anew, the 5 would have started over and left 05.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    expected[pageStart + 1] = '\x75';
    QCOMPARE(bytesOnDisk(path), expected);
    QCOMPARE(QApplication::focusWidget(), txtByte(window)[2]);
}

void TestFrmMainOpen::dropOfThreeFilesOpensTheFirst()
{
    const QString first = writeFile(QStringLiteral("one.bin"), countingBytes(5, 0x11));
    const QString second = writeFile(QStringLiteral("two.bin"), countingBytes(6, 0x22));
    const QString third = writeFile(QStringLiteral("three.bin"), countingBytes(7, 0x33));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second), QUrl::fromLocalFile(third)});

    QVERIFY(dragAndDrop(window, txtByte(window)[5], QPoint(5, 5), &data).moveAccepted);

    QCOMPARE(window.windowTitle(), base + QStringLiteral("/one.bin"));
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("11"));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0000    file size: 5 bytes"));
    QVERIFY(heldPaths().contains(first));
    // The other files must not be opened even for a moment's check that leaves them held.
    QVERIFY(!heldPaths().contains(second));
    QVERIFY(!heldPaths().contains(third));
}

void TestFrmMainOpen::dropWithoutLocalFileIsRefused_data()
{
    QTest::addColumn<QString>("payload");
    QTest::newRow("text naming a file") << "text";
    QTest::newRow("empty list of URLs") << "no urls";
    QTest::newRow("remote URL") << "remote";
}

void TestFrmMainOpen::dropWithoutLocalFileIsRefused()
{
    QFETCH(QString, payload);
    const QString held = writeFile(QStringLiteral("held.bin"), countingBytes(40, 0x10));
    // The file named by the text exists, so that row is refused for the kind of data and not for a
    // bad path.
    const QString other = writeFile(QStringLiteral("other.bin"), countingBytes(4, 0x60));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    dropFile(window, held);
    // Moves the page off offset 0, so that a refused drop which still reset the page would be
    // noticed. Cell 0 then shows 0x10 + 0x10 = 20 at offset 0010.
    stepScrollBar(window, QAbstractSlider::SliderSingleStepAdd);
    QMimeData data;
    if (payload == "text")
        data.setText(other);
    else if (payload == "no urls")
        data.setUrls({});
    else
        data.setUrls({QUrl(QStringLiteral("https://example.org/other.bin"))});

    const DragResult drag = dragAndDrop(window, txtByte(window)[3], QPoint(5, 5), &data);

    QVERIFY(!drag.enterAccepted);
    QVERIFY(!drag.moveAccepted);
    QCOMPARE(window.windowTitle(), base + QStringLiteral("/held.bin"));
    QVERIFY(heldPaths().contains(held));
    QCOMPARE(window.page().topOffset(), 16);
    QCOMPARE(txtByte(window)[0]->text(), QStringLiteral("20"));
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0010    file size: 40 bytes"));
}

void TestFrmMainOpen::dropOfAFolderOpensAndFails()
{
    const QString held = writeFile(QStringLiteral("held.bin"), countingBytes(8, kFirstByte));
    const QString sub = base + QStringLiteral("/sub");
    QVERIFY(QDir().mkdir(sub));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    dropFile(window, held);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(sub)});

    // A folder's URL is local like a file's, so the drag is accepted; only the open finds out that
    // it cannot be edited.
    QVERIFY(dragAndDrop(window, lblOFFSET(window)[1], QPoint(3, 3), &data).moveAccepted);

    QCOMPARE(window.windowTitle(), base + QStringLiteral("/sub [cannot open]"));
    // The held file is given up for the new path even though that one fails to open. The window
    // does not fall back to it.
    QVERIFY(!heldPaths().contains(held));
    verifyEmptyPage(window);
}

void TestFrmMainOpen::dropOntoTheScrollBarIsRefused()
{
    const QString path = writeFile(QStringLiteral("dropped.bin"), countingBytes(8, kFirstByte));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QScrollBar *bar = VScroll1(window);
    // Makes sure that the point hits the bar itself, since a drop next to it would be accepted.
    QCOMPARE(window.childAt(bar->geometry().center()), bar);

    const DragResult drag = dragAndDrop(window, bar, bar->rect().center(), &data);

    QVERIFY(!drag.enterAccepted);
    QVERIFY(!drag.moveAccepted);
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));
    QVERIFY(!picInfo(window)->isHidden());
    QVERIFY(!timerReReadFile(window)->isActive());
    QVERIFY(!heldPaths().contains(path));
}

void TestFrmMainOpen::badPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::newRow("folder") << "%1/sub" << "%1/sub [cannot open]";
    QTest::newRow("missing folder") << "%1/none/x.bin" << "%1/none/x.bin [cannot open]";
    // Devices open, but have no offsets and no size.
    QTest::newRow("fifo") << "%1/fifo" << "%1/fifo";
    QTest::newRow("/dev/zero") << "/dev/zero" << "/dev/zero";
}

void TestFrmMainOpen::badPath()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QVERIFY(QDir().mkdir(base + QStringLiteral("/sub")));
    // Made for each row, though only one uses it. No process has the other end open, so a plain
    // blocking open for reading would never return.
    QCOMPARE(::mkfifo(qPrintable(base + QStringLiteral("/fifo")), 0600), 0);
    frmMain window(QString{});
    QVERIFY(showActive(window));

    dropFile(window, inFolder(path)); // must return: nothing may wait on the FIFO

    QCOMPARE(window.windowTitle(), inFolder(caption));
    verifyEmptyPage(window);
    // The re-read must cope with these paths as well: it may neither wait on the FIFO nor fill the
    // page from the device.
    tickReRead(window);
    verifyEmptyPage(window);
    QVERIFY(!QFile::exists(base + QStringLiteral("/none")));
}

void TestFrmMainOpen::permissionBits_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("cell0");
    QTest::addColumn<QColor>("colour0");
    QTest::newRow("no permission") << 0000 << "%1/locked.bin [cannot open]"
                                   << "selected: 0000    file size: 0 bytes" << "00" << kGrey;
    // Being able to write is not enough: a file that cannot be read counts as one that cannot be
    // opened. The reverse, read-only, opens and says so in the caption.
    QTest::newRow("write-only") << 0200 << "%1/locked.bin [cannot open]"
                                << "selected: 0000    file size: 0 bytes" << "00" << kGrey;
    QTest::newRow("read-only") << 0444 << "%1/locked.bin [read-only]"
                               << "selected: 0000    file size: 3 bytes" << "A0" << kBlack;
}

void TestFrmMainOpen::permissionBits()
{
    // Root passes the permission checks whatever the mode says, so these rows would prove nothing.
    // The run is handed to rerunAsNobody(), and this one ends before it makes a window.
    if (runningAsRoot()) {
        rerunAsNobody(*this);
        return;
    }
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QString, status);
    QFETCH(QString, cell0);
    QFETCH(QColor, colour0);
    const QString path = writeFile(QStringLiteral("locked.bin"), countingBytes(3, kFirstByte));
    // Set only after the fixture is written, since most of these modes would not let the test read
    // it or write it again.
    QCOMPARE(::chmod(qPrintable(path), static_cast<mode_t>(mode)), 0);
    frmMain window(QString{});
    QVERIFY(showActive(window));

    dropFile(window, path);

    QCOMPARE(window.windowTitle(), inFolder(caption));
    QCOMPARE(lblStatus1(window)->text(), status);
    QCOMPARE(txtByte(window)[0]->text(), cell0);
    QCOMPARE(textColorOf(txtByte(window)[0]), colour0);
    QCOMPARE(textColorOf(txtByte(window)[3]), kGrey);

    // A typed byte reaches no file that cannot be written, and does not look written.
    QVERIFY(txtByte(window)[0]->hasFocus());
    QTest::keyClicks(txtByte(window)[0], QStringLiteral("55"));
    QCOMPARE(txtByte(window)[0]->text(), cell0);
    QCOMPARE(textColorOf(txtByte(window)[0]), colour0);
    // Gives the owner access back, without which the test could not read the file for the
    // comparison in the rows 0000 and 0200.
    QCOMPARE(::chmod(qPrintable(path), 0600), 0);
    QCOMPARE(bytesOnDisk(path), countingBytes(3, kFirstByte));
}

void TestFrmMainOpen::closingClosesTheFile()
{
    const QString path = writeFile(QStringLiteral("closed.bin"), countingBytes(8, kFirstByte));
    frmMain window(QString{});
    QVERIFY(showActive(window));
    dropFile(window, path);
    QVERIFY(heldPaths().contains(path));

    QVERIFY(window.close());

    QVERIFY(!window.isVisible());
    // The window object still exists here, so it is close() that lets the file go and not the
    // destructor.
    QVERIFY(!heldPaths().contains(path));
    QCOMPARE(bytesOnDisk(path), countingBytes(8, kFirstByte));
}

// Closing must also work when no file was ever opened and there is nothing to release.
void TestFrmMainOpen::closingWithoutAFile()
{
    frmMain window(QString{});
    QVERIFY(showActive(window));
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so its generated moc code
// has to be included below, after the class.
QTEST_MAIN(TestFrmMainOpen)
#include "tst_frmmain_open.moc"
