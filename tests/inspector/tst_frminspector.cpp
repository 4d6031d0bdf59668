// The inspector beside the real main window, offscreen: Ctrl+I brings it up
// and puts it away, it follows the selected cell, is read again with the page,
// and a number entered in a row is written once, shown on the page in blue,
// and never written when refused, left with Escape, held read-only or not
// edited; a re-read sets only rows whose value changed, never the one the user
// is in.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QSettings>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "inspector/frmInspector.h"
#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "support/controls.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

// Only ends a wait that would hang.
constexpr int kHangGuardMs = 60000;

// Goes to the native window handle, so Qt routes the key to whatever has focus, as with a real
// press. The handle is null until the window has been shown, so showWithFixture has to come first.
void pressCtrlI(frmMain &window)
{
    QTest::keyClick(window.windowHandle(), Qt::Key_I, Qt::ControlModifier);
}

frmInspector *inspectorOf(const frmMain &window)
{
    return window.findChild<frmInspector *>(QStringLiteral("frmInspector"));
}

// Ctrl+I, and the main window active again: offscreen activates every window
// shown, where a window manager leaves the inspector shown without activation.
// The inspector, or null when it did not come up so.
frmInspector *openInspector(frmMain &window)
{
    pressCtrlI(window);
    window.activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, kHangGuardMs))
        return nullptr;
    frmInspector *inspector = inspectorOf(window);
    return inspector != nullptr && inspector->isVisible() ? inspector : nullptr;
}

// The callers use the result without a null check, so the name has to be spelled exactly as the
// row's, for example "16-bit unsigned LE".
QLineEdit *valueRow(const frmInspector &inspector, const QString &name)
{
    return inspector.findChild<QLineEdit *>(QStringLiteral("value(%1)").arg(name));
}

// A missing label gives "(no note)" and not an empty text, since the Escape case expects an empty
// note and would otherwise pass with no label there at all.
QString noteOf(const frmInspector &inspector, const QString &name)
{
    const auto *note = inspector.findChild<QLabel *>(QStringLiteral("note(%1)").arg(name));
    return note != nullptr ? note->text() : QStringLiteral("(no note)");
}

// Types the entry into the row and ends it with the key.
void enterIn(QLineEdit *row, const QString &entry, Qt::Key end = Qt::Key_Return)
{
    row->setFocus();
    // Selected first so that the typed keys replace the shown value; without it 1000 would be
    // added to the digits already in the row.
    row->selectAll();
    QTest::keyClicks(row, entry);
    QTest::keyClick(row, end);
}

bool otherProgramWrites(const QString &path, qint64 offset, const QByteArray &bytes)
{
    // ReadWrite keeps the bytes already in the file, where WriteOnly alone would truncate it.
    // Unbuffered hands the bytes to the system at once, so they are in the file before the
    // caller's next re-read.
    QFile other(path);
    return other.open(QIODevice::ReadWrite | QIODevice::Unbuffered) && other.seek(offset)
           && other.write(bytes) == bytes.size();
}

const QString k16LE = QStringLiteral("16-bit unsigned LE");

}

class TestFrmInspector : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(folder.isValid()); }
    void ctrlIOpensAndPutsAway();
    void followsTheSelectedCell();
    void madeLaterStartsAtTheSelectedCell();
    void madeBeforeAnyFileStartsAtTheFirstCell();
    void anotherProgramsWriteShowsRed();
    void putAwaySetsNoRowsAndIsRightWhenShownAgain();
    void keyThatWritesNothingKeepsTheChangeRed();
    void enteredValueIsWrittenAndBlueOnThePage();
    void halfTypedCellIsLeftAlone();
    void refusedOrLeftEntriesWriteNothing_data();
    void refusedOrLeftEntriesWriteNothing();
    void readOnlyShowsNotWritten();
    void reReadLeavesTheRowTheUserIsIn();
    void enterOnARowNotEditedWritesNothing();
    void groupsAreShownOrHiddenAndKept();

