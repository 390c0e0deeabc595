#include "win32_window.h"

#include <windowsx.h>

#include <algorithm>

#include "UIManager.h"
#include "display_scale.h"

namespace toolkit {
namespace {

// The window takes the styles it is made with, but for what a frame of the system would
// draw (the skin draws its own caption and edge) and WS_VISIBLE (it is shown once made).
// WS_MINIMIZEBOX is added: without it the task bar button doesn't minimise the window.
constexpr DWORD kDroppedStyle = WS_CAPTION | WS_THICKFRAME | WS_VISIBLE;
constexpr DWORD kAddedStyle = WS_MINIMIZEBOX;
constexpr DWORD kDroppedExStyle =
    WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_STATICEDGE;

// Wide enough for a folder's path, in layout units.
constexpr LONG kToolTipMaxWidth = 800;

int g_liveWindows = 0;              // UI thread only
Win32Window* g_creating = nullptr;  // the window whose CreateWindowExW is under way

LPCWSTR CursorShape(UICursor cursor) {
    switch (cursor) {
        case UICursor::Hand:
            return IDC_HAND;
        case UICursor::SizeWE:
            return IDC_SIZEWE;
        case UICursor::SizeNS:
            return IDC_SIZENS;
        case UICursor::SizeNWSE:
            return IDC_SIZENWSE;
        case UICursor::SizeNESW:
            return IDC_SIZENESW;
        case UICursor::Arrow:
        default:
            return IDC_ARROW;
    }
}

POINT ClientPoint(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

int Win32Window::LiveCount() { return g_liveWindows; }

Win32Window::Win32Window(WindowOwner* owner, HINSTANCE module)
    : owner_(owner),
      module_(module),
      scale_(WindowScale(nullptr)),
      render_(std::make_unique<GdiRender>(module_, scale_)) {}

Win32Window::~Win32Window() = default;

Win32Window* Win32Window::Create(WindowOwner* owner, const WindowParams& params) {
    if (params.className.empty()) return nullptr;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(instance, params.className.c_str(), &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = Procedure;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = params.className.c_str();
        // No icon of its own and no background brush: the skin paints all of the window.
        if (!RegisterClassExW(&wc)) return nullptr;
    }
    BecomeDpiAware();
    auto* made = new Win32Window(owner, params.module);
    g_creating = made;
    const SIZE device = made->scale_.ToDevice(SIZE{std::max(params.cx, 1), std::max(params.cy, 1)});
    const DWORD style = (params.style & ~kDroppedStyle) | kAddedStyle;
    const DWORD exStyle = params.exStyle & ~kDroppedExStyle;
    HWND window =
        CreateWindowExW(exStyle, params.className.c_str(), params.title.c_str(), style, params.x,
                        params.y, device.cx, device.cy, nullptr, nullptr, instance, nullptr);
    const bool sawMessage = g_creating != made;
    g_creating = nullptr;
    if (window) return made;
    // Refused in WM_CREATE: the system destroyed the window again, and with it this object.
    if (!sawMessage) delete made;
    return nullptr;
}

LRESULT CALLBACK Win32Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self && g_creating) {
        // The window's first message: from here on the owner knows its window.
        self = g_creating;
        g_creating = nullptr;
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        ++g_liveWindows;
        if (self->owner_) self->owner_->OnWindowAttached(self);
    }
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // A handler may destroy the window (a click on the close button does): the object
    // stays until the outermost message of the window has been handled.
    ++self->depth_;
    const LRESULT result = self->OnMessage(message, wParam, lParam);
    if (--self->depth_ == 0 && self->gone_) delete self;
    return result;
}

LRESULT Win32Window::ToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
    if (owner_) return owner_->OnWindowMessage(message, wParam, lParam);
    if (message == WM_CREATE || message == WM_DESTROY) return 0;
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (message) {
        case WM_CREATE:
        case WM_CLOSE:
        case WM_DESTROY:
            return ToOwner(message, wParam, lParam);
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE || (wParam & 0xFFF0) == SC_MINIMIZE)
                return ToOwner(message, wParam, lParam);
            break;
        case WM_NCDESTROY:
            OnGone();
            return 0;
        case WM_NCCALCSIZE:
            // All of the window is client area: no system frame, caption or edge.
            if (wParam) return 0;
            break;
        case WM_NCACTIVATE:
            // No frame to draw in the active or inactive look.
            return TRUE;
        case WM_NCHITTEST:
            if (manager_) {
                POINT pt = ClientPoint(lParam);
                ScreenToClient(window_, &pt);
                return manager_->HitTest(ToLayout(pt));
            }
            break;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) {
                render_->Resize(LOWORD(lParam), HIWORD(lParam));
                const SIZE layout = scale_.ToLayoutSize({LOWORD(lParam), HIWORD(lParam)});
                if (manager_) manager_->SetClientSize(layout.cx, layout.cy);
            }
            return 0;
        case WM_GETOBJECT:
            if (msaa_ && msaa_->Answer(wParam, lParam, &result)) return result;
            break;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything
        case WM_TIMER:
            OnTimer(wParam);
            return 0;
        case WM_WINDOWPOSCHANGED:
            // Moved, sized, shown, hidden, minimised or raised: the shadow follows once the
            // system has done its part (WM_MOVE, WM_SIZE).
            result = DefWindowProcW(window_, message, wParam, lParam);
            if (shadow_) shadow_->Follow();
            return result;
        default:
            // The program's own messages, posted from its workers.
            if (message >= WM_USER) return ToOwner(message, wParam, lParam);
            if (OnInput(message, wParam, lParam, &result)) return result;
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Window::OnGone() {
    HWND gone = window_;
    // The manager outlives its window (it belongs to the window object): it lets go of the
    // host and the render, and its animations stop their timers.
    msaa_.reset();
    if (manager_) manager_->Init(nullptr, nullptr);
    manager_ = nullptr;
    for (const auto& [key, timer] : timers_) ::KillTimer(gone, timer);
    timers_.clear();
    shadow_.reset();
    toolTip_.reset();  // its window went with this one, which owned it
    SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
    --g_liveWindows;
    WindowOwner* owner = owner_;
    owner_ = nullptr;
    gone_ = true;
    if (owner) owner->OnWindowGone(gone);
}

