// Moving and sizing a borderless window from its caption band and its sizing border.
//
// A press there moves nothing yet: only once the pointer has travelled a few pixels with
// the left button still held does the drag begin. A click or a double click on the caption
// is then just that, and never leaves the window manager in a move with no button held.
// Where the window manager can move windows (X11, EWMH) the drag is handed to it; without
// one the window follows the pointer itself.
#pragma once

#include <SDL.h>

#include "windows.h"

namespace toolkit {

class WindowDrag {
public:
    // How far, in pixels along either axis, the pointer travels before a drag begins.
    static constexpr int kThreshold = 4;

    // A left press at `pt` (window coordinates) whose hit-test code is `hit`. True when the
    // press is on the caption or the border and so belongs to the drag, not to a control.
    bool Press(SDL_Window* window, LRESULT hit, POINT pt);
    // Pointer motion; `held` tells whether the left button is down. True when the motion
    // belongs to a drag.
    bool Motion(SDL_Window* window, POINT pt, bool held);
    // The left release; true when it ends a press on the caption or the border.
    bool Release();
    // A release that the window system delivered to this window after the drag was handed
    // to the window manager (up to the next press): the manager missed it, as happens when
    // the button comes up before it takes the pointer, and would go on moving: stop it.
    void ReleaseMissedByManager(SDL_Window* window);
    // The window manager is moving or sizing the window (until the next press).
    bool IsHandedOff() const { return state_ == State::HandedOff; }

private:
    enum class State { Idle, Pressed, Following, HandedOff };
    void Follow(SDL_Window* window, POINT pt);

    State state_ = State::Idle;
    LRESULT hit_ = HTNOWHERE;
    POINT pressed_{};     // window coordinates of the press
    SDL_Point anchor_{};  // the press on the screen
    SDL_Point start_{};   // the window's place on the screen at the press
};

}  // namespace toolkit
