#include "mainwindow/statusline.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <string_view>

#include "mainwindow/textchange.h"

namespace {

std::u16string_view unitsOf(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The advance of the character at `at` (a surrogate pair is one), and where
// the next one starts.
qreal advanceAt(const QFontMetricsF &metrics, const QString &text, qsizetype &at)
{
    if (text.at(at).isHighSurrogate() && at + 1 < text.size()) {
        at += 2;
        return metrics.horizontalAdvance(text.mid(at - 2, 2));
    }
    return metrics.horizontalAdvance(text.at(at++));
}

// Each character's own advance: cheaper than laying the text out, and what a
// text of this face is laid out by.
qreal advance(const QFontMetricsF &metrics, const QString &text, std::size_t from, std::size_t to)
{
    qreal width = 0;
    for (auto at = static_cast<qsizetype>(from); at < static_cast<qsizetype>(to);)
        width += advanceAt(metrics, text, at);
    return width;
}

}

StatusLine::StatusLine(QWidget *parent) : QWidget(parent)
{
}

void StatusLine::setText(const QString &text)
{
    if (text == shown)
        return;
    const QRect changed = changedArea(shown, text);
    shown = text;
    update(changed);
}

QRect StatusLine::changedArea(const QString &before, const QString &after) const
{
    const korvan::TextChange change = korvan::textChange(unitsOf(before), unitsOf(after));
    const QFontMetricsF metrics(font());
    const std::size_t beforeEnd = static_cast<std::size_t>(before.size()) - change.suffix;
    const std::size_t afterEnd = static_cast<std::size_t>(after.size()) - change.suffix;
    const qreal left = advance(metrics, after, 0, change.prefix);
    const qreal beforeWidth = advance(metrics, before, change.prefix, beforeEnd);
    const qreal afterWidth = advance(metrics, after, change.prefix, afterEnd);
    // A middle of another width moves what follows it.
    const qreal right = beforeWidth == afterWidth ? left + afterWidth : width();
    // Glyphs reach past their advance, and pairs may be kerned.
    const qreal margin = metrics.maxWidth();
    return QRectF(left - margin, 0, right - left + 2 * margin, height()).toAlignedRect() & rect();
}

StatusLine::Piece StatusLine::pieceOver(const QRect &area) const
{
    // Every character whose glyph may reach into the area, laid out alone
    // from where the whole line puts it: laying out all of the line for a
    // few columns cost more than the rest of a key's painting.
    const QFontMetricsF metrics(font());
    const qreal margin = metrics.maxWidth();
    Piece piece;
    qreal x = 0;
    qsizetype at = 0;
    while (at < shown.size()) {
        qsizetype next = at;
        const qreal width = advanceAt(metrics, shown, next);
        if (x + width + margin > area.left())
            break;
        x += width;
        at = next;
    }
    piece.left = x;
    qsizetype end = at;
    while (end < shown.size() && x <= area.right() + margin)
        x += advanceAt(metrics, shown, end);
    piece.text = shown.mid(at, end - at);
    return piece;
}

void StatusLine::paintEvent(QPaintEvent *event)
{
    // As a label draws its plain text, so the line looks as the design's label.
    const Piece piece = pieceOver(event->rect());
    QPainter painter(this);
    painter.translate(piece.left, 0);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextForceLeftToRight, option.palette,
                          isEnabled(), piece.text, QPalette::WindowText);
}
