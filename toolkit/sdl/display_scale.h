// HiDPI: the whole factor the desktop asks windows to be drawn at, and the pictures drawn
// for it. Layout units stay as the layout writes them; a window at factor 2 has twice as
// many pixels each way, and its pictures come from resources made for that factor.
#pragma once

#include <string>

#include "UIValues.h"
#include "windows.h"

namespace toolkit {

// The largest factor the toolkit draws at; a desktop asking for more gets this.
constexpr int kMaxDisplayScale = 4;

// GDK_SCALE when it is a whole number of 1 or more, else the X server's Xft.dpi divided
// by 96 and rounded down, else 1; read once per process.
int DisplayScale();
// The same from given values, for tests: `gdkScale` null when unset, `xftDpi` 0 when unset.
int DisplayScaleFrom(const char* gdkScale, double xftDpi);

// The resource type of a picture drawn for `factor`: "png" at 1, "png2X" at 2, and so on.
std::wstring ScaledPictureType(const std::wstring& restype, int factor);

// The variant of picture `name` to draw at `scale`: the module's picture for the largest
// factor up to `scale` that it has, and that factor (1 when there is none at all).
PictureName ScaledPicture(HINSTANCE module, const PictureName& name, int scale, int* factor);

}  // namespace toolkit
