/*
 * Offset sums that would leave the signed range come back empty instead of wrapping, and row moves
 * build on that.
 */
#include "mainwindow/pagemath.h"

namespace korvan {

std::optional<std::int32_t> cellOffset(std::int32_t topOffset, std::int32_t index)
{
    std::int32_t sum = 0;
    if (__builtin_add_overflow(topOffset, index, &sum))
        return std::nullopt;
    return sum;
}

std::int32_t offsetAfterRowBack(std::int32_t topOffset)
{
    if (topOffset <= 0)
        return 0;
    // The offset is positive here, so this cannot overflow; 5 gives -11, which becomes 0.
    const std::int32_t back = topOffset - kRowLength;
    return back < 0 ? 0 : back;
}

std::int32_t offsetAfterRowOn(std::int32_t topOffset)
{
    // 7FFFFFF8 plus 16 has no sum, so the page stays at 7FFFFFF8.
    return cellOffset(topOffset, kRowLength).value_or(topOffset);
}

bool isInsideFile(std::int32_t offset, std::int64_t fileSize)
{
    return offset >= 0 && offset < fileSize;
}

std::optional<std::int16_t> add16(std::int16_t a, std::int16_t b)
{
    std::int16_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

}
