// The little the toolkit asks of X11 directly, where SDL has no call for it.
#pragma once

#include <SDL.h>

#include <string>

namespace toolkit {

// Lets Xlib be used from more than one thread; called before any thread uses it.
void EnableX11Threads();

// Sets WM_CLASS (instance and class) of a window not yet shown; nothing off X11.
void SetX11WindowClass(SDL_Window* window, const std::string& className);

// What a window manager move or size takes: the window edge or corner being dragged, or the
// whole window (EWMH's _NET_WM_MOVERESIZE directions).
enum class ManagerDrag {
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Right = 3,
    BottomRight = 4,
    Bottom = 5,
    BottomLeft = 6,
    Left = 7,
    Move = 8,
};

// Hands a drag that began at `anchor` (screen coordinates) to the window manager, while
// the left button is still held. False, with nothing done, off X11, without a window
// manager that moves windows, or when the button has been released meanwhile.
bool BeginX11ManagerDrag(SDL_Window* window, SDL_Point anchor, ManagerDrag what);
// Shows X11's own cursor for a corner of the sizing border (HTTOPLEFT, HTTOPRIGHT,
// HTBOTTOMLEFT, HTBOTTOMRIGHT) over the window; false off X11 or for another code.
bool SetX11CornerCursor(SDL_Window* window, long hitCode);
// Ends a move or size of the window manager that lost its button release.
void CancelX11ManagerDrag(SDL_Window* window);
// Whether `e` is a window system event: a left button release on `window` that came from the
// server (not one the toolkit made up). False off X11.
bool IsX11LeftRelease(const SDL_Event& e, SDL_Window* window);
// The pointer on the screen, asked of the server: what a window that follows the pointer
// needs, since its own motion events lag behind its moves. False off X11.
bool X11PointerOnScreen(SDL_Window* window, SDL_Point* out);
// Moves a window that isn't mapped yet to x, y on the screen, without waiting for the
// window manager; false, with nothing done, off X11.
bool MoveUnmappedX11Window(SDL_Window* window, int x, int y);
// Sets the window's icon (EWMH's _NET_WM_ICON) from an ARGB8888 picture, written in bands
// of rows: Xlib wants a long for each pixel, which for a 256 × 256 icon in one piece is
// half a megabyte beside the picture, as SDL_SetWindowIcon also keeps a copy of it. False,
// with nothing done, off X11.
bool SetX11WindowIcon(SDL_Window* window, const SDL_Surface* argb);
// Whether the left button is held now, asked of the server. False off X11.
bool X11LeftButtonHeld(SDL_Window* window);

}  // namespace toolkit
