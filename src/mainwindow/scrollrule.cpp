/*
 * Turns a scroll bar value into a row move by comparing it with the last one seen.
 */
#include "mainwindow/scrollrule.h"

namespace korvan {

ScrollDecision decideScroll(int value, int seenLast)
{
    // Tested before any comparison, so reaching an end moves no row.
    if (value == 0)
        return {RowMove::None, kScrollTopRest, kScrollTopRest};
    if (value == kScrollMax)
        return {RowMove::None, kScrollBottomRest, kScrollBottomRest};
    RowMove move = RowMove::None;
    if (value < seenLast)
        move = RowMove::Back;
    else if (value > seenLast)
        move = RowMove::On;
    return {move, std::nullopt, value};
}

}
