#include "mainwindow/statusline.h"

#include <QFontMetrics>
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
    // Each character's own advance: cheaper than laying the text out, and
    // what a text of this face is laid out by.
    const QFontMetricsF metrics(font());
    const auto advance = [&metrics](const QString &text, std::size_t from, std::size_t to) {
        qreal width = 0;
        for (auto at = static_cast<qsizetype>(from); at < static_cast<qsizetype>(to); ++at)
            width += text.at(at).isSurrogate() ? metrics.horizontalAdvance(text.mid(at++, 2))
                                               : metrics.horizontalAdvance(text.at(at));
        return width;
    };
    const std::size_t beforeEnd = static_cast<std::size_t>(before.size()) - change.suffix;
    const std::size_t afterEnd = static_cast<std::size_t>(after.size()) - change.suffix;
    const qreal left = advance(after, 0, change.prefix);
    const qreal beforeWidth = advance(before, change.prefix, beforeEnd);
    const qreal afterWidth = advance(after, change.prefix, afterEnd);
    // A middle of another width moves what follows it.
    const qreal right = beforeWidth == afterWidth ? left + afterWidth : width();
    // Glyphs reach past their advance, and pairs may be kerned.
    const qreal margin = metrics.maxWidth();
    return QRectF(left - margin, 0, right - left + 2 * margin, height()).toAlignedRect() & rect();
}

void StatusLine::paintEvent(QPaintEvent *)
{
    // As a label draws its plain text, so the line looks as the design's label.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextForceLeftToRight, option.palette,
                          isEnabled(), shown, QPalette::WindowText);
}
