// Focus moves among a window's cells, while the window is active and before
// it is; a key applied to a cell changes it as the text box's own handling does.
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include "mainwindow/cellbox.h"
#include "support/testkit.h"

namespace {

struct Fixture {
    QWidget window;
    CellBox *first = new CellBox(0, &window);
    CellBox *second = new CellBox(1, &window);
    QSignalSpy arrivals{second, &CellBox::focusArrived};
};

// A cell whose keys take the text box's own handling, as the standard.
class PlainCell : public CellBox
{
public:
    using CellBox::CellBox;

    void applyPlainKey(QKeyEvent *event) { QLineEdit::keyPressEvent(event); }
    bool cellEvent(QEvent *event) { return CellBox::event(event); }
    bool plainEvent(QEvent *event) { return QLineEdit::event(event); }
};

// What a key left of a cell: its text, caret, selection and edits told.
struct Applied {
    QString text;
    int cursor = 0;
    int selectionStart = -1;
    QString selected;
    qsizetype edits = 0;
    bool bAccepted = false;

    bool operator==(const Applied &other) const
    {
        return text == other.text && cursor == other.cursor && selectionStart == other.selectionStart
               && selected == other.selected && edits == other.edits && bAccepted == other.bAccepted;
    }
};

char *toString(const Applied &applied)
{
    return QTest::toString(QStringLiteral("\"%1\" caret %2 selected \"%3\" from %4, %5 edits, %6")
                               .arg(applied.text)
                               .arg(applied.cursor)
                               .arg(applied.selected)
                               .arg(applied.selectionStart)
                               .arg(applied.edits)
                               .arg(applied.bAccepted ? "accepted" : "ignored"));
}

template <typename Apply>
Applied applied(CellBox &cell, const QString &text, int selectionStart, int selectionLength, int key,
                Qt::KeyboardModifiers modifiers, const QString &character, Apply apply)
{
    cell.setText(text);
    if (selectionLength > 0)
        cell.setSelection(selectionStart, selectionLength);
    else
        cell.setCursorPosition(selectionStart);
    QSignalSpy edits(&cell, &QLineEdit::textEdited);
    QKeyEvent event(QEvent::KeyPress, key, modifiers, character);
    event.setAccepted(false);
    apply(&event);
    return {cell.text(), cell.cursorPosition(), cell.selectionStart(), cell.selectedText(), edits.count(),
            event.isAccepted()};
}

}

class TestCellBox : public QObject
{
    Q_OBJECT

private slots:
    void moveInActiveWindowArrivesOnce();
    void moveBeforeActivationArrivesAtOnceAndNotAgain();
    void keyAppliedAsTheTextBoxAppliesIt_data();
    void keyAppliedAsTheTextBoxAppliesIt();
    void shortcutLeftAsTheTextBoxLeavesIt_data();
    void shortcutLeftAsTheTextBoxLeavesIt();
    void cellLeftWhileInactiveShowsNoSelection_data();
    void cellLeftWhileInactiveShowsNoSelection();
};

void TestCellBox::moveInActiveWindowArrivesOnce()
{
    Fixture fixture;
    fixture.first->setFocus();
    QVERIFY(testkit::showActive(fixture.window));
    CellBox::moveFocus(fixture.window, *fixture.second);
    QVERIFY(fixture.second->hasFocus());
    QCOMPARE(fixture.arrivals.count(), 1);
    QCOMPARE(fixture.arrivals.at(0).at(0).value<std::int16_t>(), std::int16_t{1});
}

void TestCellBox::moveBeforeActivationArrivesAtOnceAndNotAgain()
{
    Fixture fixture;
    CellBox::moveFocus(fixture.window, *fixture.second);
    // Keys may come before the activation: the cell has arrived for them.
    QCOMPARE(fixture.arrivals.count(), 1);
    QVERIFY(testkit::showActive(fixture.window));
    QTRY_VERIFY(fixture.second->hasFocus());
    // The activation brings the window back to the cell; no second arrival.
    QCOMPARE(fixture.arrivals.count(), 1);
}

