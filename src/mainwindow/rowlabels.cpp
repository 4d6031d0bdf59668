/*
 * Makes and updates the labels beside and above the cells. The constructor creates the first row's
 * label and the headers, place adds the other rows, and show writes the page's offsets into them.
 * Rows must be placed before show for it to reach them.
 */
#include "mainwindow/rowlabels.h"

#include "mainwindow/formdesign.h"
#include "mainwindow/page.h"
#include "support/controls.h"
#include "support/designfonts.h"
#include "support/hexnumbers.h"

namespace korvan {

RowLabels::RowLabels(QWidget *window) : window(window)
{
    lblOFFSET.push_back(form::newRowLabel(window, 0));
    lblOFFSET[0]->show();
    for (int column = 0; column < kRowLength; ++column)
        lblOFFSET_UP.push_back(form::newColumnHeader(window, column));
}

std::array<int, kRowLength> RowLabels::headerWidths() const
{
    std::array<int, kRowLength> widths{};
    for (std::size_t column = 0; column < widths.size(); ++column)
        widths[column] = lblOFFSET_UP[column]->width();
    return widths;
}

void RowLabels::place(const GridLayout &grid)
{
    for (const RowLabelPlace &row : grid.rowLabels) {
        // The vector's size is the new row's index: 1 on the first pass, since the constructor
        // made row 0.
        AutoSizeLabel *label = form::newRowLabel(window, lblOFFSET.size());
        label->move(label->x(), row.top);
        label->setCaption(QString::fromStdString(offsetToHex(row.offset)));
        label->show();
        lblOFFSET.push_back(label);
    }
    if (!grid.complete)
        return;
    for (std::size_t column = 0; column < lblOFFSET_UP.size(); ++column)
        lblOFFSET_UP[column]->move(grid.headerLefts[column], lblOFFSET_UP[column]->y());
}

void RowLabels::show(const Page &page)
{
    std::vector<std::string> labels;
    // The page needs at least count() rows, because rowLabel throws past its last one.
    for (std::int16_t row = 0; row < count(); ++row)
        labels.push_back(page.rowLabel(row));
    for (std::size_t row = 0; row < lblOFFSET.size() && row < labels.size(); ++row)
        lblOFFSET[row]->setCaption(QString::fromStdString(labels[row]));
    if (needsSmallRowFace(labels))
        useSmallFace();
}

void RowLabels::useSmallFace()
{
    // The first label stands for all of them, so the face is switched only once.
    if (!lblOFFSET.front()->hasDesignFace())
        return;
    const QFont small = smallFontsFont();
    for (AutoSizeLabel *label : lblOFFSET)
        label->setFaceAndFit(small);
}

}
