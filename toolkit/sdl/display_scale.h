// HiDPI: the factor the desktop asks windows to be drawn at, in quarter steps. Layout units
// stay as the layout writes them; a window at factor 2 has twice as many pixels each way, and
// its pictures come from resources made for that factor (at 1.5, from those made for 2,
// scaled down: ScaledPicture in UIResources.h).
#pragma once

#include "UIScale.h"

namespace toolkit {

// Where GDK_SCALE (a whole number of 1 or more) or GDK_DPI_SCALE (a positive number) is
// set, their product (each 1 when unset); else the X server's Xft.dpi divided by 96; else
// 1. To the nearest quarter, 1 to 4; read once per process.
ScaleFactor DisplayScale();
// The same from given values, for tests: null when unset, `xftDpi` 0 when unset.
ScaleFactor DisplayScaleFrom(const char* gdkScale, const char* gdkDpiScale, double xftDpi);

}  // namespace toolkit
