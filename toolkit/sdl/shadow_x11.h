// The drop shadow: a separate, click-through ARGB window kept just below the main window
// and a few pixels larger. It needs a compositing manager to be seen as a shadow, so it is
// made only where one runs (the X server's _NET_WM_CM_S<screen> selection has an owner).
#pragma once

#include <SDL.h>

#include <memory>

#include "UIDriver.h"
#include "windows.h"

namespace toolkit {

class Shadow {
public:
    // Null off X11, without a compositing manager, or for a size of 0 or less.
    static std::unique_ptr<Shadow> Create(SDL_Window* owner, const ShadowStyle& style);
    // Whether the running X server has a compositing manager.
    static bool CompositorRunning(SDL_Window* window);
    ~Shadow();

    // Puts the shadow where the window is now on the screen (asked of the server, which
    // knows of moves SDL hasn't heard of yet), shown or hidden as the window is. With
    // `onlyIfMoved` nothing is sent to the server when it hasn't moved.
    void Follow(bool onlyIfMoved = false);

private:
    struct X11;
    Shadow(SDL_Window* owner, const ShadowStyle& style, std::unique_ptr<X11> x11);
    void Paint(int width, int height);

    SDL_Window* owner_;
    ShadowStyle style_;
    std::unique_ptr<X11> x11_;
    int paintedWidth_ = 0, paintedHeight_ = 0;
    int placedX_ = 0, placedY_ = 0;
    bool mapped_ = false;
};

// Opacity (0..255) of the shadow at `distance` pixels from the window's edge (measured to a
// pixel's centre; round the corners, to the corner itself), for a shadow reaching `size`
// pixels: `darkness` at the edge, falling off softly (quadratically) to nothing at `size`.
int ShadowAlpha(double distance, int size, int darkness);

}  // namespace toolkit
