// HiDPI: the factor the desktop asks windows to be drawn at, in quarter steps, and the
// pictures drawn for it. Layout units stay as the layout writes them; a window at factor 2
// has twice as many pixels each way, and its pictures come from resources made for that
// factor (at 1.5, from those made for 2, scaled down).
#pragma once

#include <string>

#include "UIScale.h"
#include "UIValues.h"
#include "windows.h"

namespace toolkit {

// The largest factor pictures are drawn for.
constexpr int kMaxPictureFactor = 4;

// Where GDK_SCALE (a whole number of 1 or more) or GDK_DPI_SCALE (a positive number) is
// set, their product (each 1 when unset); else the X server's Xft.dpi divided by 96; else
// 1. To the nearest quarter, 1 to 4; read once per process.
ScaleFactor DisplayScale();
// The same from given values, for tests: null when unset, `xftDpi` 0 when unset.
ScaleFactor DisplayScaleFrom(const char* gdkScale, const char* gdkDpiScale, double xftDpi);

// The resource type of a picture drawn for `factor`: "png" at 1, "png2X" at 2, and so on.
std::wstring ScaledPictureType(const std::wstring& restype, int factor);

// The variant of picture `name` to draw at `scale`: the module's picture for the smallest
// factor at least `scale` that it has, else its largest, and that factor (1 when there is
// none at all).
PictureName ScaledPicture(HINSTANCE module, const PictureName& name, ScaleFactor scale,
                          int* factor);

}  // namespace toolkit
