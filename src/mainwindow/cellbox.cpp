#include "mainwindow/cellbox.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>

#include "mainwindow/hextext.h"

namespace {

// A character that is no hexadecimal digit, typed or pasted, never enters
// the cell: the text box keeps its text and selection, and tells no edit.
class CellTextValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &) const override
    {
        return korvan::isCellText(input.toStdString()) ? Acceptable : Invalid;
    }
};

}

CellBox::CellBox(std::int16_t index, QWidget *parent)
    : QLineEdit(parent), cellIndex(index)
{
    setValidator(new CellTextValidator(this));
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { emit typedInto(cellIndex, text); });
}

void CellBox::showText(const QString &text)
{
    // Qt drops a line edit's selection on every setText, even of the same
    // text; a cell waiting with its byte selected must keep it, or the next
    // digit typed would be refused.
    if (this->text() == text)
        return;
    const bool wholeTextSelected = hasSelectedText() && selectedText() == this->text();
    setText(text);
    if (wholeTextSelected)
        selectAll();
}

void CellBox::selectWholeText()
{
    setSelection(0, static_cast<int>(text().size()));
}

void CellBox::applyKey(QKeyEvent *event)
{
    if (!moveCaretToAnEnd(event) && !insertTypedDigit(event))
        QLineEdit::keyPressEvent(event);
}

bool CellBox::isTypedDigit(const QKeyEvent &event) const
{
    // Held alone, these three leave a character to the text; Ctrl, Alt and
    // Meta, or two at once, leave the key to the text box's own handling.
    const Qt::KeyboardModifiers held = event.modifiers();
    const QString typed = event.text();
    return !isReadOnly() && typed.size() == 1 && korvan::isCellText(typed.toStdString())
           && (held == Qt::NoModifier || held == Qt::ShiftModifier || held == Qt::KeypadModifier);
}

bool CellBox::insertTypedDigit(QKeyEvent *event)
{
    // A hexadecimal digit goes in as the text box's own handling of the key
    // puts it (over the selection, within the length, through the
    // validator), without first comparing the key with each of its some forty
    // editing shortcuts: those comparisons cost a typed digit more than the
    // rest of its handling in the text box.
    if (!isTypedDigit(*event))
        return false;
    insert(event->text());
    event->accept();
    return true;
}

bool CellBox::event(QEvent *event)
{
    // A digit is no shortcut of the window: the cell takes it, as the text
    // box decides too, without the comparisons.
    if (event->type() == QEvent::ShortcutOverride && isTypedDigit(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

bool CellBox::moveCaretToAnEnd(const QKeyEvent *event)
{
    // Qt's key bindings take Ctrl+Home and the like for other moves, or for
    // none; here Home and End go to the start or end of the text whatever is
    // held, and with Shift they move the end of the selection.
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    if (event->key() == Qt::Key_Home)
        home(extend);
    else if (event->key() == Qt::Key_End)
        end(extend);
    else
        return false;
    return true;
}

void CellBox::keyPressEvent(QKeyEvent *event)
{
    emit keyPressed(this, event);
}

void CellBox::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    emit keyReleased(cellIndex);
}

void CellBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The window coming back is no move between controls: caret and a
    // half-typed digit stay as they were.
    const bool comesBackWithWindow = event->reason() == Qt::ActiveWindowFocusReason && leftWithWindow;
    leftWithWindow = false;
    if (!comesBackWithWindow)
        emit focusArrived(cellIndex);
}

void CellBox::moveFocus(QWidget &window, QWidget &control)
{
    // Its arrival when the window comes back is a move. Without the focus
    // it gets no focus-out either, and would go on showing its byte
    // selected beside the cell moved to.
    if (auto *left = qobject_cast<CellBox *>(window.focusWidget())) {
        left->leftWithWindow = false;
        if (left != &control && !left->hasFocus())
            left->deselect();
    }
    control.setFocus();
    if (auto *cell = qobject_cast<CellBox *>(&control); cell != nullptr && !cell->hasFocus())
        cell->arriveBeforeActivation();
}

void CellBox::arriveBeforeActivation()
{
    // An inactive window gets its focus arrival only at activation, and keys
    // may come first: on Wayland the compositor sends them as it gives the
    // window the keyboard, and Qt activates the window a round trip later,
    // handing the keys meanwhile to the control that is to have the focus.
    // So the cell arrives now, and the activation brings the window back to
    // it as it is then, no new arrival: a digit typed before stays.
    leftWithWindow = true;
    emit focusArrived(cellIndex);
}

void CellBox::focusOutEvent(QFocusEvent *event)
{
    // Also a leave with the window: a window of the program's own that comes
    // up (About) moves the focus into itself as it activates, for no reason
    // of the window system's. The text box then keeps its selection, as it
    // does when its window is left.
    const QWidget *next = QApplication::focusWidget();
    leftWithWindow = event->reason() == Qt::ActiveWindowFocusReason || (next != nullptr && next->window() != window());
    QFocusEvent windowLeave(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QLineEdit::focusOutEvent(leftWithWindow ? &windowLeave : event);
}

// A click puts the caret where it lands; the cell's byte is selected again,
// so that the next digit replaces it, whether or not the click brought the focus.
void CellBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    selectWholeText();
}

void CellBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    selectWholeText();
}