void TestCellBox::keyAppliedAsTheTextBoxAppliesIt_data()
{
    QTest::addColumn<QString>("text");
    // The caret, or with a length the selection's start.
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("character");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("a digit into an empty cell") << "" << 0 << 0 << int(Qt::Key_5) << none << "5";
    QTest::newRow("the second digit") << "5" << 1 << 0 << int(Qt::Key_A) << none << "a";
    QTest::newRow("a digit before the first") << "5" << 0 << 0 << int(Qt::Key_B) << none << "b";
    QTest::newRow("a digit over the whole byte") << "3F" << 0 << 2 << int(Qt::Key_C) << shift << "C";
    QTest::newRow("a digit over one of two") << "3F" << 1 << 1 << int(Qt::Key_0) << none << "0";
    QTest::newRow("a digit into a full cell") << "3F" << 2 << 0 << int(Qt::Key_1) << none << "1";
    QTest::newRow("a digit at the start of a full cell") << "3F" << 0 << 0 << int(Qt::Key_1) << none << "1";
    QTest::newRow("a digit of the keypad") << "" << 0 << 0 << int(Qt::Key_7) << keypad << "7";
    QTest::newRow("a digit with Ctrl") << "" << 0 << 0 << int(Qt::Key_5) << ctrl << "5";
    QTest::newRow("a digit with Alt") << "4" << 1 << 0 << int(Qt::Key_5) << alt << "5";
    QTest::newRow("a letter that is no digit") << "4" << 1 << 0 << int(Qt::Key_G) << none << "g";
    QTest::newRow("a space") << "4" << 1 << 0 << int(Qt::Key_Space) << none << " ";
    QTest::newRow("two characters in one key") << "" << 0 << 0 << int(Qt::Key_A) << none << "ab";
    QTest::newRow("a move") << "3F" << 1 << 0 << int(Qt::Key_Left) << none << "";
}

void TestCellBox::keyAppliedAsTheTextBoxAppliesIt()
{
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, character);

    QWidget window;
    PlainCell cell(0, &window);
    const Applied byCell = applied(cell, text, selectionStart, selectionLength, key, modifiers, character,
                                   [&cell](QKeyEvent *event) { cell.applyKey(event); });
    const Applied byTextBox = applied(cell, text, selectionStart, selectionLength, key, modifiers, character,
                                      [&cell](QKeyEvent *event) { cell.applyPlainKey(event); });
    QCOMPARE(byCell, byTextBox);
}

void TestCellBox::shortcutLeftAsTheTextBoxLeavesIt_data()
{
    keyAppliedAsTheTextBoxAppliesIt_data();
    QTest::newRow("a digit with Shift on the keypad")
        << "" << 0 << 0 << int(Qt::Key_7) << (Qt::ShiftModifier | Qt::KeypadModifier) << "7";
    QTest::newRow("Ctrl+C") << "3F" << 0 << 2 << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << "\x03";
}

// A key the cell takes is none of the window's shortcuts, and only then.
void TestCellBox::shortcutLeftAsTheTextBoxLeavesIt()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, character);

    QWidget window;
    PlainCell cell(0, &window);
    cell.setText(text);
    QKeyEvent byCell(QEvent::ShortcutOverride, key, modifiers, character);
    byCell.setAccepted(false);
    cell.cellEvent(&byCell);
    QKeyEvent byTextBox(QEvent::ShortcutOverride, key, modifiers, character);
    byTextBox.setAccepted(false);
    cell.plainEvent(&byTextBox);
    QCOMPARE(byCell.isAccepted(), byTextBox.isAccepted());
}

void TestCellBox::cellLeftWhileInactiveShowsNoSelection_data()
{
    QTest::addColumn<bool>("leftWithTheWindow");
    QTest::newRow("arrived before the activation") << false;
    QTest::newRow("left with the window") << true;
}

// An inactive window's cells get no focus-out: the cell left would go on
// showing its byte selected beside the cell moved to.
void TestCellBox::cellLeftWhileInactiveShowsNoSelection()
{
    QFETCH(bool, leftWithTheWindow);
    Fixture fixture;
    QWidget other;
    fixture.first->setText(QStringLiteral("00"));
    fixture.second->setText(QStringLiteral("01"));
    if (leftWithTheWindow)
        QVERIFY(testkit::showActive(fixture.window));
    CellBox::moveFocus(fixture.window, *fixture.first);
    fixture.first->selectWholeText();
    if (leftWithTheWindow) {
        QVERIFY(testkit::showActive(other));
        QTRY_VERIFY(!fixture.first->hasFocus());
        // The window left keeps the cell's selection for its return.
        QVERIFY(fixture.first->hasSelectedText());
    }
    CellBox::moveFocus(fixture.window, *fixture.second);
    fixture.second->selectWholeText();
    QVERIFY(!fixture.first->hasSelectedText());
    QVERIFY(fixture.second->hasSelectedText());
}

QTEST_MAIN(TestCellBox)
#include "tst_cellbox.moc"
