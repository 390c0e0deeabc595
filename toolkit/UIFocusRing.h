// The pixels of the keyboard focus cue and of a tooltip's place, worked out once for both
// drivers: each turns them into its own pictures and windows.
#pragma once

#include <cstdint>
#include <vector>

#include "UIRender.h"
#include "UIScale.h"
#include "windows.h"

namespace toolkit {

// The ring's colour (red, green, blue) and opacity at its full pixels.
constexpr DWORD kFocusRingColor = 0xFFFFFF;
constexpr int kFocusRingOpacity = 235;

// The opacity (0 to 255) of each device pixel of a ring drawn at `scale` inside a box of
// width × height device pixels, row by row: a band 2 layout units wide (at least 2
// pixels, a whole number of them) along the edge, round when `round` (a circle in a square
// box), else with corners of 3 layout units; its edges are smoothed.
std::vector<uint8_t> FocusRingMask(int width, int height, bool round, ScaleFactor scale);

// Where a tooltip of `tip` goes for a control at `anchor`, all in the same coordinates
// (the screen's): below the anchor `gap` away, else to its right, its left, or above it,
// the first place that lies inside `area` and doesn't cover `keepClear`; below (or above,
// where the area ends) when none does. Kept inside `area` sideways.
POINT PlaceToolTip(SIZE tip, const RECT& anchor, const RECT& keepClear, const RECT& area, int gap);

}  // namespace toolkit
