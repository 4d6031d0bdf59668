#pragma once
// The design's font faces, with the nearest faces this system has.

#include <QFont>

namespace korvan {

QFont fixedsysFont();                           // the cells' and labels' fixed-pitch face, 9 pt
QFont verdanaFont(qreal pointSize, bool bold);  // the sans face of the hint and the About window
QFont smallFontsFont();                         // the small face of far row offsets, 7 pt

}