private:
    // Shown, active, the fixture of 20 bytes (byte i is 0x37 + i) dropped on it.
    QString showWithFixture(frmMain &window);

    QTemporaryDir folder;
};

QString TestFrmInspector::showWithFixture(frmMain &window)
{
    // An empty path stands for a failed start. Every caller checks it before going on, because a
    // QVERIFY in here could not stop the calling test.
    if (!showActive(window))
        return {};
    return openFixture(window, folder, QStringLiteral("inspected.bin"), fixtureBytes(20));
}

void TestFrmInspector::ctrlIOpensAndPutsAway()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(!showWithFixture(window).isEmpty());
    QVERIFY(inspectorOf(window) == nullptr);
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    QVERIFY(inspector->isWindow());
    QVERIFY(inspector->windowFlags().testFlag(Qt::Tool));
    QVERIFY(inspector->testAttribute(Qt::WA_ShowWithoutActivating));
    pressCtrlI(window);
    QVERIFY(!inspector->isVisible());
    QCOMPARE(openInspector(window), inspector);
    // Ctrl+I in the inspector itself puts it away too.
    QTest::keyClick(inspector->windowHandle(), Qt::Key_I, Qt::ControlModifier);
    QVERIFY(!inspector->isVisible());
}

void TestFrmInspector::followsTheSelectedCell()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(!showWithFixture(window).isEmpty());
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    QCOMPARE(inspector->windowTitle(), QStringLiteral("Inspector at 0000"));
    // The first cell is selected after the file is opened: byte 0 is 0x37, which is 55.
    QCOMPARE(valueRow(*inspector, QStringLiteral("8-bit unsigned"))->text(), QStringLiteral("55"));
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QCOMPARE(inspector->windowTitle(), QStringLiteral("Inspector at 0002"));
    // Bytes 39 3A: 0x3A39.
    QCOMPARE(valueRow(*inspector, k16LE)->text(), QStringLiteral("14905"));
    QCOMPARE(valueRow(*inspector, QStringLiteral("character"))->text(), QStringLiteral("9"));
    // Down adds one row of 16 bytes: 0002 becomes 0012, which is byte 18, 0x37 + 18 = 0x49 = 73.
    // With 4A after it the 16-bit row reads 0x4A49 = 19017.
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    QCOMPARE(inspector->windowTitle(), QStringLiteral("Inspector at 0012"));
    QCOMPARE(valueRow(*inspector, QStringLiteral("8-bit unsigned"))->text(), QStringLiteral("73"));
    QCOMPARE(valueRow(*inspector, k16LE)->text(), QStringLiteral("19017"));
    // Now on byte 19, the last of the 20. One byte is enough for the 8-bit row but not for the
    // 16-bit one, which shows the dash.
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QCOMPARE(valueRow(*inspector, QStringLiteral("8-bit unsigned"))->text(), QStringLiteral("74"));
    QCOMPARE(valueRow(*inspector, k16LE)->text(), QString::fromUtf8("\u2014"));
    // A row move at the page's edge keeps the cell and moves the offset.
    for (int row = 0; row < 3; ++row)
        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    // 0013 plus three rows of 16 is 0043, far past the 20 bytes, so even a one-byte row has
    // nothing to read.
    QCOMPARE(inspector->windowTitle(), QStringLiteral("Inspector at 0043"));
    QCOMPARE(valueRow(*inspector, QStringLiteral("binary"))->text(), QString::fromUtf8("\u2014"));
}

// The inspector is made at the first Ctrl+I: what was selected before is where it starts.
void TestFrmInspector::madeLaterStartsAtTheSelectedCell()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(!showWithFixture(window).isEmpty());
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QTest::keyClick(window.windowHandle(), Qt::Key_Down);
    QCOMPARE(window.page().selectedCell(), 0x13);
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    QCOMPARE(inspector->windowTitle(), QStringLiteral("Inspector at 0013"));
    // Byte 0x13 is 0x37 + 0x13.
    QCOMPARE(valueRow(*inspector, QStringLiteral("8-bit unsigned"))->text(), QStringLiteral("74"));
}

