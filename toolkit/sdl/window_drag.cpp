#include "window_drag.h"

#include <cstdlib>

#include "x11_window.h"

namespace toolkit {
namespace {

bool IsBorder(LRESULT hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

ManagerDrag ManagerDragFor(LRESULT hit) {
    switch (hit) {
        case HTTOPLEFT:
            return ManagerDrag::TopLeft;
        case HTTOP:
            return ManagerDrag::Top;
        case HTTOPRIGHT:
            return ManagerDrag::TopRight;
        case HTRIGHT:
            return ManagerDrag::Right;
        case HTBOTTOMRIGHT:
            return ManagerDrag::BottomRight;
        case HTBOTTOM:
            return ManagerDrag::Bottom;
        case HTBOTTOMLEFT:
            return ManagerDrag::BottomLeft;
        case HTLEFT:
            return ManagerDrag::Left;
        default:
            return ManagerDrag::Move;
    }
}

// Where the pointer is on the screen. The server knows best; elsewhere the window's own
// position and the event's point are all there is.
SDL_Point PointerOnScreen(SDL_Window* window, POINT pt) {
    SDL_Point out{};
    if (X11PointerOnScreen(window, &out)) return out;
    SDL_GetWindowPosition(window, &out.x, &out.y);
    return {out.x + pt.x, out.y + pt.y};
}

}  // namespace

bool WindowDrag::Press(SDL_Window* window, LRESULT hit, POINT pt) {
    state_ = State::Idle;
    if (hit != HTCAPTION && !IsBorder(hit)) return false;
    state_ = State::Pressed;
    hit_ = hit;
    pressed_ = pt;
    SDL_GetWindowPosition(window, &start_.x, &start_.y);
    anchor_ = {start_.x + pt.x, start_.y + pt.y};
    return true;
}

bool WindowDrag::Motion(SDL_Window* window, POINT pt, bool held) {
    switch (state_) {
        case State::Idle:
        case State::HandedOff:  // the manager moves the window now
            return false;
        case State::Pressed:
        case State::Following:
            break;
    }
    if (!held) {  // the release went elsewhere
        state_ = State::Idle;
        return false;
    }
    if (state_ == State::Pressed) {
        if (std::abs(pt.x - pressed_.x) < kThreshold && std::abs(pt.y - pressed_.y) < kThreshold)
            return true;
        if (BeginX11ManagerDrag(window, anchor_, ManagerDragFor(hit_))) {
            state_ = State::HandedOff;
            return true;
        }
        state_ = State::Following;
    }
    Follow(window, pt);
    return true;
}

void WindowDrag::Follow(SDL_Window* window, POINT pt) {
    // The toolkit's windows have a fixed size (a window manager learns it from the size
    // hints and refuses a drag on the border): without one, the border sizes nothing either.
    if (hit_ != HTCAPTION) return;
    const SDL_Point now = PointerOnScreen(window, pt);
    SDL_SetWindowPosition(window, start_.x + now.x - anchor_.x, start_.y + now.y - anchor_.y);
}

bool WindowDrag::Release() {
    switch (state_) {
        case State::Idle:
            return false;
        case State::HandedOff:
            // The release the toolkit queued for SDL; the real one belongs to the manager.
            return true;
        case State::Pressed:
        case State::Following:
            state_ = State::Idle;
            return true;
    }
    return false;
}

void WindowDrag::ReleaseMissedByManager(SDL_Window* window) {
    if (state_ != State::HandedOff) return;
    state_ = State::Idle;
    CancelX11ManagerDrag(window);
}

}  // namespace toolkit
