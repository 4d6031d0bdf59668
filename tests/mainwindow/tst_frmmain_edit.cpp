// Typing into the cells of the real window: each edit key writes the cell's
// byte straight into the file, and a complete byte moves the focus on.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "mainwindow/cellbox.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/scratchfile.h"
#include "mainwindow/startoptions.h"
#include "support/controls.h"
#include "support/testkit.h"

using korvan::textColorOf;
using namespace testkit;

namespace {

// One key as a user types it, delivered through the window to the focused cell.
struct Stroke {
    // Ignored by type() when a character is set; character() then fills in Key_unknown.
    Qt::Key key;
    char character; // 0 for a key that makes no character
    Qt::KeyboardModifiers modifiers;
};
using Strokes = QList<Stroke>;

Stroke character(char c, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Key_unknown is a mere filler: type() sends the character and lets QTest find the key for it.
    return {Qt::Key_unknown, c, modifiers};
}

Stroke key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {k, 0, modifiers};
}

// Sends press and release to the window, not to a cell, so the stroke lands wherever the focus is.
// After a byte is complete the next stroke therefore goes to the following cell.
void type(frmMain &window, const Stroke &stroke)
{
    if (stroke.character != 0)
        QTest::keyClick(window.windowHandle(), stroke.character, stroke.modifiers);
    else // with no text: QTest has no character for some keys, AltGr among them
        QTest::sendKeyEvent(QTest::Click, window.windowHandle(), stroke.key, QString(), stroke.modifiers);
}

// Meant for Latin-1 text: toLatin1 gives 0 for other characters, and type() would take that for a
// key without a character.
void type(frmMain &window, const QString &characters)
{
    for (QChar c : characters)
        type(window, character(c.toLatin1()));
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

// A cell's text and colour after a key, and the widget that has the focus then.
struct AfterKey {
    QString text;
    QColor colour;
    const QWidget *focus;
    // QCOMPARE needs this to compare two AfterKey values in one go.
    bool operator==(const AfterKey &other) const
    {
        return text == other.text && colour == other.colour && focus == other.focus;
    }
};

// QTest finds this overload by the argument's type and prints its result when a comparison fails.
// A null focus is fine: qobject_cast passes null through and the text says "no cell".
char *toString(const AfterKey &after)
{
    const auto *cell = qobject_cast<const CellBox *>(after.focus);
    const QString focus = cell != nullptr ? QStringLiteral("cell %1").arg(cell->index()) : QStringLiteral("no cell");
    return QTest::toString(QStringLiteral("\"%1\" in %2, focus on %3").arg(after.text, after.colour.name(), focus));
}

// The keys go to the focused cell, while `cell` merely says which one is read afterwards. The
// caller has to click it first, or the two differ.
AfterKey typeInto(frmMain &window, const CellBox *cell, const QString &characters)
{
    type(window, characters);
    return {cell->text(), textColorOf(cell), focused()};
}

// The scratch folder chosen for `programFolder` while the user's data lives in `dataHome`.
QString scratchFolderWithDataHome(const QString &programFolder, const QString &dataHome)
{
    // The environment belongs to the whole process, so the old value is put back below; otherwise
    // later tests would look in a temporary folder that is already gone.
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const QString folder = korvan::scratchFolder(programFolder);
    qputenv("XDG_DATA_HOME", oldDataHome);
    return folder;
}

// Removes the scratch file however the test ends.
struct RemoveOnExit {
    QString path;
    // A failed QCOMPARE or QVERIFY returns from the test at once, so cleanup at the end of the
    // function would be skipped; a destructor still runs.
    ~RemoveOnExit() { QFile::remove(path); }
};

}

// Lets a list of strokes be a column of test data. It has to stand outside the namespace and
// before the first use of the column.
Q_DECLARE_METATYPE(Strokes)