void TestFrmInspector::madeBeforeAnyFileStartsAtTheFirstCell()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    QCOMPARE(inspector->windowTitle(), QStringLiteral("Inspector at 0000"));
}

void TestFrmInspector::anotherProgramsWriteShowsRed()
{
    frmMain window(QString{}, withoutReRead());
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    QCOMPARE(textColorOf(valueRow(*inspector, k16LE)), kBlack);
    // Offsets 1 and 2 change while offset 0 stays selected. The 16-bit row covers 0 and 1, so it
    // turns red with 0x1237; the 8-bit row covers byte 0 alone and stays black.
    QVERIFY(otherProgramWrites(path, 1, QByteArray("\x12\x34", 2)));
    tickReRead(window);
    QCOMPARE(valueRow(*inspector, k16LE)->text(), QStringLiteral("4663")); // 37 12
    QCOMPARE(textColorOf(valueRow(*inspector, k16LE)), kRed);
    QCOMPARE(textColorOf(valueRow(*inspector, QStringLiteral("8-bit unsigned"))), kBlack);
}

// Put away, it sets no row at a move or a re-read; shown again, its rows are
// what they would have been had it stayed shown: the offset selected now, red
// where another program wrote since the selection came there.
void TestFrmInspector::putAwaySetsNoRowsAndIsRightWhenShownAgain()
{
    frmMain window(QString{}, withoutReRead());
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    const QString k8 = QStringLiteral("8-bit unsigned");
    QCOMPARE(valueRow(*inspector, k8)->text(), QStringLiteral("55"));
    pressCtrlI(window);
    QVERIFY(!inspector->isVisible());
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    QVERIFY(otherProgramWrites(path, 3, QByteArray("\x12", 1)));
    tickReRead(window);
    QCOMPARE(valueRow(*inspector, k8)->text(), QStringLiteral("55"));
    QCOMPARE(valueRow(*inspector, k16LE)->text(), QStringLiteral("14391")); // 37 38, at 0
    QCOMPARE(openInspector(window), inspector);
    QCOMPARE(inspector->windowTitle(), QStringLiteral("Inspector at 0002"));
    QCOMPARE(valueRow(*inspector, k8)->text(), QStringLiteral("57"));
    QCOMPARE(textColorOf(valueRow(*inspector, k8)), kBlack);
    QCOMPARE(valueRow(*inspector, k16LE)->text(), QStringLiteral("4665")); // 39 12
    QCOMPARE(textColorOf(valueRow(*inspector, k16LE)), kRed);
}

// A key handled in the cell that writes no byte (Shift alone) does not make
// another program's change look like this program's own.
void TestFrmInspector::keyThatWritesNothingKeepsTheChangeRed()
{
    frmMain window(QString{}, withoutReRead());
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    // A store no file watch reports, so only the tick below reads it.
    QVERIFY(storeThroughSharedMap(path, 0, QByteArray("\x12", 1)));
    // The key has to come between the store and the re-read. If handling it counted as a write of
    // this program's own, the new 12 would be taken in as known and the tick would find nothing to
    // colour.
    QTest::keyClick(window.windowHandle(), Qt::Key_Shift);
    tickReRead(window);
    QCOMPARE(textColorOf(txtByte(window)[0]), kRed);
    QCOMPARE(valueRow(*inspector, QStringLiteral("8-bit unsigned"))->text(), QStringLiteral("18"));
    QCOMPARE(textColorOf(valueRow(*inspector, QStringLiteral("8-bit unsigned"))), kRed);
}

