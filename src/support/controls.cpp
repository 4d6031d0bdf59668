#include "support/controls.h"

#include <QFontMetrics>
#include <QPalette>

#include "support/designfonts.h"

namespace korvan {

namespace {
constexpr int kDesignCharWidth = 8;
constexpr int kDesignLineHeight = 15;
}

QColor toQColor(textcolour::Rgb colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

void setTextColor(QWidget *control, const QColor &color)
{
    // Setting a palette costs even when it changes nothing, and renders and
    // colour resets ask for the colour a cell has already most of the time.
    // Selected text keeps the colour too: a red or blue byte in the cell that
    // has the focus must look red or blue.
    QPalette palette = control->palette();
    if (palette.color(QPalette::Text) == color && palette.color(QPalette::WindowText) == color
        && palette.color(QPalette::HighlightedText) == color)
        return;
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::HighlightedText, color);
    control->setPalette(palette);
}

QColor textColorOf(const QWidget *control)
{
    return control->palette().color(QPalette::Text);
}

AutoSizeLabel::AutoSizeLabel(QWidget *parent)
    : QLabel(parent)
{
    setFont(fixedsysFont());
    setAlignment(Qt::AlignCenter);
    // A six-digit row label lies over the first cell of its row; a click
    // there must reach the cell.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AutoSizeLabel::setCaption(const QString &caption)
{
    setText(caption);
    fitCaption();
}

void AutoSizeLabel::setFaceAndFit(const QFont &font)
{
    designFace = false;
    setFont(font);
    fitCaption();
}

void AutoSizeLabel::fitCaption()
{
    const int characters = static_cast<int>(text().size());
    if (designFace) {
        resize(kDesignCharWidth * characters + 1, kDesignLineHeight);
        return;
    }
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(text()) + 1, metrics.height());
}

}
