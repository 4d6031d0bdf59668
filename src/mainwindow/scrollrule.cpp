#include "mainwindow/scrollrule.h"

#include <cerrno>
#include <cstdlib>

namespace korvan {

namespace {

long long tagNumber(const std::string &tag)
{
    errno = 0;
    const long long number = std::strtoll(tag.c_str(), nullptr, 10);
    return errno == 0 ? number : 0;
}

}

ScrollDecision decideScroll(int value, const std::string &tag)
{
    if (value == 0)
        return {RowMove::None, kScrollTopRest, std::to_string(kScrollTopRest)};
    if (value == kScrollMax)
        return {RowMove::None, kScrollBottomRest, std::to_string(kScrollBottomRest)};
    const long long seen = tagNumber(tag);
    RowMove move = RowMove::None;
    if (value < seen)
        move = RowMove::Back;
    else if (value > seen)
        move = RowMove::On;
    return {move, std::nullopt, std::to_string(value)};
}

}
