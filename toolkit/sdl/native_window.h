// What an HWND is on this toolkit: an SDL window with its software renderer, the paint
// manager drawn into it, its timers, and the part of it that needs repainting. The loop
// (message_loop.cpp) feeds it SDL events and posted messages.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "UIRender.h"
#include "sdl_render.h"
#include "window_drag.h"
#include "windows.h"

class CWindowWnd;
class CPaintManagerUI;
class CControlUI;

namespace toolkit {
class Shadow;
}

struct HWND__ final : public IUIHost {
    HWND__();
    ~HWND__() override;

    void Invalidate(const RECT& rect) override;
    void SetTimer(CControlUI* control, UINT id, UINT elapseMs) override;
    void KillTimer(CControlUI* control, UINT id) override;

    // Draws what was invalidated and shows it; nothing when nothing changed.
    void PaintDirty();
    void InvalidateAll();
    // Milliseconds until the next timer is due (0: now), or -1 without timers.
    int64_t NextTimerIn(uint64_t now) const;
    void FireDueTimers(uint64_t now);
    RECT ClientRect() const;

    uint32_t serial = 0;  // stays unique for the process, unlike the pointer
    CWindowWnd* owner = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<toolkit::SdlRender> render;
    CPaintManagerUI* manager = nullptr;
    std::unique_ptr<toolkit::Shadow> shadow;
    UICursor cursor = UICursor::Arrow;
    toolkit::WindowDrag drag;  // a press on the caption or the sizing border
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

// A hidden, borderless window of `cx` × `cy` with its renderer, registered with the loop.
HWND CreateNativeWindow(CWindowWnd* owner, const std::wstring& title, const std::wstring& className,
                        int x, int y, int cx, int cy);
// Connects the window to the manager that lays out and draws its controls.
void AttachManager(HWND window, CPaintManagerUI* manager);
// Whether `window` is a window of this process that hasn't been destroyed; any thread.
bool IsLiveWindow(HWND window);
// Posts to a window by its serial; any thread.
bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Lets the toolkit's free functions reach a CWindowWnd's internals.
struct WindowAccess {
    static LRESULT Send(CWindowWnd* owner, UINT message, WPARAM wParam, LPARAM lParam);
    static void Detach(CWindowWnd* owner);
    static void Final(CWindowWnd* owner, HWND window);
};

}  // namespace toolkit
