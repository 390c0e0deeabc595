// The small popup a tooltip shows in: a borderless SDL tooltip window (override-redirect on
// X11, so it takes no focus and no window manager frames it) with the text on a light
// background, placed by PlaceToolTip (UIFocusRing.h): below the control it belongs to, or
// beside or above it where below would leave the screen or cover the control's lines.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "UIRender.h"
#include "sdl_render.h"

namespace toolkit {

class ToolTipWindow {
public:
    ToolTipWindow(HINSTANCE module, ScaleFactor scale);
    ~ToolTipWindow();
    ToolTipWindow(const ToolTipWindow&) = delete;
    ToolTipWindow& operator=(const ToolTipWindow&) = delete;

    // Shows `text` (lines split at '\n') in `font` of `fonts`, near `anchor` and clear of
    // `keepClear` (may be empty): rectangles on the screen in device pixels.
    void Show(const std::wstring& text, const std::vector<TFontInfo>& fonts, int font,
              const RECT& anchor, const RECT& keepClear);
    // Gone until the next Show.
    void Close();
    // Draws it again, for an expose.
    void Paint();
    bool IsShown() const;
    bool Owns(Uint32 windowId) const;
    const std::wstring& Text() const;
    SDL_Window* Window() const;

private:
    HINSTANCE module_;
    ScaleFactor scale_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRender> render_;
    std::wstring text_;
    std::vector<std::wstring> lines_;
    int font_ = 0;
    int lineHeight_ = 0;
    SIZE size_{};  // layout units
};

}  // namespace toolkit
