#pragma once
// What the windows' controls share: a text colour, and labels that take the
// size of their caption.

#include <QColor>
#include <QLabel>
#include <QString>

#include "support/textcolours.h"

namespace korvan {

QColor toQColor(textcolour::Rgb colour);

// The colour of the control's text, also where it is selected.
void setTextColor(QWidget *control, const QColor &color);
QColor textColorOf(const QWidget *control);

// A label that takes the size of its caption: 8 px a character and 15 px high
// in the design's fixed-pitch face, whatever face stands in for it; the
// metrics of the face in any other face. It takes no mouse input.
class AutoSizeLabel : public QLabel {
public:
    explicit AutoSizeLabel(QWidget *parent);

    void setCaption(const QString &caption);
    void setFaceAndFit(const QFont &font);
    bool hasDesignFace() const { return designFace; }

private:
    void fitCaption();

    bool designFace = true;
};

}
