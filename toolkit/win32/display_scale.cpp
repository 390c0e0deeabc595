/*
 * Makes the process DPI aware and turns a window's or the screen's DPI into a ScaleFactor, falling
 * back to older calls where newer ones are missing.
 */
#include "display_scale.h"

namespace toolkit {
namespace {

// Newer user32 calls, looked up so that the program still starts on systems without them.
template <class Function>
Function User32(const char* name) {
    // Null when user32 lacks the export, so callers test the result. Nothing checks that Function
    // matches the real signature.
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

void BecomeDpiAware() {
    // The static's initializer runs once; later calls do nothing.
    static const bool done = [] {
        using SetContext = BOOL(WINAPI*)(HANDLE);
        if (auto set = User32<SetContext>("SetProcessDpiAwarenessContext")) {
            // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else the first version.
            if (set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))) ||
                set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3))))
                return true;
        }
        using SetAware = BOOL(WINAPI*)();
        if (auto set = User32<SetAware>("SetProcessDPIAware")) set();
        return true;
    }();
    static_cast<void>(done);
}

ScaleFactor WindowScale(HWND window) {
    using ForWindow = UINT(WINAPI*)(HWND);
    if (window) {
        // A DPI of 0 falls through to the screen's. 144 gives 144 / 96 = 1.5.
        if (auto forWindow = User32<ForWindow>("GetDpiForWindow"))
            if (UINT dpi = forWindow(window)) return ScaleFactor::ForDpi(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return ScaleFactor::ForDpi(dpi);
}

}  // namespace toolkit
