#include "native_window.h"

#include <algorithm>

#include "UIModel.h"
#include "atk_bridge.h"
#include "shadow_x11.h"
#include "tooltip_window.h"
#include "x11_window.h"

HWND__::HWND__() = default;

HWND__::~HWND__() {
    toolTip.reset();
    shadow.reset();
    render.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
}

HWND HWND__::Handle() const { return const_cast<HWND__*>(this); }

IRender* HWND__::Render() { return render.get(); }

SIZE HWND__::ClientSize() const {
    const RECT r = ClientRect();
    return {r.right, r.bottom};
}

void HWND__::SetClientSize(SIZE size) {
    if (!window || destroyed || size.cx <= 0 || size.cy <= 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // SDL waits for the window manager to answer each resize: not for one that changes nothing.
    const SIZE device = scale.ToDevice(size);
    if (w != device.cx || h != device.cy) SDL_SetWindowSize(window, device.cx, device.cy);
}

POINT HWND__::ToLayout(int x, int y) const { return scale.ToLayout(POINT{x, y}); }

void HWND__::ShowToolTip(const std::wstring& text, const RECT& rect, const RECT& keepClear) {
    if (destroyed || !window || !manager) return;
    if (!toolTip)
        toolTip =
            std::make_unique<toolkit::ToolTipWindow>(CPaintManagerUI::GetResourceDll(), scale);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    auto onScreen = [&](const RECT& r) {
        const RECT d = scale.ToDevice(r);
        return RECT{x + d.left, y + d.top, x + d.right, y + d.bottom};
    };
    toolTip->Show(text, manager->GetFonts(), manager->GetDefaultFont(), onScreen(rect),
                  toolkit::IsEmpty(keepClear) ? RECT{} : onScreen(keepClear));
}

void HWND__::HideToolTip() {
    if (toolTip) toolTip->Close();
}

void HWND__::Center() {
    if (!window || destroyed) return;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) display = 0;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 &&
        SDL_GetDisplayBounds(display, &area) != 0)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Centred, then kept inside the area: a window larger than it keeps its top left.
    int x = area.x + (area.w - w) / 2, y = area.y + (area.h - h) / 2;
    x = std::max(area.x, std::min(x, area.x + area.w - w));
    y = std::max(area.y, std::min(y, area.y + area.h - h));
    // A window not shown yet is moved on X11 without waiting for the window manager to
    // answer, as SDL would (it learns the place from the server's notice); the move is
    // done before the window maps.
    const bool hidden = !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    if (!hidden || !toolkit::MoveUnmappedX11Window(window, x, y))
        SDL_SetWindowPosition(window, x, y);
    if (shadow) shadow->Follow();
}

void HWND__::AttachManager(CPaintManagerUI* attached) {
    if (destroyed) return;
    manager = attached;
    toolkit::ExposeWindow(this, attached);
    InvalidateAll();
}

void HWND__::SetShadow(const toolkit::ShadowStyle& style) {
    if (destroyed || !window) return;
    toolkit::ShadowStyle scaled = style;
    scaled.size = scale.ToDevice(style.size);
    scaled.offset = {scale.ToDevice(style.offset.x), scale.ToDevice(style.offset.y)};
    shadow = toolkit::Shadow::Create(window, scaled);
}

void HWND__::Disown() { owner = nullptr; }

LRESULT HWND__::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return owner ? owner->OnWindowMessage(message, wParam, lParam) : 0;
}

RECT HWND__::ClientRect() const {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window, &w, &h);
    const SIZE layout = scale.ToLayoutSize({w, h});
    return {0, 0, layout.cx, layout.cy};
}

void HWND__::Invalidate(const RECT& rect) {
    if (destroyed) return;
    const RECT r = toolkit::Intersect(rect, ClientRect());
    if (toolkit::IsEmpty(r)) return;
    if (!hasDirty_) {
        dirty_ = r;
        hasDirty_ = true;
    } else {
        dirty_ = {std::min(dirty_.left, r.left), std::min(dirty_.top, r.top),
                  std::max(dirty_.right, r.right), std::max(dirty_.bottom, r.bottom)};
    }
}

void HWND__::InvalidateAll() { Invalidate(ClientRect()); }

void HWND__::PaintDirty() {
    if (!hasDirty_) return;
    hasDirty_ = false;
    if (destroyed || !manager || !render || !renderer) return;
    const RECT r = toolkit::Intersect(dirty_, ClientRect());
    if (toolkit::IsEmpty(r)) return;
    const RECT d = scale.ToDevice(r);
    const SDL_Rect area{d.left, d.top, d.right - d.left, d.bottom - d.top};

    // What lies under the root's background: opaque black, as an empty window shows.
    SDL_RenderSetClipRect(renderer, &area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &area);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    render->BeginPaint(r);
    manager->Paint(*render, r);
    render->EndPaint();
    SDL_RenderFlush(renderer);
    // Only the repainted part goes to the screen.
    SDL_UpdateWindowSurfaceRects(window, &area, 1);
}

void HWND__::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
    if (destroyed) return;
    Timer& timer = timers_[{control, id}];
    timer.period = std::max<UINT>(elapseMs, 1);
    timer.due = SDL_GetTicks64() + timer.period;
}

void HWND__::KillTimer(CControlUI* control, UINT id) { timers_.erase({control, id}); }

int64_t HWND__::NextTimerIn(uint64_t now) const {
    if (timers_.empty() || destroyed) return -1;
    // A minimised window shows nothing, so its animations wait.
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)) return -1;
    uint64_t due = UINT64_MAX;
    for (const auto& [key, timer] : timers_) due = std::min(due, timer.due);
    return due <= now ? 0 : static_cast<int64_t>(due - now);
}

void HWND__::FireDueTimers(uint64_t now) {
    if (destroyed || !manager || NextTimerIn(now) != 0) return;
    // Collected first: a handler may set or kill timers.
    std::vector<std::pair<CControlUI*, UINT>> due;
    for (auto& [key, timer] : timers_) {
        if (timer.due > now) continue;
        due.push_back(key);
        // Late ticks are not made up: the next one is a full period away.
        timer.due += timer.period;
        if (timer.due <= now) timer.due = now + timer.period;
    }
    for (const auto& [control, id] : due) {
        if (destroyed) return;
        if (timers_.count({control, id})) manager->OnTimer(control, id);
    }
}
