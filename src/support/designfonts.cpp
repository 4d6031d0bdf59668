/*
 * Builds the fonts of the design, leaving it to Qt to substitute a face that is not installed.
 */
#include "support/designfonts.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace korvan {

QFont fixedsysFont()
{
    QFont font(QStringLiteral("Fixedsys"), 9);
    font.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the font actually matched, so a proportional substitute is noticed here
    // and the system's fixed-pitch font is used.
    if (QFontInfo(font).fixedPitch())
        return font;
    QFont fallback = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fallback.setPointSize(9);
    return fallback;
}

QFont verdanaFont(qreal pointSize, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont smallFontsFont()
{
    QFont font(QStringLiteral("Small Fonts"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(7);
    return font;
}

}