class TestFrmMainEdit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void workedExample();
    void editKeys_data();
    void editKeys();
    void clickSelectsWholeText();
    void refusedCharacterKeepsTheSelection_data();
    void refusedCharacterKeepsTheSelection();
    void pasteTakesOnlyHexDigits_data();
    void pasteTakesOnlyHexDigits();
    void lastCellMovesToNextPage();
    void typingPastTheEndExtendsFile();
    void firstKeyWithoutFileOpensScratchFile();
    void scratchFolderWritableIsKept();
    void scratchFolderMissingFallsBackToUserData();
    void scratchFolderReadOnlyFallsBackToUserData();
    void folderPathWritesNothing();
    void offsetOutsideRangeWritesNothing_data();
    void offsetOutsideRangeWritesNothing();
    void readOnlyFileWritesNothing();

private:
    // Opens a copy of `bytes` in the shown window as a drop does: cell 0 focused.
    QString openCopy(frmMain &window, const QByteArray &bytes);

    // Shared by the tests and deleted with the test object. Tests that write the same name, such
    // as edit.bin, rely on running one after another.
    QTemporaryDir folder;
};

void TestFrmMainEdit::initTestCase()
{
    // The two names form the /Korvan/Korvan part of the user data path that the scratch folder
    // tests expect.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvan"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvan"));
    // A failure in initTestCase stops the run, so no later test works in a folder that does not
    // exist.
    QVERIFY(folder.isValid());
}

// Returns the path of the copy, so that a test can compare what is on disk with what the cells
// show.
QString TestFrmMainEdit::openCopy(frmMain &window, const QByteArray &bytes)
{
    return openFixture(window, folder, QStringLiteral("edit.bin"), bytes);
}

// Follows one byte through its whole edit: click, first digit, second digit, move to the next
// cell.
void TestFrmMainEdit::workedExample()
{
    frmMain window(QString{}, withoutReRead());
    // The window has to be active before the focus checks mean anything, since focusWidget()
    // reports the active window's focus.
    QVERIFY(showActive(window));
    const QString path = openCopy(window, fixtureBytes(20));
    const std::vector<CellBox *> cells = txtByte(window);
    QCOMPARE(focused(), cells[0]);

    QTest::mouseClick(cells[5], Qt::LeftButton);
    // The fixture's byte at offset n is 37 hex plus n in the cells tested here: offset 5 gives 3C,
    // offset 6 gives 3D and offset 9 gives 40.
    QCOMPARE(cells[5]->text(), QStringLiteral("3C"));
    QCOMPARE(cells[5]->selectedText(), QStringLiteral("3C"));

    type(window, QStringLiteral("7"));
    QCOMPARE(cells[5]->text(), QStringLiteral("7"));
    // The first digit is written at once as a value of its own, 07, and not held back or stored as
    // 70.
    QCOMPARE(byteOnDisk(path, 5), '\x07');
    QCOMPARE(textColorOf(cells[5]), kBlue);
    QCOMPARE(focused(), cells[5]);

    type(window, QStringLiteral("f"));
    // The second digit shifts the first one up: 7 * 16 + 15 = 7F.
    QCOMPARE(byteOnDisk(path, 5), '\x7F');
    QCOMPARE(cells[5]->text(), QStringLiteral("7F"));
    QCOMPARE(textColorOf(cells[5]), kBlue);
    QCOMPARE(focused(), cells[6]);
    // The next byte arrives selected, so typing straight on replaces it instead of adding to it.
    QCOMPARE(cells[6]->selectedText(), QStringLiteral("3D"));
    QCOMPARE(textColorOf(cells[6]), kBlack);
    // The offset is shown in hex and the size in decimal.
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0006    file size: 20 bytes"));
    QCOMPARE(bytesOnDisk(path).size(), 20);
    // The busy mark must be gone once the key is handled, on the paths that write as on those that
    // do not.
    QVERIFY(!window.page().isKeyBusy());
}

