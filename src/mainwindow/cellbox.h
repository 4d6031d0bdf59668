#pragma once
// One byte cell of the grid: a two-character line edit that tells the window
// of its keys, focus arrivals and the user's edits.

#include <QLineEdit>
#include <cstdint>

class CellBox : public QLineEdit {
    Q_OBJECT
public:
    CellBox(std::int16_t index, QWidget *parent);

    std::int16_t index() const { return cellIndex; }

    // Lets the line edit act on the key as it would on its own.
    void applyKey(QKeyEvent *event);

    // Shows the page's text; a cell waiting with its byte selected keeps it
    // selected.
    void showText(const QString &text);
    // The whole text selected, as a focus arrival leaves it.
    void selectWholeText();
    // Moves the focus of `window` to `control`, a cell or another of its
    // controls, also while the window is inactive: then the cell left with the
    // window is not come back to, and shows no selection, and a cell moved to
    // arrives at once.
    static void moveFocus(QWidget &window, QWidget &control);

signals:
    // The window decides what the key does; the cell takes no key by itself.
    void keyPressed(CellBox *cell, QKeyEvent *event);
    void keyReleased(std::int16_t index);
    // A move of the focus to this cell (not the window coming back).
    void focusArrived(std::int16_t index);
    // The user changed the text: typing, pasting, an undo from the menu.
    void typedInto(std::int16_t index, const QString &text);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool moveCaretToAnEnd(const QKeyEvent *event);
    bool isTypedDigit(const QKeyEvent &event) const;
    bool insertTypedDigit(QKeyEvent *event);
    void arriveBeforeActivation();

    std::int16_t cellIndex;
    bool leftWithWindow = false;
};
