#include "mainwindow/cellbox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "mainwindow/frmMain.h"

CellBox::CellBox(frmMain *owner, std::int16_t index, QWidget *parent)
    : QLineEdit(parent), form(owner), cellIndex(index)
{
    connect(this, &QLineEdit::textChanged, this, [this] { form->txtByte_Change(cellIndex); });
}

void CellBox::applyKey(QKeyEvent *event)
{
    if (!moveCaretToAnEnd(event))
        QLineEdit::keyPressEvent(event);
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
    form->txtByte_KeyDown(this, event);
}

void CellBox::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    form->txtByte_KeyUp(cellIndex);
}

void CellBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // A click reaches the line edit after its focus arrival and would put the
    // caret where it landed: the selection is made again after the press.
    selectAfterClick = event->reason() == Qt::MouseFocusReason;
    form->txtByte_GotFocus(cellIndex);
}

void CellBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (selectAfterClick) {
        selectAfterClick = false;
        setSelection(0, static_cast<int>(text().size()));
    }
}
