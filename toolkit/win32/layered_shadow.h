// The drop shadow: a separate layered window that lets the pointer through, kept just behind
// the main window and a few pixels larger, painted once per size with per-pixel alpha.
#pragma once

#include <windows.h>

#include <memory>

#include "UIDriver.h"

namespace toolkit {

class Shadow {
public:
    // Null for a size of 0 or less, or when the shadow window can't be made.
    static std::unique_ptr<Shadow> Create(HWND owner, const ShadowStyle& style);
    ~Shadow();
    Shadow(const Shadow&) = delete;
    Shadow& operator=(const Shadow&) = delete;

    // Puts the shadow where the window is now, behind it, shown or hidden as the window is.
    void Follow();

private:
    Shadow(HWND owner, HWND window, const ShadowStyle& style);
    bool Paint(int width, int height, POINT at);

    HWND owner_;
    HWND window_;
    ShadowStyle style_;
    SIZE painted_{};
};

// Opacity (0..255) of the shadow at `distance` pixels outside the window's edge (measured to
// the nearest point of the window, so the corners come out round), for a shadow reaching
// `size` pixels: `darkness` at the edge, falling off smoothly to nothing at `size`.
int ShadowAlpha(double distance, int size, int darkness);

}  // namespace toolkit
