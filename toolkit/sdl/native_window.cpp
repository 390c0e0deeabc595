#include "native_window.h"

#include <algorithm>

#include "UIModel.h"
#include "atk_bridge.h"
#include "display_scale.h"
#include "shadow_x11.h"
#include "tooltip_window.h"
#include "video_start.h"
#include "window_icon.h"
#include "window_registry.h"
#include "x11_window.h"

HWND__::HWND__(toolkit::WindowOwner* owner, HINSTANCE module) : owner_(owner), module_(module) {}

HWND__::~HWND__() {
    toolTip_.reset();
    shadow_.reset();
    render_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

HWND__* HWND__::Create(toolkit::WindowOwner* owner, const toolkit::WindowParams& params) {
    if (!toolkit::StartVideo()) return nullptr;
    std::unique_ptr<HWND__> made(new HWND__(owner, params.module));
    made->scale_ = toolkit::DisplayScale();
    made->window_ = SDL_CreateWindow(toolkit::WideToUtf8(params.title).c_str(), params.x, params.y,
                                     made->scale_.ToDevice(std::max(params.cx, 1)),
                                     made->scale_.ToDevice(std::max(params.cy, 1)),
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!made->window_) return nullptr;
    toolkit::SetX11WindowClass(made->window_, toolkit::WideToUtf8(params.className));
    made->renderer_ = SDL_CreateRenderer(made->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!made->renderer_) return nullptr;
    made->render_ =
        std::make_unique<toolkit::SdlRender>(made->renderer_, params.module, made->scale_);
    toolkit::SetWindowIconFromModule(made->window_, params.module);
    // Where a window can't place itself (Wayland) the compositor's own hit test moves and
    // sizes it; elsewhere the toolkit's drag does (window_drag.h).
    if (toolkit::IsWaylandVideo()) SDL_SetWindowHitTest(made->window_, HitTest, made.get());

    HWND__* window = made.release();
    window->serial_ = toolkit::RegisterWindow(window, SDL_GetWindowID(window->window_));
    if (owner) owner->OnWindowAttached(window);
    if (window->Send(WM_CREATE) == -1) {
        window->Destroy();
        return nullptr;
    }
    return window->destroyed_ ? nullptr : window;
}

bool HWND__::Destroy() {
    if (destroyed_) return false;
    destroyed_ = true;  // a second DestroyWindow from inside OnDestroy does nothing
    Send(WM_DESTROY, 0, 0);
    toolkit::UnregisterWindow(this);
    toolkit::UnexposeWindow(this);
    // The manager outlives its window (it belongs to the window object): it lets go of the
    // host and the render, and its animations stop their timers.
    if (manager_) manager_->Init(nullptr, nullptr);
    manager_ = nullptr;
    toolTip_.reset();
    shadow_.reset();
    render_.reset();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    toolkit::WindowOwner* owner = owner_;
    owner_ = nullptr;
    if (owner) owner->OnWindowGone(this);
    return true;
}

bool HWND__::Show(int showCommand) {
    const bool wasVisible = (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
    switch (showCommand) {
        case SW_HIDE:
            SDL_HideWindow(window_);
            break;
        case SW_MINIMIZE:
            SDL_MinimizeWindow(window_);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            // Shown, out of the task bar if minimised, and raised with the focus.
            SDL_ShowWindow(window_);
            if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
            SDL_RaiseWindow(window_);
            break;
        case SW_SHOW:
        default:
            SDL_ShowWindow(window_);
            break;
    }
    if (shadow_) shadow_->Follow();
    InvalidateAll();
    return wasVisible;
}

HWND HWND__::Handle() const { return const_cast<HWND__*>(this); }

IRender* HWND__::Render() { return render_.get(); }

SIZE HWND__::ClientSize() const {
    const RECT r = ClientRect();
    return {r.right, r.bottom};
}

void HWND__::SetClientSize(SIZE size) {
    if (!window_ || destroyed_ || size.cx <= 0 || size.cy <= 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // SDL waits for the window_ manager_ to answer each resize: not for one that changes nothing.
    const SIZE device = scale_.ToDevice(size);
    if (w != device.cx || h != device.cy) SDL_SetWindowSize(window_, device.cx, device.cy);
}

POINT HWND__::ToLayout(int x, int y) const { return scale_.ToLayout(POINT{x, y}); }

void HWND__::ShowToolTip(const std::wstring& text, const RECT& rect, const RECT& keepClear) {
    if (destroyed_ || !window_ || !manager_) return;
    if (!toolTip_) toolTip_ = std::make_unique<toolkit::ToolTipWindow>(module_, scale_);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    auto onScreen = [&](const RECT& r) {
        const RECT d = scale_.ToDevice(r);
        return RECT{x + d.left, y + d.top, x + d.right, y + d.bottom};
    };
    toolTip_->Show(text, manager_->GetFonts(), manager_->GetDefaultFont(), onScreen(rect),
                   toolkit::IsEmpty(keepClear) ? RECT{} : onScreen(keepClear));
}

void HWND__::HideToolTip() {
    if (toolTip_) toolTip_->Close();
}

void HWND__::Center() {
    if (!window_ || destroyed_) return;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0) display = 0;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 &&
        SDL_GetDisplayBounds(display, &area) != 0)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Centred, then kept inside the area: a window_ larger than it keeps its top left.
    int x = area.x + (area.w - w) / 2, y = area.y + (area.h - h) / 2;
    x = std::max(area.x, std::min(x, area.x + area.w - w));
    y = std::max(area.y, std::min(y, area.y + area.h - h));
    // A window_ not shown yet is moved on X11 without waiting for the window_ manager_ to
    // answer, as SDL would (it learns the place from the server's notice); the move is
    // done before the window_ maps.
    const bool hidden = !(SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
    if (!hidden || !toolkit::MoveUnmappedX11Window(window_, x, y))
        SDL_SetWindowPosition(window_, x, y);
    if (shadow_) shadow_->Follow();
}

void HWND__::AttachManager(CPaintManagerUI* attached) {
    if (destroyed_) return;
    manager_ = attached;
    toolkit::ExposeWindow(this, attached);
    InvalidateAll();
}

void HWND__::SetShadow(const toolkit::ShadowStyle& style) {
    if (destroyed_ || !window_) return;
    toolkit::ShadowStyle scaled = style;
    scaled.size = scale_.ToDevice(style.size);
    scaled.offset = {scale_.ToDevice(style.offset.x), scale_.ToDevice(style.offset.y)};
    shadow_ = toolkit::Shadow::Create(window_, scaled);
}

void HWND__::Disown() { owner_ = nullptr; }

LRESULT HWND__::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return owner_ ? owner_->OnWindowMessage(message, wParam, lParam) : 0;
}

RECT HWND__::ClientRect() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    const SIZE layout = scale_.ToLayoutSize({w, h});
    return {0, 0, layout.cx, layout.cy};
}