// The columns after the strokes describe cell 5 and the focus once all the strokes are through:
// its text, its byte on disk, its colour and the index of the focused cell.
void TestFrmMainEdit::editKeys_data()
{
    QTest::addColumn<Strokes>("strokes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("focusCell");

    // Byte 5 is 99 on disk while the cell still shows 3C: a key that writes
    // nothing leaves 99. The keys that rewrite the cell's byte write only what
    // the user typed into it, never the stale 3C.
    QTest::newRow("lower-case a then b") << Strokes{character('a'), character('b')} << "AB" << 0xAB << kBlue << 6;
    QTest::newRow("G is refused") << Strokes{character('G')} << "3C" << 0x99 << kBlack << 5;
    // The refused G neither clears the 4 nor completes the byte, so a proper second digit could
    // still follow.
    QTest::newRow("4 then G: the 4 waits") << Strokes{character('4'), character('G')} << "4" << 0x04 << kBlue << 5;
    // An emptied cell counts as 0 and is written as such, though it shows no text.
    QTest::newRow("Backspace over the selection") << Strokes{key(Qt::Key_Backspace)} << "" << 0x00 << kBlue << 5;
    // Nothing was typed, so Enter moves on without writing: the 99 on disk proves that the shown
    // 3C was not stored.
    QTest::newRow("Enter moves on") << Strokes{key(Qt::Key_Return)} << "3C" << 0x99 << kBlack << 6;
    QTest::newRow("Escape moves on") << Strokes{key(Qt::Key_Escape)} << "3C" << 0x99 << kBlack << 6;
    QTest::newRow("F2 moves on") << Strokes{key(Qt::Key_F2)} << "3C" << 0x99 << kBlack << 6;
    QTest::newRow("Insert moves on") << Strokes{key(Qt::Key_Insert)} << "3C" << 0x99 << kBlack << 6;
    // A modifier key alone neither writes nor moves. Qt reports a modifier
    // key's press with its own bit flipped: given here with the bit, each
    // comes as a screen reader's copy of the key does, without it.
    QTest::newRow("Caps Lock stays") << Strokes{key(Qt::Key_CapsLock)} << "3C" << 0x99 << kBlack << 5;
    QTest::newRow("Shift stays") << Strokes{key(Qt::Key_Shift)} << "3C" << 0x99 << kBlack << 5;
    QTest::newRow("Shift without its bit stays")
        << Strokes{key(Qt::Key_Shift, Qt::ShiftModifier)} << "3C" << 0x99 << kBlack << 5;
    QTest::newRow("Ctrl without its bit stays")
        << Strokes{key(Qt::Key_Control, Qt::ControlModifier)} << "3C" << 0x99 << kBlack << 5;
    QTest::newRow("Alt without its bit stays")
        << Strokes{key(Qt::Key_Alt, Qt::AltModifier)} << "3C" << 0x99 << kBlack << 5;
    QTest::newRow("Meta without its bit stays")
        << Strokes{key(Qt::Key_Meta, Qt::MetaModifier)} << "3C" << 0x99 << kBlack << 5;
    QTest::newRow("AltGr stays") << Strokes{key(Qt::Key_AltGr)} << "3C" << 0x99 << kBlack << 5;
    QTest::newRow("left Super stays") << Strokes{key(Qt::Key_Super_L)} << "3C" << 0x99 << kBlack << 5;
    QTest::newRow("right Super stays") << Strokes{key(Qt::Key_Super_R)} << "3C" << 0x99 << kBlack << 5;
    // If Ctrl moved the focus, the e would land in cell 6 and byte 5 would stay 07.
    QTest::newRow("Ctrl without its bit keeps a half-typed byte")
        << Strokes{character('7'), key(Qt::Key_Control, Qt::ControlModifier), character('e')} << "7E" << 0x7E
        << kBlue << 6;
    // Space makes a character like G does, yet it moves on where G stays.
    QTest::newRow("Space moves on") << Strokes{character(' ')} << "3C" << 0x99 << kBlack << 6;
    // With a typed digit in the cell Enter does not move on: it writes 07 again and the focus
    // stays on cell 5.
    QTest::newRow("7 then Enter rewrites the typed byte")
        << Strokes{character('7'), key(Qt::Key_Return)} << "7" << 0x07 << kBlue << 5;
    // The same holds for a cell emptied by Backspace: 0 is written again and the focus stays.
    QTest::newRow("Backspace then Enter rewrites 0")
        << Strokes{key(Qt::Key_Backspace), key(Qt::Key_Return)} << "" << 0x00 << kBlue << 5;
    QTest::newRow("Shift+A writes") << Strokes{character('A', Qt::ShiftModifier)} << "A" << 0x0A << kBlue << 5;
    QTest::newRow("Shift+A, Shift+B") << Strokes{character('A', Qt::ShiftModifier), character('B', Qt::ShiftModifier)}
                                      << "AB" << 0xAB << kBlue << 6;
    QTest::newRow("Shift+G is refused") << Strokes{character('G', Qt::ShiftModifier)} << "3C" << 0x99 << kBlack << 5;
    // The refused G leaves no trace of an edit, so Enter acts as on an untouched cell and moves
    // on.
    QTest::newRow("Shift+G, Enter moves on") << Strokes{character('G', Qt::ShiftModifier), key(Qt::Key_Return)} << "3C"
                                             << 0x99 << kBlack << 6;
    // With Ctrl held a digit is no typing, so neither the text nor the file changes.
    QTest::newRow("Ctrl+1 writes nothing") << Strokes{character('1', Qt::ControlModifier)} << "3C" << 0x99 << kBlack
                                           << 5;
    // The text comes from the clipboard set in editKeys(). Pasting changes the cell alone: the
    // file keeps 99 and the colour stays black.
    QTest::newRow("Ctrl+V pastes only") << Strokes{character('v', Qt::ControlModifier)} << "5E" << 0x99 << kBlack << 5;
    // Unlike Backspace, Delete empties the cell without writing a 0.
    QTest::newRow("Delete removes only") << Strokes{key(Qt::Key_Delete)} << "" << 0x99 << kBlack << 5;
}

void TestFrmMainEdit::editKeys()
{
    QFETCH(Strokes, strokes);
    QFETCH(QString, text);
    QFETCH(int, byte);
    QFETCH(QColor, colour);
    QFETCH(int, focusCell);

    // Set for the Ctrl+V row, and before the window exists, so that whatever the clipboard held
    // earlier plays no part.
    QGuiApplication::clipboard()->setText(QStringLiteral("5E"));
    frmMain window(QString{}, withoutReRead()); // no re-read may show the byte changed below
    QVERIFY(showActive(window));
    const QString path = openCopy(window, fixtureBytes(20));
    const std::vector<CellBox *> cells = txtByte(window);
    // The click selects 3C as a whole; the rows count on that, as the first digit has to replace
    // it.
    QTest::mouseClick(cells[5], Qt::LeftButton);
    // Where no file watch sees it, so that no re-read shows it either.
    QVERIFY(storeThroughSharedMap(path, 5, "\x99"));

    for (const Stroke &stroke : strokes)
        type(window, stroke);

    QCOMPARE(cells[5]->text(), text);
    // Both sides are brought to unsigned char: where char is signed the byte 99 reads as -103 and
    // would not equal the column's 0x99.
    QCOMPARE(static_cast<unsigned char>(byteOnDisk(path, 5)), static_cast<unsigned char>(byte));
    QCOMPARE(textColorOf(cells[5]), colour);
    QCOMPARE(focused(), cells[static_cast<std::size_t>(focusCell)]);
    // The neighbours keep their colour, even cell 6 when the focus has moved onto it.
    QCOMPARE(textColorOf(cells[4]), kBlack);
    QCOMPARE(textColorOf(cells[6]), kBlack);
    // Edits overwrite in place, so the file must not grow or shrink.
    QCOMPARE(bytesOnDisk(path).size(), 20);
    QVERIFY(!window.page().isKeyBusy());
}

void TestFrmMainEdit::refusedCharacterKeepsTheSelection_data()
{
    QTest::addColumn<QString>("character");

    QTest::newRow("g") << QStringLiteral("g");
    QTest::newRow("Z") << QStringLiteral("Z");
    QTest::newRow("\u00e9") << QStringLiteral("\u00e9");
    // Qt's number parsing accepts a leading plus, so a check by conversion alone would let it
    // through.
    QTest::newRow("a sign") << QStringLiteral("+");
}

void TestFrmMainEdit::refusedCharacterKeepsTheSelection()
{
    QFETCH(QString, character);

    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    const QString path = openCopy(window, fixtureBytes(20));
    CellBox *cell = txtByte(window)[5];
    QTest::mouseClick(cell, Qt::LeftButton);
    // textEdited is emitted for changes by the user and not for setText. A count of 0 thus shows
    // that the character was kept out, not let in and taken back.
    QSignalSpy edits(cell, &QLineEdit::textEdited);

    // Sent as a QString, which carries the accented letter as it is; type() would squeeze it into
    // a char.
    QTest::sendKeyEvent(QTest::Press, window.windowHandle(), Qt::Key_unknown, character, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window.windowHandle(), Qt::Key_unknown, character, Qt::NoModifier);
    QCOMPARE(cell->text(), QStringLiteral("3C"));
    QCOMPARE(cell->selectedText(), QStringLiteral("3C"));
    QCOMPARE(edits.count(), 0);
    QCOMPARE(focused(), cell);
    // The whole file is compared, so a write to a wrong offset would show as well.
    QCOMPARE(bytesOnDisk(path), fixtureBytes(20));

    // The next digit replaces the byte as if nothing had come between.
    type(window, QStringLiteral("7"));
    QCOMPARE(byteOnDisk(path, 5), '\x07');
}

void TestFrmMainEdit::pasteTakesOnlyHexDigits_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("text"); // the cell's after Ctrl+V

    // Pasted text keeps its case, while a typed byte ends up in capitals.
    QTest::newRow("two digits") << QStringLiteral("5e") << QStringLiteral("5e");
    QTest::newRow("one digit") << QStringLiteral("7") << QStringLiteral("7");
    QTest::newRow("letters past F") << QStringLiteral("zz") << QStringLiteral("3C");
    // One bad character refuses the whole paste: the 4 in front of it does not get in either.
    QTest::newRow("a digit and a letter past F") << QStringLiteral("4g") << QStringLiteral("3C");
    // A blank is not trimmed off but counts as a bad character.
    QTest::newRow("a digit and a blank") << QStringLiteral("4 ") << QStringLiteral("3C");
    QTest::newRow("an accented letter") << QStringLiteral("\u00e9") << QStringLiteral("3C");
}

