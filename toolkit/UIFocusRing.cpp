#include "UIFocusRing.h"

#include <algorithm>
#include <cmath>

#include "UIValues.h"

namespace toolkit {
namespace {

// Signed distance from (x, y) to a rounded rectangle centred on the origin with half sizes
// hx, hy and corner radius r: negative inside.
double RoundedBoxDistance(double x, double y, double hx, double hy, double r) {
    const double qx = std::fabs(x) - (hx - r), qy = std::fabs(y) - (hy - r);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - r;
}

}  // namespace

std::vector<uint8_t> FocusRingMask(int width, int height, bool round, ScaleFactor scale) {
    std::vector<uint8_t> mask;
    if (width <= 0 || height <= 0) return mask;
    mask.resize(static_cast<size_t>(width) * height);
    const double hx = width / 2.0, hy = height / 2.0;
    const double t = std::min<double>(scale.Thickness(2, 2), std::min(hx, hy));
    const double r =
        round ? std::min(hx, hy) : std::min<double>(scale.ToDevice(3), std::min(hx, hy));
    const double ri = std::max(0.0, r - t);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double px = x + 0.5 - hx, py = y + 0.5 - hy;
            const double outer = RoundedBoxDistance(px, py, hx, hy, r);
            const double inner = RoundedBoxDistance(px, py, hx - t, hy - t, ri);
            // Covered inside the outer edge and outside the inner one, half a pixel soft.
            const double cover =
                std::clamp(0.5 - outer, 0.0, 1.0) * std::clamp(0.5 + inner, 0.0, 1.0);
            mask[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>(std::lround(cover * kFocusRingOpacity));
        }
    }
    return mask;
}

POINT PlaceToolTip(SIZE tip, const RECT& anchor, const RECT& keepClear, const RECT& area, int gap) {
    const LONG sideways = std::max(area.left, std::min(anchor.left, area.right - tip.cx));
    const POINT below{sideways, anchor.bottom + gap};
    const POINT above{sideways, anchor.top - gap - tip.cy};
    const POINT candidates[] = {
        below, {anchor.right + gap, anchor.top}, {anchor.left - gap - tip.cx, anchor.top}, above};
    for (const POINT& at : candidates) {
        const RECT placed{at.x, at.y, at.x + tip.cx, at.y + tip.cy};
        const bool inside = placed.left >= area.left && placed.top >= area.top &&
                            placed.right <= area.right && placed.bottom <= area.bottom;
        if (inside && IsEmpty(Intersect(placed, keepClear))) return at;
    }
    return below.y + tip.cy <= area.bottom ? below : above;
}

}  // namespace toolkit