void TestFrmInspector::enteredValueIsWrittenAndBlueOnThePage()
{
    frmMain window(QString{}, withoutReRead());
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    // The inspector shows the selected cell, so the focus decides where the value goes: 1000 is
    // 0x03E8, low byte first, E8 at offset 5 and 03 at 6.
    txtByte(window)[5]->setFocus();
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    enterIn(valueRow(*inspector, k16LE), QStringLiteral("1000"));
    QByteArray expected = fixtureBytes(20);
    expected[5] = '\xE8';
    expected[6] = '\x03';
    QCOMPARE(bytesOnDisk(path), expected);
    QCOMPARE(cellTexts(window).mid(4, 4), (QStringList{"3B", "E8", "03", "3E"}));
    // Cells 4 to 7: the two written ones with an untouched neighbour on each side, which shows
    // that the write spread no further.
    QCOMPARE(cellColours(window).mid(4, 4), (QList<QColor>{kBlack, kBlue, kBlue, kBlack}));
    QCOMPARE(valueRow(*inspector, k16LE)->text(), QStringLiteral("1000"));
    QCOMPARE(textColorOf(valueRow(*inspector, k16LE)), kBlue);
    // The next re-read finds the page as written: nothing red, in either window.
    tickReRead(window);
    QCOMPARE(cellColours(window).mid(4, 4), (QList<QColor>{kBlack, kBlue, kBlue, kBlack}));
    // This row reads the same two bytes but was not the one typed into. Blue marks the row that
    // was entered, and an own write leaves the others black instead of red.
    QCOMPARE(textColorOf(valueRow(*inspector, QStringLiteral("16-bit unsigned BE"))), kBlack);
}

void TestFrmInspector::halfTypedCellIsLeftAlone()
{
    frmMain window(QString{}, withoutReRead());
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    txtByte(window)[6]->setFocus();
    // One digit is half a byte. It stays in cell 6 as text when the focus moves on to cell 5, and
    // the inspector's write then covers both cells.
    QTest::keyClick(window.windowHandle(), '7');
    QCOMPARE(txtByte(window)[6]->text(), QStringLiteral("7"));
    txtByte(window)[5]->setFocus();
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    enterIn(valueRow(*inspector, k16LE), QStringLiteral("0x1234"));
    QCOMPARE(byteOnDisk(path, 5), '\x34');
    QCOMPARE(byteOnDisk(path, 6), '\x12');
    // Low byte first, 0x1234 puts 34 at 5 and 12 at 6. Both reach the file, yet only cell 5 shows
    // its new byte; the digit begun in cell 6 is kept.
    QCOMPARE(txtByte(window)[5]->text(), QStringLiteral("34"));
    QCOMPARE(txtByte(window)[6]->text(), QStringLiteral("7"));
}

void TestFrmInspector::refusedOrLeftEntriesWriteNothing_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("endKey");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("note");

    QTest::newRow("300 in 8-bit") << "8-bit unsigned" << "300" << int(Qt::Key_Return) << "300"
                                  << "does not fit 8-bit unsigned";
    QTest::newRow("-1 in unsigned") << k16LE << "-1" << int(Qt::Key_Return) << "-1" << "negative in an unsigned row";
    // Ends with Key_Enter, the keypad's key, while the two cases above use Key_Return, so both
    // ways of entering a value are covered.
    QTest::newRow("text") << "32-bit signed BE" << "lives" << int(Qt::Key_Enter) << "lives" << "not a number";
    // Escape brings back the value read at offset 1, bytes 38 39, 0x3938 = 14648, with no note. A
    // refused entry instead leaves the typed text in the row beside its reason.
    QTest::newRow("Escape") << k16LE << "1000" << int(Qt::Key_Escape) << "14648" << "";
}

void TestFrmInspector::refusedOrLeftEntriesWriteNothing()
{
    QFETCH(QString, row);
    QFETCH(QString, entry);
    QFETCH(int, endKey);
    QFETCH(QString, shown);
    QFETCH(QString, note);
    frmMain window(QString{}, withoutReRead());
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    txtByte(window)[1]->setFocus();
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    enterIn(valueRow(*inspector, row), entry, static_cast<Qt::Key>(endKey));
    // The whole file is compared, so a stray write at another offset would be noticed too.
    QCOMPARE(bytesOnDisk(path), fixtureBytes(20));
    QCOMPARE(valueRow(*inspector, row)->text(), shown);
    QCOMPARE(noteOf(*inspector, row), note);
    QVERIFY(!cellColours(window).contains(kBlue));
}