void TestFrmMainEdit::pasteTakesOnlyHexDigits()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, text);

    QGuiApplication::clipboard()->setText(clipboard);
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    const QString path = openCopy(window, fixtureBytes(20));
    const std::vector<CellBox *> cells = txtByte(window);
    QTest::mouseClick(cells[5], Qt::LeftButton);

    type(window, character('v', Qt::ControlModifier));
    QCOMPARE(cells[5]->text(), text);
    // Enter writes what was pasted, or nothing and moves on.
    type(window, key(Qt::Key_Return));
    // Starts from the untouched file. For the clipboard "7" the expected byte 5 becomes 07, for
    // "5e" it becomes 5E, and a refused paste leaves 3C.
    QByteArray expected = fixtureBytes(20);
    if (text != QLatin1String("3C"))
        expected[5] = static_cast<char>(text.toInt(nullptr, 16));
    QCOMPARE(bytesOnDisk(path), expected);
}

void TestFrmMainEdit::clickSelectsWholeText()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    const QString path = openCopy(window, fixtureBytes(20));
    CellBox *cell = txtByte(window)[9]; // shows 40

    // Two pixels from the right edge, where a plain line edit would just put its cursor behind the
    // text and select nothing.
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(cell->width() - 2, cell->height() / 2));
    QCOMPARE(focused(), cell);
    QCOMPARE(cell->selectedText(), QStringLiteral("40"));

    // With the 40 selected the 1 replaces it; without the selection it would meet a full cell.
    type(window, QStringLiteral("1"));
    QCOMPARE(cell->text(), QStringLiteral("1"));
    QCOMPARE(byteOnDisk(path, 9), '\x01');
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0009    file size: 20 bytes"));
}

