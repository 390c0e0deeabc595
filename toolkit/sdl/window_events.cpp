// A window's own events: SDL's input becomes the manager's (in layout units), the window
// manager's news become repaints, sizes and shadow moves, and closes become the window
// object's WM_SYSCOMMAND.
#include <SDL.h>

#include "UIModel.h"
#include "atk_bridge.h"
#include "native_window.h"
#include "shadow_x11.h"
#include "tooltip_window.h"
#include "x11_window.h"

namespace {

UINT VirtualKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        default:
            return 0;
    }
}

// The system's cursors, made when first shown and shared by every window.
SDL_Cursor* SystemCursor(UICursor cursor) {
    static SDL_Cursor* cursors[6] = {};
    static const SDL_SystemCursor kShapes[] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_SIZEWE,
        SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW};
    const int index = static_cast<int>(cursor);
    if (!cursors[index]) cursors[index] = SDL_CreateSystemCursor(kShapes[index]);
    return cursors[index];
}

}  // namespace

void HWND__::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // SIGTERM or SIGINT: a system close, so the program ends the way it does when
            // the user closes the window.
            if (!destroyed_) Send(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_SYSWMEVENT:
            if (!destroyed_ && toolkit::IsX11LeftRelease(e, window_))
                drag_.ReleaseMissedByManager(window_);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window);
            break;
        case SDL_MOUSEMOTION:
            HandleMotion(e.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleButton(e.button);
            break;
        case SDL_KEYDOWN:
            HandleKey(e.key);
            break;
        default:
            break;
    }
}

void HWND__::HandlePosted(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!destroyed_) Send(message, wParam, lParam);
}

void HWND__::HandleForeignExpose(Uint32 sdlWindowId) {
    if (toolTip_ && toolTip_->Owns(sdlWindowId)) toolTip_->Paint();
}

void HWND__::HandleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The window manager's close, like the system menu's, is a system close.
            Send(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            InvalidateAll();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (manager_) {
                const SIZE layout = scale_.ToLayoutSize({e.data1, e.data2});
                manager_->SetClientSize(layout.cx, layout.cy);
            }
            InvalidateAll();
            if (shadow_) shadow_->Follow();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            if (shadow_) shadow_->Follow();
            if (e.event == SDL_WINDOWEVENT_RESTORED) InvalidateAll();
            if ((e.event == SDL_WINDOWEVENT_HIDDEN || e.event == SDL_WINDOWEVENT_MINIMIZED) &&
                manager_)
                manager_->OnMouseLeave();  // and its tooltip goes
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (manager_) manager_->OnMouseLeave();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            toolkit::WindowActivated(this, e.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        default:
            break;
    }
}

void HWND__::HandleMotion(const SDL_MouseMotionEvent& e) {
    if (!manager_) return;
    // The drag works on the screen's pixels, the manager in layout units.
    if (drag_.Motion(window_, POINT{e.x, e.y}, e.state & SDL_BUTTON_LMASK)) {
        if (drag_.IsHandedOff() && shadow_) trackingMove_ = true;
        return;
    }
    const POINT pt = ToLayout(e.x, e.y);
    manager_->OnMouseMove(pt);
    UpdateCursor(pt);
}

void HWND__::HandleButton(const SDL_MouseButtonEvent& e) {
    if (e.button != SDL_BUTTON_LEFT || !manager_) return;
    const POINT pt = ToLayout(e.x, e.y);
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        // A press on the border or the caption may begin a drag; the manager takes only
        // presses on the client area as presses of its controls.
        drag_.Press(window_, manager_->HitTest(pt), POINT{e.x, e.y});
        manager_->OnLButtonDown(pt);
    } else if (!drag_.Release()) {
        manager_->OnLButtonUp(pt);
    }
}

void HWND__::HandleKey(const SDL_KeyboardEvent& e) {
    if (destroyed_) return;
    if (e.keysym.sym == SDLK_F4 && (e.keysym.mod & KMOD_ALT)) {
        // Alt+F4 closes the window also where no window manager does it.
        Send(WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (UINT vk = VirtualKey(e.keysym.sym); vk && manager_) {
        manager_->OnKeyDown(vk, e.repeat != 0, (e.keysym.mod & KMOD_SHIFT) != 0);
    }
}

void HWND__::UpdateCursor(POINT pt) {
    const UICursor wanted = manager_->GetCursor(pt);
    // SDL has one diagonal shape each way, drawn for the top corners; X11 has all four.
    const LRESULT corner = wanted == UICursor::SizeNWSE || wanted == UICursor::SizeNESW
                               ? manager_->HitTest(pt)
                               : HTNOWHERE;
    if (corner != HTNOWHERE && corner != cornerCursor_ &&
        toolkit::SetX11CornerCursor(window_, corner)) {
        cursor_ = wanted;
        cornerCursor_ = corner;
        return;
    }
    if (corner != HTNOWHERE && corner == cornerCursor_) return;
    if (wanted == cursor_ && cornerCursor_ == HTNOWHERE) return;
    cursor_ = wanted;
    cornerCursor_ = HTNOWHERE;
    if (SDL_Cursor* shape = SystemCursor(wanted)) SDL_SetCursor(shape);
}

SDL_HitTestResult HWND__::HitTest(SDL_Window*, const SDL_Point* point, void* data) {
    const HWND__* window = static_cast<const HWND__*>(data);
    if (!window->manager_ || window->destroyed_) return SDL_HITTEST_NORMAL;
    switch (window->manager_->HitTest(window->ToLayout(point->x, point->y))) {
        case HTCAPTION:
            return SDL_HITTEST_DRAGGABLE;
        case HTTOPLEFT:
            return SDL_HITTEST_RESIZE_TOPLEFT;
        case HTTOP:
            return SDL_HITTEST_RESIZE_TOP;
        case HTTOPRIGHT:
            return SDL_HITTEST_RESIZE_TOPRIGHT;
        case HTRIGHT:
            return SDL_HITTEST_RESIZE_RIGHT;
        case HTBOTTOMRIGHT:
            return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        case HTBOTTOM:
            return SDL_HITTEST_RESIZE_BOTTOM;
        case HTBOTTOMLEFT:
            return SDL_HITTEST_RESIZE_BOTTOMLEFT;
        case HTLEFT:
            return SDL_HITTEST_RESIZE_LEFT;
        default:
            return SDL_HITTEST_NORMAL;
    }
}