void TestFrmInspector::readOnlyShowsNotWritten()
{
    korvan::StartOptions readOnly = withoutReRead();
    readOnly.bReadOnly = true;
    frmMain window(QString{}, readOnly);
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    enterIn(valueRow(*inspector, k16LE), QStringLiteral("1000"));
    QCOMPARE(bytesOnDisk(path), fixtureBytes(20));
    // Unlike a refused entry, a valid one that could not be written gives way to the value in the
    // file, and the note tells why 1000 is gone.
    QCOMPARE(valueRow(*inspector, k16LE)->text(), QStringLiteral("14391")); // 37 38
    QCOMPARE(noteOf(*inspector, k16LE), QStringLiteral("not written"));
    QCOMPARE(textColorOf(valueRow(*inspector, k16LE)), kBlack);
    QVERIFY(!cellColours(window).contains(kBlue));
}

// Tab into a row selects its text; a re-read leaves it so, and sets no other
// row whose value stays (setText would move its caret and tell a screen reader
// the value again).
void TestFrmInspector::reReadLeavesTheRowTheUserIsIn()
{
    frmMain window(QString{}, withoutReRead());
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    inspector->activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == inspector; }, kHangGuardMs));
    QLineEdit *unsigned8 = valueRow(*inspector, QStringLiteral("8-bit unsigned"));
    QLineEdit *signed8 = valueRow(*inspector, QStringLiteral("8-bit signed"));
    QLineEdit *unsigned32 = valueRow(*inspector, QStringLiteral("32-bit unsigned LE"));
    unsigned8->setFocus(Qt::TabFocusReason);
    QCOMPARE(unsigned8->selectedText(), QStringLiteral("55"));
    signed8->setCursorPosition(0);
    unsigned32->setCursorPosition(0);
    // Byte 0 changes, for the user's row too; byte 3 only for the 32-bit rows.
    QVERIFY(otherProgramWrites(path, 0, QByteArray("\x02", 1)));
    QVERIFY(otherProgramWrites(path, 3, QByteArray("\x00", 1)));
    tickReRead(window);
    QCOMPARE(unsigned8->text(), QStringLiteral("55"));
    QCOMPARE(unsigned8->selectedText(), QStringLiteral("55"));
    QCOMPARE(textColorOf(unsigned8), kBlack);
    QCOMPARE(signed8->text(), QStringLiteral("2"));
    QCOMPARE(textColorOf(signed8), kRed);
    QCOMPARE(unsigned32->cursorPosition(), unsigned32->text().size());
    // Nothing changed at this re-read: nothing is set.
    signed8->setCursorPosition(0);
    tickReRead(window);
    QCOMPARE(signed8->cursorPosition(), 0);
    QCOMPARE(unsigned8->selectedText(), QStringLiteral("55"));
    // A context menu over the row is no leaving of it.
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(unsigned8, &toMenu);
    QCOMPARE(unsigned8->selectedText(), QStringLiteral("55"));
    QTest::keyClick(unsigned8, Qt::Key_5);
    QTest::keyClick(unsigned8, Qt::Key_Return);
    QCOMPARE(byteOnDisk(path, 0), '\x05');
    // Left, the row shows what the file holds.
    txtByte(window)[0]->setFocus();
    window.activateWindow();
    QVERIFY(QTest::qWaitFor([&] { return !unsigned8->hasFocus(); }, kHangGuardMs));
    QCOMPARE(unsigned8->text(), QStringLiteral("5"));
}