// Completes the byte in the last cell of a page, where the next cell to focus lies on the
// following page.
void TestFrmMainEdit::lastCellMovesToNextPage()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    // 200 bytes reach beyond the 64 cells of the first page and fill the second one, offsets 64 to
    // 127.
    const QString path = openCopy(window, fixtureBytes(200));
    const std::vector<CellBox *> cells = txtByte(window);
    QTest::mouseClick(cells[63], Qt::LeftButton);
    QCOMPARE(cells[63]->text(), QStringLiteral("76"));

    type(window, QStringLiteral("12"));

    QCOMPARE(byteOnDisk(path, 63), '\x12');
    // The window moves by a whole page, from 0 to 64, and not by a row.
    QCOMPARE(window.page().topOffset(), 64);
    QCOMPARE(focused(), cells[0]);
    // Cell 0 now shows offset 64: 37 + 40 = 77 in hex.
    QCOMPARE(cells[0]->text(), QStringLiteral("77"));
    QCOMPARE(cells[0]->selectedText(), QStringLiteral("77"));
    // The same cell that took the 12 now shows offset 127: 37 + 7F = B6 in hex.
    QCOMPARE(cells[63]->text(), QStringLiteral("B6"));
    QCOMPARE(rowLabels(window), (QStringList{"0040", "0050", "0060", "0070"}));
    QCOMPARE(textColorOf(cells[63]), kBlack); // the page move reset the colours
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0040    file size: 200 bytes"));
    QVERIFY(!window.page().isKeyBusy());
}