SIZE Win32Window::ClientSize() const {
    RECT client{};
    GetClientRect(window_, &client);
    return scale_.ToLayoutSize({client.right, client.bottom});
}

void Win32Window::SetClientSize(SIZE size) {
    const SIZE device =
        scale_.ToDevice(SIZE{std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1)});
    SetWindowPos(window_, nullptr, 0, 0, device.cx, device.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT Win32Window::ToLayout(POINT device) const { return scale_.ToLayout(device); }

RECT Win32Window::ToDevice(const RECT& layout) const { return scale_.ToDevice(layout); }

bool Win32Window::PointerIsOver() const {
    POINT pt{};
    if (!GetCursorPos(&pt)) return false;
    RECT rect{};
    return GetWindowRect(window_, &rect) && PtInRect(&rect, pt) && WindowFromPoint(pt) == window_;
}

void Win32Window::OnDpiChanged(UINT dpi, const RECT& suggested) {
    const ScaleFactor scale = ScaleFactor::ForDpi(dpi);
    if (scale != scale_) {
        const SIZE layout = ClientSize();
        scale_ = scale;
        render_ = std::make_unique<GdiRender>(module_, scale_);
        // The manager measures and draws with the new render from now on.
        if (manager_) manager_->Init(this, render_.get());
        toolTip_.reset();
        const SIZE device = scale_.ToDevice(layout);
        SetWindowPos(window_, nullptr, suggested.left, suggested.top, device.cx, device.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (shadow_) MakeShadow();
    } else {
        SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(window_, nullptr, FALSE);
}

void Win32Window::Center() {
    RECT rect{};
    GetWindowRect(window_, &rect);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    const RECT area = monitor.rcWork;
    // Centred, then kept inside the area: a window larger than it keeps its top left.
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    x = std::max<int>(area.left, std::min<int>(x, area.right - w));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - h));
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::AttachManager(CPaintManagerUI* manager) {
    manager_ = manager;
    msaa_ = manager ? std::make_unique<MsaaServer>(window_, manager, &scale_) : nullptr;
    InvalidateRect(window_, nullptr, FALSE);
}

void Win32Window::SetShadow(const ShadowStyle& style) {
    // Made once the window has shown its first frame: the window's content comes first.
    shadow_.reset();
    shadowStyle_ = style;
    shadowWanted_ = true;
}

void Win32Window::MakeShadow() {
    // The layout's sizes are in layout units, like everything else.
    ShadowStyle style = shadowStyle_;
    style.size = scale_.ToDevice(style.size);
    style.offset = {scale_.ToDevice(style.offset.x), scale_.ToDevice(style.offset.y)};
    shadow_ = Shadow::Create(window_, style);
    if (shadow_) shadow_->Follow();
}

void Win32Window::Invalidate(const RECT& rect) {
    const RECT device = ToDevice(rect);
    InvalidateRect(window_, &device, FALSE);
}

void Win32Window::ShowToolTip(const std::wstring& text, const RECT& rect, const RECT& keepClear) {
    if (!manager_ || gone_) return;
    if (!toolTip_) toolTip_ = std::make_unique<ToolTip>(window_);
    auto onScreen = [this](const RECT& layout) {
        RECT r = ToDevice(layout);
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    toolTip_->Show(text, onScreen(rect), IsEmpty(keepClear) ? RECT{} : onScreen(keepClear),
                   scale_.ToDevice(2), scale_.ToDevice(kToolTipMaxWidth),
                   render_->Font(manager_->GetDefaultFont(), 0));
}

void Win32Window::HideToolTip() {
    if (toolTip_) toolTip_->Hide();
}

void Win32Window::SetTimer(CControlUI* control, UINT id, UINT elapseMs) {
    auto it = timers_.find({control, id});
    const UINT_PTR timer = it != timers_.end() ? it->second : nextTimer_++;
    // SetTimer again with the same id changes the period of the running timer.
    if (::SetTimer(window_, timer, std::max<UINT>(elapseMs, USER_TIMER_MINIMUM), nullptr))
        timers_[{control, id}] = timer;
}

void Win32Window::KillTimer(CControlUI* control, UINT id) {
    auto it = timers_.find({control, id});
    if (it == timers_.end()) return;
    ::KillTimer(window_, it->second);
    timers_.erase(it);
}

void Win32Window::OnTimer(UINT_PTR timer) {
    if (!manager_) return;
    for (const auto& [key, value] : timers_) {
        if (value != timer) continue;
        // A minimised window shows nothing, so its animations wait.
        if (!IsIconic(window_)) manager_->OnTimer(key.first, key.second);
        return;
    }
}

void Win32Window::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window_, &ps);
    if (!dc) return;
    RECT client{};
    GetClientRect(window_, &client);
    RECT r{};
    if (manager_ && IntersectRect(&r, &ps.rcPaint, &client) &&
        render_->Resize(client.right, client.bottom)) {
        // The manager's part in layout units takes in every device pixel of the dirty part.
        const RECT layoutDirty = scale_.LayoutCovering(r);
        render_->BeginPaint(r);
        manager_->Paint(*render_, layoutDirty);
        render_->EndPaint();
        // Only the repainted part goes to the screen.
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, render_->Dc(), r.left, r.top,
               SRCCOPY);
    }
    EndPaint(window_, &ps);
    if (shadowWanted_) {
        shadowWanted_ = false;
        MakeShadow();
    }
}

