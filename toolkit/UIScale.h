// The scale factor a window is drawn at: device pixels per layout unit, in quarter steps
// (1, 1.25, 1.5, ... 4). Everything the model knows stays in layout units; a driver turns
// places into device pixels and the pointer's position back with these rules, so that both
// drivers put every edge on the same pixel.
#pragma once

#include <functional>

#include "windows.h"

namespace toolkit {

class ScaleFactor {
public:
    static constexpr int kMinQuarters = 4;   // 1
    static constexpr int kMaxQuarters = 16;  // 4

    constexpr ScaleFactor() = default;
    // Clamped to 1..4.
    static ScaleFactor FromQuarters(int quarters);
    // The nearest quarter step (halves round up), clamped to 1..4; anything not a positive
    // finite number is 1.
    static ScaleFactor FromValue(double factor);
    // DPI / 96: 120 gives 1.25, 144 gives 1.5, 192 gives 2.
    static ScaleFactor ForDpi(double dpi);

    int Quarters() const { return quarters_; }
    double Value() const { return quarters_ / 4.0; }
    bool operator==(ScaleFactor other) const { return quarters_ == other.quarters_; }
    bool operator!=(ScaleFactor other) const { return quarters_ != other.quarters_; }

    // A place or an edge: round(v × factor). Edges are rounded each on its own, so
    // rectangles that meet in layout units meet on the screen too.
    LONG ToDevice(LONG v) const;
    RECT ToDevice(const RECT& r) const;
    SIZE ToDevice(SIZE s) const;
    // The layout unit whose device pixels hold device pixel `v` (the pointer's position).
    LONG ToLayout(LONG v) const;
    POINT ToLayout(POINT p) const;
    // A size of the system's (a window's client area) in layout units, to the nearest.
    SIZE ToLayoutSize(SIZE device) const;
    // The smallest layout rectangle whose device pixels cover `device` (what to repaint).
    RECT LayoutCovering(const RECT& device) const;
    // A device measure in layout units, rounded up (a text's extent, which must fit).
    LONG ToLayoutCeil(LONG device) const;
    // A line `layout` units thick: a whole number of device pixels, at least `minimum`.
    int Thickness(int layout, int minimum = 1) const;

    // The artwork to draw from: the smallest factor of `available` (1 always counts) at
    // least this one, so that pictures are only ever scaled down; else the largest there
    // is. `has(k)` says whether pictures drawn for factor k (2, 3, ...) exist.
    int PictureFactor(const std::function<bool(int)>& has, int largest) const;

private:
    explicit constexpr ScaleFactor(int quarters) : quarters_(quarters) {}
    int quarters_ = kMinQuarters;
};

}  // namespace toolkit