// Types into a cell beyond the end of the file; the gap up to it has to be filled.
void TestFrmMainEdit::typingPastTheEndExtendsFile()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    const QString path = openCopy(window, fixtureBytes(20));
    const std::vector<CellBox *> cells = txtByte(window);
    QTest::mouseClick(cells[40], Qt::LeftButton);
    // Grey marks a cell past the end: offset 40, or 28 hex, in a file of 20 bytes.
    QCOMPARE(textColorOf(cells[40]), kGrey);
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0028    file size: 20 bytes"));

    // Press and release are sent apart to show that file and status line have changed before the
    // key is let go.
    QTest::keyPress(window.windowHandle(), '5');
    // The file now ends right behind the typed byte, 40 + 1 = 41, and offsets 20 to 39 are zeros.
    QCOMPARE(bytesOnDisk(path).size(), 41);
    QCOMPARE(bytesOnDisk(path).mid(20, 20), QByteArray(20, '\0'));
    QCOMPARE(byteOnDisk(path, 40), '\x05');
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0028    file size: 41 bytes"));
    QTest::keyRelease(window.windowHandle(), '5');
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0028    file size: 41 bytes"));
    QCOMPARE(textColorOf(cells[40]), kBlue);

    // The byte exists by now, so the second digit changes it in place and the size stays 41.
    type(window, QStringLiteral("6"));
    QCOMPARE(bytesOnDisk(path).size(), 41);
    QCOMPARE(byteOnDisk(path, 40), '\x56');
    QCOMPARE(cells[40]->text(), QStringLiteral("56"));
    QCOMPARE(focused(), cells[41]);
    QCOMPARE(textColorOf(cells[30]), kGrey); // until the next colour reset
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0029    file size: 41 bytes"));
}

// Without a file the first digit has to open one by itself, put the byte at the cell's offset and
// leave page and focus as they were.
void TestFrmMainEdit::firstKeyWithoutFileOpensScratchFile()
{
    frmMain window(QString{}, withoutReRead());
    const QString scratch = QCoreApplication::applicationDirPath() + QStringLiteral("/temp.bin");
    // Set up before the file is written, so that a check failing anywhere below still removes it.
    const RemoveOnExit removeScratch{scratch};
    // Leftover content, to show below that the click leaves it alone and the first key discards
    // it.
    QVERIFY(writeBytes(scratch, "an old scratch file"));
    QVERIFY(showActive(window));
    const std::vector<CellBox *> cells = txtByte(window);
    QTest::mouseClick(cells[3], Qt::LeftButton);
    // No file held yet.
    QCOMPARE(window.windowTitle(), QStringLiteral("Korvan"));
    QVERIFY(picInfo(window)->isVisible());
    QCOMPARE(bytesOnDisk(scratch), QByteArray("an old scratch file"));
    QVERIFY(!timerReReadFile(window)->isActive());

    type(window, QStringLiteral("9"));

    // Three zeros lead up to cell 3, and none of the old text is left. The length is given because
    // the literal would otherwise end at its first zero.
    QCOMPARE(bytesOnDisk(scratch), QByteArray("\x00\x00\x00\x09", 4));
    QVERIFY2(window.windowTitle().endsWith(QStringLiteral("/temp.bin")), qPrintable(window.windowTitle()));
    QVERIFY(picInfo(window)->isHidden());
    // Opened for the re-read, which waits while the byte is half typed.
    QVERIFY(timerEnableReReadTimer(window)->isActive());
    QCOMPARE(window.page().topOffset(), 0);
    QCOMPARE(focused(), cells[3]);
    QCOMPARE(cells[3]->text(), QStringLiteral("9"));
    QCOMPARE(textColorOf(cells[3]), kBlue);
    // The filler zeros belong to the file by now, but their cells keep the grey of bytes past the
    // end.
    QCOMPARE(cells[2]->text(), QStringLiteral("00"));
    QCOMPARE(textColorOf(cells[2]), kGrey);
    QCOMPARE(lblStatus1(window)->text(), QStringLiteral("selected: 0003    file size: 4 bytes"));

    // Opened once: the next key goes on in the same file.
    type(window, QStringLiteral("1"));
    // The 9 typed before is still the first digit: 9 * 16 + 1 = 91 hex. Had the file been opened
    // afresh, the byte would be 01.
    QCOMPARE(bytesOnDisk(scratch), QByteArray("\x00\x00\x00\x91", 4));
    QCOMPARE(focused(), cells[4]);
}

