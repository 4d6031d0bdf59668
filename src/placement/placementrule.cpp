/*
 * Converts window coordinates between pixels and twips, decides what part of a placement is worth
 * storing, and keeps windows within the screen. Restoring a coordinate uses countsAsNumber,
 * clampToScreen and twipsToPixels in that order, while besideWithoutCovering builds on keepInside
 * and works in pixels throughout.
 */
#include "placement/placementrule.h"

#include <cmath>

namespace korvan {

long long pixelsToTwips(int pixels)
{
    // Widened first, as 200 million pixels times 15 would not fit an int.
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
    // Rounds to the nearest, halves away from zero: 22 twips give 1 pixel, 22.5 give 2.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

bool countsAsNumber(bool converted, float value)
{
    return converted && std::isfinite(value);
}

int keepInside(int start, int length, int areaStart, int areaLength)
{
    // The last start at which the span still fits. In an area from 0 of 1920, a span of 400 wanted
    // at 1800 goes to 1520; one of 2500 has -580 here and goes to 0.
    const long long highest = static_cast<long long>(areaStart) + areaLength - length;
    if (start > highest)
        return static_cast<int>(highest < areaStart ? areaStart : highest);
    return start < areaStart ? areaStart : start;
}

float clampToScreen(float coordinate, float screenExtent)
{
    if (coordinate < 0.0f)
        return 0.0f;
    // A screen of 1920 pixels is 28800 twips, so the limit is 27300, or pixel 1820.
    const float highest = screenExtent - kOnScreenTwips;
    if (coordinate > highest)
        return highest;
    return coordinate;
}

namespace {

bool fitsInside(const Frame &frame, const Frame &area)
{
    return frame.left >= area.left && frame.top >= area.top
           && static_cast<long long>(frame.left) + frame.width <= static_cast<long long>(area.left) + area.width
           && static_cast<long long>(frame.top) + frame.height <= static_cast<long long>(area.top) + area.height;
}

}

Frame besideWithoutCovering(const Frame &owner, int width, int height, const Frame &area)
{
    constexpr int gap = 8;
    const int top = keepInside(owner.top, height, area.top, area.height);
    const int left = keepInside(owner.left, width, area.left, area.width);
    // In order of preference, as the first that fits is taken.
    const Frame places[] = {
        {owner.left + owner.width + gap, top, width, height},
        {owner.left - gap - width, top, width, height},
        {left, owner.top + owner.height + gap, width, height},
        {left, owner.top - gap - height, width, height},
    };
    for (const Frame &place : places)
        if (fitsInside(place, area))
            return place;
    // No side had room, so the window may cover part of the owner here.
    return {keepInside(places[0].left, width, area.left, area.width), top, width, height};
}

}
