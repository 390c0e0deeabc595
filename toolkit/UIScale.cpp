/*
 * Converts between layout units and device pixels with a factor held as 4 to 16 quarters. The
 * conversions use 64-bit integers and one floor division, so rounding follows the same rule on
 * both sides of zero.
 */
#include "UIScale.h"

#include <algorithm>
#include <cmath>

namespace toolkit {
namespace {

// Division rounding towards minus infinity.
LONG FloorDiv(long long a, long long b) {
    long long q = a / b;
    // C++ division truncates towards zero: -5 / 4 gives -1, which is lowered to -2 here.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<LONG>(q);
}

}  // namespace

ScaleFactor ScaleFactor::FromQuarters(int quarters) {
    return ScaleFactor(std::clamp(quarters, kMinQuarters, kMaxQuarters));
}

ScaleFactor ScaleFactor::FromValue(double factor) {
    // Written as a negation so that NaN, which fails every ordering comparison, is caught too.
    if (!(factor > 0) || !std::isfinite(factor)) return ScaleFactor();
    return FromQuarters(static_cast<int>(std::floor(factor * 4 + 0.5)));
}

ScaleFactor ScaleFactor::ForDpi(double dpi) { return FromValue(dpi / 96.0); }

LONG ScaleFactor::ToDevice(LONG v) const {
    // Adding 2 quarters before the division rounds halves up: at 1.25, 2 gives 12 / 4 = 3 and -2
    // gives -8 / 4 = -2.
    return FloorDiv(static_cast<long long>(v) * quarters_ + 2, 4);
}

RECT ScaleFactor::ToDevice(const RECT& r) const {
    return {ToDevice(r.left), ToDevice(r.top), ToDevice(r.right), ToDevice(r.bottom)};
}

SIZE ScaleFactor::ToDevice(SIZE s) const { return {ToDevice(s.cx), ToDevice(s.cy)}; }

LONG ScaleFactor::ToLayout(LONG v) const {
    // The unit u with round(u × f) <= v < round((u + 1) × f): u × q <= 4v + 1.
    return FloorDiv(4LL * v + 1, quarters_);
}

POINT ScaleFactor::ToLayout(POINT p) const { return {ToLayout(p.x), ToLayout(p.y)}; }

SIZE ScaleFactor::ToLayoutSize(SIZE device) const {
    // This is v × 4 / q + 1/2 over a common denominator: at 1.5, 100 gives 806 / 12, so 67.
    auto nearest = [this](LONG v) { return FloorDiv(8LL * v + quarters_, 2LL * quarters_); };
    return {nearest(device.cx), nearest(device.cy)};
}

RECT ScaleFactor::LayoutCovering(const RECT& device) const {
    if (device.right <= device.left || device.bottom <= device.top) return {0, 0, 0, 0};
    // Right and bottom are exclusive, so the last pixel inside is converted and one unit added. At
    // 1.25 a right edge of 3 gives ToLayout(2) + 1 = 2.
    return {ToLayout(device.left), ToLayout(device.top), ToLayout(device.right - 1) + 1,
            ToLayout(device.bottom - 1) + 1};
}

// Negating twice turns floor into ceiling: at 1.25, 6 pixels give -FloorDiv(-24, 5) = 5.
LONG ScaleFactor::ToLayoutCeil(LONG device) const { return -FloorDiv(-4LL * device, quarters_); }

int ScaleFactor::Thickness(int layout, int minimum) const {
    return std::max<int>(minimum, ToDevice(layout));
}

int ScaleFactor::PictureFactor(const std::function<bool(int)>& has, int largest) const {
    int best = 1;
    for (int k = 2; k <= largest; ++k) {
        if (!has(k)) continue;
        best = k;
        if (k * 4 >= quarters_) break;  // the first one at least as large
    }
    // Factor 1 itself is enough up to 1.
    return quarters_ <= kMinQuarters ? 1 : best;
}

}  // namespace toolkit