void TestFrmMainEdit::scratchFolderWritableIsKept()
{
    QTemporaryDir program;
    QVERIFY(program.isValid());
    // A usable program folder comes back unchanged, with no turn to the user's data.
    QCOMPARE(korvan::scratchFolder(program.path()), program.path());
}

void TestFrmMainEdit::scratchFolderMissingFallsBackToUserData()
{
    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());
    // Nothing creates this path, so the program folder is missing together with its parents.
    const QString missingProgram = dataHome.filePath(QStringLiteral("no/such/program"));
    const QString folder = scratchFolderWithDataHome(missingProgram, dataHome.path());

    QCOMPARE(folder, dataHome.path() + QStringLiteral("/Korvan/Korvan"));
    // Nothing in the test makes this folder, so scratchFolder has to create it before returning
    // it.
    QVERIFY(QFileInfo(folder).isDir());
}

void TestFrmMainEdit::scratchFolderReadOnlyFallsBackToUserData()
{
    // Root may write whatever the permission bits say, so the folder would not count as read-only;
    // the test is handed to a user without that right.
    if (runningAsRoot()) {
        rerunAsNobody(*this);
        return;
    }
    QTemporaryDir program;
    QTemporaryDir dataHome;
    QVERIFY(program.isValid() && dataHome.isValid());
    // Read and enter, but no write: the folder can be found and listed, yet no file can be created
    // in it.
    QVERIFY(QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString folder = scratchFolderWithDataHome(program.path(), dataHome.path());
    // Given back before the checks, because a failing check returns at once and would leave the
    // folder read-only.
    QVERIFY(QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    QCOMPARE(folder, dataHome.path() + QStringLiteral("/Korvan/Korvan"));
    QVERIFY(QFileInfo(folder).isDir());
}

// A dropped folder has a path but no bytes to edit: typing must neither change the cells nor
// create anything on disk.
void TestFrmMainEdit::folderPathWritesNothing()
{
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    const QString target = folder.filePath(QStringLiteral("a folder"));
    QVERIFY(QDir().mkpath(target));
    dropFile(window, target);
    QVERIFY2(window.windowTitle().endsWith(QStringLiteral(" [cannot open]")), qPrintable(window.windowTitle()));
    const std::vector<CellBox *> cells = txtByte(window);
    QTest::mouseClick(cells[5], Qt::LeftButton);

    // The digit is taken back: the cell shows 00 in grey again and keeps the focus, as after any
    // first digit.
    QCOMPARE(typeInto(window, cells[5], QStringLiteral("7")), (AfterKey{"00", kGrey, cells[5]}));
    // The second digit meets a full cell with nothing selected; the byte is done.
    QCOMPARE(typeInto(window, cells[5], QStringLiteral("f")), (AfterKey{"00", kGrey, cells[6]}));
    QVERIFY(QFileInfo(target).isDir());
    // No file may have been made inside the folder either, such as a scratch file for the refused
    // digit.
    QVERIFY(QDir(target).isEmpty());
    QVERIFY(!window.page().isKeyBusy());
    // Nothing typed stands in a cell: the re-read goes on.
    QVERIFY(timerReReadFile(window)->isActive());
    // This timer runs while a byte is half typed, as the scratch file test shows; here no typed
    // text is left to wait for.
    QVERIFY(!timerEnableReReadTimer(window)->isActive());
}

void TestFrmMainEdit::offsetOutsideRangeWritesNothing_data()
{
    // Page starts that Ctrl+G reaches (7FFFFFF8, FFFFFFF0).
    QTest::addColumn<int>("topOffset");
    QTest::addColumn<int>("cell");
    // 2147483640 + 8 = 2147483648, one more than a signed 32-bit number holds.
    QTest::newRow("cell 8 past the 32-bit range") << 2147483640 << 8;
    // 2147483640 + 7 = 2147483647 still fits, but a file holding that byte would be 2147483648
    // bytes long, which does not.
    QTest::newRow("cell 7 at the highest offset") << 2147483640 << 7;
    // -16 + 3 = -13: the cell lies before the start of the file.
    QTest::newRow("negative page start") << -16 << 3;
}

void TestFrmMainEdit::offsetOutsideRangeWritesNothing()
{
    QFETCH(int, topOffset);
    QFETCH(int, cell);
    const QString path = writeFixture(folder, QStringLiteral("edit.bin"), fixtureBytes(20));
    korvan::StartOptions options = withoutReRead();
    // The start option leads to the same page without any keys for Ctrl+G, which would mix with
    // the typing under test.
    options.lStartOffset = topOffset;
    frmMain window(path, options);
    QVERIFY(showActive(window));
    // Keeps handling events until the page has reached its start, so that the click below meets
    // the right cells.
    QTRY_COMPARE(window.page().topOffset(), topOffset);
    const std::vector<CellBox *> cells = txtByte(window);
    CellBox *target = cells[static_cast<std::size_t>(cell)];
    QTest::mouseClick(target, Qt::LeftButton);

    type(window, QStringLiteral("7"));
    QCOMPARE(target->text(), QStringLiteral("00"));
    // Blue marks a typed byte. The test asks just that the cell is not blue and leaves its other
    // colour open.
    QVERIFY(textColorOf(target) != kBlue);
    QCOMPARE(focused(), target);

    type(window, QStringLiteral("f"));
    QCOMPARE(target->text(), QStringLiteral("00"));
    QVERIFY(textColorOf(target) != kBlue);
    // The refused first digit put 00 back in full, so the second one meets a finished byte and
    // moves on. The cells used are far from the last one, so cell + 1 is a valid index.
    QCOMPARE(focused(), cells[static_cast<std::size_t>(cell) + 1]);
    QCOMPARE(bytesOnDisk(path), fixtureBytes(20));
    QVERIFY(!window.page().isKeyBusy());
}

// A file that can be read but not written shows its bytes, and typing leaves both cell and file as
// they were.
void TestFrmMainEdit::readOnlyFileWritesNothing()
{
    // For root the missing write permission would not count, and the file would open for writing.
    if (runningAsRoot()) {
        rerunAsNobody(*this);
        return;
    }
    frmMain window(QString{}, withoutReRead());
    QVERIFY(showActive(window));
    const QString path = folder.filePath(QStringLiteral("read-only.bin"));
    QVERIFY(writeBytes(path, fixtureBytes(20)));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    dropFile(window, path);
    QVERIFY2(window.windowTitle().endsWith(QStringLiteral(" [read-only]")), qPrintable(window.windowTitle()));
    const std::vector<CellBox *> cells = txtByte(window);
    QTest::mouseClick(cells[5], Qt::LeftButton);

    // The cell goes back to the file's own 3C in black, where the dropped folder gave 00 in grey.
    QCOMPARE(typeInto(window, cells[5], QStringLiteral("7")), (AfterKey{"3C", kBlack, cells[5]}));
    // The second digit moves the focus although nothing was written, so typing runs on through the
    // cells as usual.
    QCOMPARE(typeInto(window, cells[5], QStringLiteral("f")), (AfterKey{"3C", kBlack, cells[6]}));
    QCOMPARE(bytesOnDisk(path), fixtureBytes(20));
    QVERIFY(!window.page().isKeyBusy());
}

QTEST_MAIN(TestFrmMainEdit)
#include "tst_frmmain_edit.moc"
