// HiDPI on Windows: the process is per-monitor DPI aware, and a window is drawn at the whole
// factor its monitor's DPI gives (DPI / 96 rounded down, 1 to 4). Places stay in layout units.
#pragma once

#include <windows.h>

namespace toolkit {

// Asks for per-monitor DPI awareness (version 2 where the system has it) once, before the
// first window; systems without it keep their own scaling.
void BecomeDpiAware();
// The factor for a DPI.
int ScaleForDpi(UINT dpi);
// The factor of the monitor `window` is on, or of the system's DPI for a null window.
int WindowScale(HWND window);

}  // namespace toolkit
