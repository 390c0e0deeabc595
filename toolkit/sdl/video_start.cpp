#include "video_start.h"

#include <SDL.h>

#include <cstring>

#include "font_lookup.h"
#include "posted_message.h"

namespace toolkit {
namespace {

// Without a display SDL falls back to drivers that show nothing, and a window there would
// wait unseen for ever. Such a driver counts only when it was asked for by name
// (SDL_VIDEODRIVER), as off-screen tests do; with no display named at all SDL isn't even
// asked, so that its probes print nothing.
bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = SDL_getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool ShowsRealWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver) return false;
    if (asked && *asked) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

}  // namespace

bool StartVideo() {
    WarmUpFontLookup();  // on its own thread, while SDL connects to the display
    // The software renderer: GL costs time and memory at start and buys nothing here.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (!DisplayNamed() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    if (!ShowsRealWindows()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (!RegisterPostedMessages()) return false;
    // The window system's own events, to see a button release meant for a window manager.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

bool IsWaylandVideo() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

}  // namespace toolkit
