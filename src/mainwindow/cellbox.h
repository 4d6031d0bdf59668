#pragma once
// One byte cell of the grid: a two-character line edit that hands its key,
// focus and text notifications to the main window's handlers.

#include <QLineEdit>
#include <cstdint>

class frmMain;

class CellBox : public QLineEdit {
    Q_OBJECT
public:
    CellBox(frmMain *form, std::int16_t index, QWidget *parent);

    std::int16_t index() const { return cellIndex; }

    // Lets the line edit act on the key as it would on its own.
    void applyKey(QKeyEvent *event);

    // Shows text read from the file; until the user types into the cell again
    // it holds no byte of the user's.
    void showFileText(const QString &text);
    bool isTypedInto() const { return typedInto; }
    // The focus was moved while the window was inactive: its arrival when the
    // window comes back is a move.
    void forgetLeavingWithWindow() { leftWithWindow = false; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void selectWholeText();
    bool moveCaretToAnEnd(const QKeyEvent *event);

    frmMain *form;
    std::int16_t cellIndex;
    bool typedInto = false;
    bool leftWithWindow = false;
};
