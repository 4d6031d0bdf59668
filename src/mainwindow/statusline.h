#pragma once
// The status line: a line of text drawn as a label draws it, where a new
// text paints again only the columns that changed. The offset selected
// changes at every move of the focus, and a whole line of glyphs painted
// again each time cost a typed key more than the rest of its painting.

#include <QString>
#include <QWidget>

class StatusLine : public QWidget {
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent);

    QString text() const { return shown; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The characters a paint of part of the line draws, and where they start.
    struct Piece {
        QString text;
        qreal left = 0;
    };

    QRect changedArea(const QString &before, const QString &after) const;

    Piece pieceOver(const QRect &area) const;

    QString shown;
};
