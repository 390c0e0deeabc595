// What an HWND is on the SDL driver: an SDL window with its software renderer, the paint
// manager drawn into it, its timers, and the part of it that needs repainting. The loop
// (message_loop.cpp) feeds it SDL events and posted messages.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "UIDriver.h"
#include "UIRender.h"
#include "sdl_render.h"
#include "window_drag.h"
#include "windows.h"

class CPaintManagerUI;
class CControlUI;

namespace toolkit {
class Shadow;
class ToolTipWindow;
}  // namespace toolkit

struct HWND__ final : public toolkit::NativeWindow {
    HWND__();
    ~HWND__() override;

    void Invalidate(const RECT& rect) override;
    void SetTimer(CControlUI* control, UINT id, UINT elapseMs) override;
    void KillTimer(CControlUI* control, UINT id) override;
    void ShowToolTip(const std::wstring& text, const RECT& rect, const RECT& keepClear) override;
    void HideToolTip() override;

    HWND Handle() const override;
    IRender* Render() override;
    SIZE ClientSize() const override;
    void SetClientSize(SIZE size) override;
    void Center() override;
    void AttachManager(CPaintManagerUI* manager) override;
    void SetShadow(const toolkit::ShadowStyle& style) override;
    void Disown() override;

    // Hands a message to the window object; 0 once it has gone.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Draws what was invalidated and shows it; nothing when nothing changed.
    void PaintDirty();
    void InvalidateAll();
    // Milliseconds until the next timer is due (0: now), or -1 without timers.
    int64_t NextTimerIn(uint64_t now) const;
    void FireDueTimers(uint64_t now);
    // In layout units.
    RECT ClientRect() const;
    // A point of the SDL window (device pixels) in layout units.
    POINT ToLayout(int x, int y) const;

    uint32_t serial = 0;  // stays unique for the process, unlike the pointer
    toolkit::WindowOwner* owner = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<toolkit::SdlRender> render;
    CPaintManagerUI* manager = nullptr;
    std::unique_ptr<toolkit::Shadow> shadow;
    std::unique_ptr<toolkit::ToolTipWindow> toolTip;
    toolkit::ScaleFactor scale;  // device pixels per layout unit
    UICursor cursor = UICursor::Arrow;
    LRESULT cornerCursor = HTNOWHERE;  // the X11 corner shape shown instead, if any
    toolkit::WindowDrag drag;          // a press on the caption or the sizing border
    // The window manager moves the window and tells nobody until the button comes up: the
    // loop asks where the window is meanwhile, so that the shadow goes with it.
    bool trackingMove = false;
    bool destroyed = false;

private:
    struct Timer {
        UINT period = 0;
        uint64_t due = 0;
    };
    std::map<std::pair<CControlUI*, UINT>, Timer> timers_;
    RECT dirty_{};
    bool hasDirty_ = false;
};

namespace toolkit {

// Sets the hints the toolkit draws with and starts SDL's video; false when no display.
bool StartVideo();

// Whether `window` is a window of this process that hasn't been destroyed; any thread.
bool IsLiveWindow(HWND window);
// Posts to a window by its serial; any thread.
bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace toolkit
