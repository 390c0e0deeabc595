// What an HWND is on the SDL driver: an SDL window with its software renderer, the paint
// manager drawn into it, its timers, and the part of it that needs repainting. The loop
// (message_loop.cpp) hands it the SDL events meant for it and its posted messages; it
// turns them into the manager's input and the window object's messages itself
// (window_events.cpp). The registry (window_registry.h) knows which windows are alive.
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
public:
    // Makes the window (hidden, without a frame), registers it, attaches it to `owner` and
    // delivers WM_CREATE. Null when no display can show it, SDL can't make it, or WM_CREATE
    // refused it (then it is destroyed again).
    static HWND__* Create(toolkit::WindowOwner* owner, const toolkit::WindowParams& params);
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

    // ShowWindow: shows, hides, minimises or restores it; whether it was visible before.
    bool Show(int showCommand);
    // DestroyWindow: WM_DESTROY while it still exists, then the SDL window goes, then
    // OnWindowGone. The object itself stays (marked destroyed), so that a manager or a late
    // message holding the handle finds a dead window, not freed memory. False when it was
    // destroyed already.
    bool Destroy();

    // An SDL event meant for this window: its own (by window id), or one for every window
    // (SDL_QUIT, the window system's events).
    void HandleEvent(const SDL_Event& e);
    // A message posted to it with PostMessageW.
    void HandlePosted(UINT message, WPARAM wParam, LPARAM lParam);
    // An expose of another SDL window: repaints the tooltip when it is this window's.
    void HandleForeignExpose(Uint32 sdlWindowId);

    // Draws what was invalidated and shows it; nothing when nothing changed.
    void PaintDirty();
    // Milliseconds until the loop should come back for this window (0: now), or -1 when
    // only an event can bring it: its next timer, or the next look at a window the window
    // manager is moving.
    int64_t NextWakeIn(uint64_t now) const;
    void FireDueTimers(uint64_t now);
    // While the window manager moves the window: its shadow goes where the window is now.
    void FollowManagerMove();

    uint32_t Serial() const { return serial_; }
    bool Destroyed() const { return destroyed_; }
    SDL_Window* SdlWindow() const { return window_; }
    const toolkit::ScaleFactor& Scale() const { return scale_; }
    const toolkit::Shadow* DropShadow() const { return shadow_.get(); }
    const toolkit::ToolTipWindow* ToolTip() const { return toolTip_.get(); }
    UICursor Cursor() const { return cursor_; }  // the shape last shown over it

private:
    HWND__(toolkit::WindowOwner* owner, HINSTANCE module);

    // Hands a message to the window object; 0 once it has gone.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void InvalidateAll();
    // Milliseconds until the next timer is due (0: now), or -1 without timers.
    int64_t NextTimerIn(uint64_t now) const;
    // In layout units.
    RECT ClientRect() const;
    // A point of the SDL window (device pixels) in layout units.
    POINT ToLayout(int x, int y) const;

    void HandleWindowEvent(const SDL_WindowEvent& e);
    void HandleMotion(const SDL_MouseMotionEvent& e);
    void HandleButton(const SDL_MouseButtonEvent& e);
    void HandleKey(const SDL_KeyboardEvent& e);
    void UpdateCursor(POINT pt);
    // Where a window can't place itself (Wayland) the compositor moves and sizes it from
    // this answer.
    static SDL_HitTestResult HitTest(SDL_Window*, const SDL_Point* point, void* data);

    struct Timer {
        UINT period = 0;
        uint64_t due = 0;
    };

    uint32_t serial_ = 0;  // stays unique for the process, unlike the pointer
    toolkit::WindowOwner* owner_ = nullptr;
    HINSTANCE module_ = nullptr;  // whose resources it draws from
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<toolkit::SdlRender> render_;
    CPaintManagerUI* manager_ = nullptr;
    std::unique_ptr<toolkit::Shadow> shadow_;
    std::unique_ptr<toolkit::ToolTipWindow> toolTip_;
    toolkit::ScaleFactor scale_;  // device pixels per layout unit
    UICursor cursor_ = UICursor::Arrow;
    LRESULT cornerCursor_ = HTNOWHERE;  // the X11 corner shape shown instead, if any
    toolkit::WindowDrag drag_;          // a press on the caption or the sizing border
    // The window manager moves the window and tells nobody until the button comes up: the
    // loop asks where the window is meanwhile, so that the shadow goes with it.
    bool trackingMove_ = false;
    bool destroyed_ = false;
    std::map<std::pair<CControlUI*, UINT>, Timer> timers_;
    RECT dirty_{};
    bool hasDirty_ = false;
};