void HWND__::Invalidate(const RECT& rect) {
    if (destroyed_) return;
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
    if (destroyed_ || !manager_ || !render_ || !renderer_) return;
    const RECT r = toolkit::Intersect(dirty_, ClientRect());
    if (toolkit::IsEmpty(r)) return;
    const RECT d = scale_.ToDevice(r);
    const SDL_Rect area{d.left, d.top, d.right - d.left, d.bottom - d.top};

    // What lies under the root's background: opaque black, as an empty window_ shows.
    SDL_RenderSetClipRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    render_->BeginPaint(r);
    manager_->Paint(*render_, r);
    render_->EndPaint();
    SDL_RenderFlush(renderer_);
    // Only the repainted part goes to the screen.
    SDL_UpdateWindowSurfaceRects(window_, &area, 1);
}

void HWND__::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
    if (destroyed_) return;
    Timer& timer = timers_[{control, id}];
    timer.period = std::max<UINT>(elapseMs, 1);
    timer.due = SDL_GetTicks64() + timer.period;
}

void HWND__::KillTimer(CControlUI* control, UINT id) { timers_.erase({control, id}); }

int64_t HWND__::NextTimerIn(uint64_t now) const {
    if (timers_.empty() || destroyed_) return -1;
    // A minimised window_ shows nothing, so its animations wait.
    if (window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return -1;
    uint64_t due = UINT64_MAX;
    for (const auto& [key, timer] : timers_) due = std::min(due, timer.due);
    return due <= now ? 0 : static_cast<int64_t>(due - now);
}

void HWND__::FireDueTimers(uint64_t now) {
    if (destroyed_ || !manager_ || NextTimerIn(now) != 0) return;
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
        if (destroyed_) return;
        if (timers_.count({control, id})) manager_->OnTimer(control, id);
    }
}

// How often a window moved by the window manager is looked for: once a frame.
constexpr int64_t kMoveTrackingMs = 16;

int64_t HWND__::NextWakeIn(uint64_t now) const {
    const int64_t in = NextTimerIn(now);
    if (trackingMove_ && (in < 0 || in > kMoveTrackingMs)) return kMoveTrackingMs;
    return in;
}

void HWND__::FollowManagerMove() {
    if (!trackingMove_ || destroyed_) return;
    if (!shadow_) {
        trackingMove_ = false;
        return;
    }
    const bool held = toolkit::X11LeftButtonHeld(window_);
    shadow_->Follow(held);
    if (!held) trackingMove_ = false;
}
