#pragma once
// Window placement arithmetic: positions are stored in twips (15 to a pixel at
// 96 dpi) and pulled back onto the screen when restored.

namespace korvan {

constexpr int kTwipsPerPixel = 15;

// How much of a window's top left region must stay on the screen, in twips.
constexpr float kOnScreenTwips = 1500.0f;

long long pixelsToTwips(int pixels);

// What a close stores of the window's placement.
enum class StoredPlacement { Nothing, SizeOnly, PositionAndSize };

// Only a placement the window really had: nothing before the window system
// has shown it (its position is then the one asked for, or none), nothing while
// it is minimized, maximized or full screen; where the platform never reports
// a window's position (native Wayland) the stored position stays as it is.
StoredPlacement placementToStore(bool shownByWindowSystem, bool inNormalState, bool platformReportsPosition);

// Nearest pixel of an on-screen coordinate in twips.
int twipsToPixels(float twips);

// Whether a stored text converted to single precision gives a coordinate:
// the conversion must have succeeded and the value must be finite.
bool countsAsNumber(bool converted, float value);

// A left (top) pulled back against the screen's width (height), both in twips:
// below 0 gives 0, beyond extent - 1500 gives extent - 1500.
float clampToScreen(float coordinate, float screenExtent);

// Where a span of `length` pixels wanted at `start` begins once it is kept
// inside the area from `areaStart` of `areaLength`: moved in as little as
// needed, and to the area's start when it is longer than the area.
int keepInside(int start, int length, int areaStart, int areaLength);

// A window's frame on the screen, in pixels.
struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Where a tool window's frame of `width` by `height` goes beside the main
// window's frame so that it covers none of it, inside the screen's area: to
// the right, else to the left, else below, else above; where none fits, to
// the right, kept inside the area. Its top left corner.
Frame besideWithoutCovering(const Frame &owner, int width, int height, const Frame &area);

}
