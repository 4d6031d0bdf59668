/*
 * Converts window positions between pixels and twips, chooses which part of a placement is stored,
 * and pulls coordinates back into view, all from the arguments alone.
 */
#include "placement/placementrule.h"

#include <cmath>

namespace korvan {

long long pixelsToTwips(int pixels)
{
    return static_cast<long long>(pixels) * kTwipsPerPixel;
}

StoredPlacement placementToStore(bool shownByWindowSystem, bool inNormalState, bool platformReportsPosition)
{
    if (!shownByWindowSystem || !inNormalState)
        return StoredPlacement::Nothing;
    return platformReportsPosition ? StoredPlacement::PositionAndSize : StoredPlacement::SizeOnly;
}

int twipsToPixels(float twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

bool countsAsNumber(bool converted, float value)
{
    return converted && std::isfinite(value);
}

int keepInside(int start, int length, int areaStart, int areaLength)
{
    // Widened before adding, as the sum could pass the range of int. Start 1800, length 300 in an
    // area from 0 of 1920: highest is 1620, which is returned.
    const long long highest = static_cast<long long>(areaStart) + areaLength - length;
    if (start > highest)
        return static_cast<int>(highest < areaStart ? areaStart : highest);
    return start < areaStart ? areaStart : start;
}

float clampToScreen(float coordinate, float screenExtent)
{
    if (coordinate < 0.0f)
        return 0.0f;
    // 1920 pixels are 28800 twips, so highest is 27300, pixel 1820.
    const float highest = screenExtent - kOnScreenTwips;
    if (coordinate > highest)
        return highest;
    return coordinate;
}

}