bool Win32Window::OnInput(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    if (!manager_) return false;
    switch (message) {
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wParam) != window_) return false;
            UpdateCursor();
            *result = TRUE;
            return true;
        case WM_KEYDOWN:
            return OnKeyDown(static_cast<UINT>(wParam), lParam);
        default:
            return OnPointer(message, wParam, lParam);
    }
}

void Win32Window::UpdateCursor() {
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(window_, &pt);
    SetCursor(LoadCursorW(nullptr, CursorShape(manager_->GetCursor(ToLayout(pt)))));
}

bool Win32Window::OnKeyDown(UINT key, LPARAM lParam) {
    if (key != VK_TAB && key != VK_SPACE && key != VK_RETURN) return false;
    // Bit 30: the key was down already, this is the keyboard's auto-repeat.
    manager_->OnKeyDown(key, (lParam & (1 << 30)) != 0, GetKeyState(VK_SHIFT) < 0);
    return true;
}

bool Win32Window::OnPointer(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE:
            if (!trackingLeave_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
                trackingLeave_ = TrackMouseEvent(&track) != FALSE;
            }
            manager_->OnMouseMove(ToLayout(ClientPoint(lParam)));
            return true;
        case WM_NCMOUSEMOVE: {
            // Over the caption band too: a label or the background there may have a tooltip.
            if (wParam != HTCAPTION) return false;
            if (!trackingCaptionLeave_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, window_, 0};
                trackingCaptionLeave_ = TrackMouseEvent(&track) != FALSE;
            }
            POINT pt = ClientPoint(lParam);
            ScreenToClient(window_, &pt);
            manager_->OnMouseMove(ToLayout(pt));
            return false;  // the system goes on with it
        }
        case WM_NCLBUTTONDOWN: {
            // A press on the caption or the border is no click, but it ends the focus cue
            // and a tooltip like any press; the system then moves or sizes the window.
            POINT pt = ClientPoint(lParam);
            ScreenToClient(window_, &pt);
            manager_->OnLButtonDown(ToLayout(pt));
            return false;
        }
        case WM_NCMOUSELEAVE:
            trackingCaptionLeave_ = false;
            if (!PointerIsOver()) manager_->OnMouseLeave();
            return true;
        case WM_MOUSELEAVE:
            trackingLeave_ = false;
            // Still held down on a button: the capture keeps the pointer's moves coming.
            if (GetCapture() != window_ && !PointerIsOver()) manager_->OnMouseLeave();
            return true;
        case WM_LBUTTONDOWN:
            SetCapture(window_);
            manager_->OnLButtonDown(ToLayout(ClientPoint(lParam)));
            return true;
        case WM_LBUTTONUP: {
            if (GetCapture() == window_) ReleaseCapture();
            const POINT device = ClientPoint(lParam);
            manager_->OnLButtonUp(ToLayout(device));
            if (gone_) return true;  // the click closed the window
            // Released outside: no leave comes for a pointer that left while held.
            RECT client{};
            GetClientRect(window_, &client);
            if (!PtInRect(&client, device)) manager_->OnMouseLeave();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace toolkit
