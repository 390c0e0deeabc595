// HiDPI on Windows: the process is per-monitor DPI aware, and a window is drawn at the factor
// its monitor's DPI gives (DPI / 96 in quarter steps, 1 to 4). Places stay in layout units.
#pragma once

#include <windows.h>

#include "UIScale.h"

namespace toolkit {

// Asks for per-monitor DPI awareness (version 2 where the system has it) once, before the
// first window; systems without it keep their own scaling.
void BecomeDpiAware();
// The factor of the monitor `window` is on, or of the system's DPI for a null window.
ScaleFactor WindowScale(HWND window);

}  // namespace toolkit