// What the row shows was read before another program wrote there: Enter
// without an edit writes nothing and shows the file's value, red.
void TestFrmInspector::enterOnARowNotEditedWritesNothing()
{
    frmMain window(QString{}, withoutReRead());
    const QString path = showWithFixture(window);
    QVERIFY(!path.isEmpty());
    frmInspector *inspector = openInspector(window);
    QVERIFY(inspector != nullptr);
    QLineEdit *row = valueRow(*inspector, k16LE);
    row->setFocus();
    QVERIFY(otherProgramWrites(path, 0, QByteArray("\xAA\xBB", 2)));
    QTest::keyClick(row, Qt::Key_Return);
    QByteArray expected = fixtureBytes(20);
    expected.replace(0, 2, QByteArray("\xAA\xBB", 2));
    QCOMPARE(bytesOnDisk(path), expected);
    QCOMPARE(row->text(), QStringLiteral("48042")); // AA BB
    QCOMPARE(textColorOf(row), kRed);
    QVERIFY(!cellColours(window).contains(kBlue));
}

// The 64-bit group is hidden at first and shown by its box below the rows
// shown before; the choice is stored and the next inspector takes it. A row
// hidden while the user typed in it writes nothing.
void TestFrmInspector::groupsAreShownOrHiddenAndKept()
{
    QSettings(QStringLiteral("Korvan"), QStringLiteral("Korvan")).remove(QStringLiteral("WinStates/frmInspector_GROUPS"));
    const QString k64LE = QStringLiteral("64-bit unsigned LE");
    {
        frmMain window(QString{}, withoutReRead());
        const QString path = showWithFixture(window);
        QVERIFY(!path.isEmpty());
        frmInspector *inspector = openInspector(window);
        QVERIFY(inspector != nullptr);
        QLineEdit *wide = valueRow(*inspector, k64LE);
        QVERIFY(wide != nullptr && !wide->isVisible());
        QCOMPARE(valueRow(*inspector, QStringLiteral("32-bit float BE"))->y(), 6 + 13 * 20);
        const int height = inspector->height();
        auto *box = inspector->findChild<QCheckBox *>(QStringLiteral("group(64-bit)"));
        QVERIFY(box != nullptr && !box->isChecked());
        QCOMPARE(box->focusPolicy(), Qt::NoFocus);
        box->click();
        QVERIFY(wide->isVisible());
        QCOMPARE(wide->y(), 6 + 14 * 20);
        QCOMPARE(wide->text(), QStringLiteral("4484807029008447543")); // 37 38 .. 3E
        QCOMPARE(inspector->height(), height + 6 * 20);
        QCOMPARE(QSettings(QStringLiteral("Korvan"), QStringLiteral("Korvan"))
                     .value(QStringLiteral("WinStates/frmInspector_GROUPS"))
                     .toString(),
                 QStringLiteral("8-bit,16-bit,32-bit,64-bit"));

        // Typed, and its group hidden before Enter.
        QLineEdit *row = valueRow(*inspector, k16LE);
        row->setFocus();
        row->selectAll();
        QTest::keyClicks(row, QStringLiteral("1000"));
        inspector->findChild<QCheckBox *>(QStringLiteral("group(16-bit)"))->click();
        QVERIFY(!row->isVisible());
        QCOMPARE(valueRow(*inspector, QStringLiteral("32-bit unsigned LE"))->y(), 6 + 4 * 20);
        QTest::keyClick(inspector->focusWidget() != nullptr ? inspector->focusWidget() : inspector, Qt::Key_Return);
        QCOMPARE(bytesOnDisk(path), fixtureBytes(20));
    }
    frmMain again(QString{}, withoutReRead());
    QVERIFY(!showWithFixture(again).isEmpty());
    frmInspector *inspector = openInspector(again);
    QVERIFY(inspector != nullptr);
    QVERIFY(valueRow(*inspector, k64LE)->isVisible());
    QVERIFY(!valueRow(*inspector, k16LE)->isVisible());
    QCOMPARE(valueRow(*inspector, k64LE)->y(), 6 + 10 * 20);
}

// Makes the QApplication that the widgets need before any test runs. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFrmInspector)
#include "tst_frminspector.moc"
