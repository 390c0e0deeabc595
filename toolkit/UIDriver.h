// The seam between the toolkit's front end and its drivers.
//
// The front end (CWindowWnd, WindowImplBase and the message loop calls of CPaintManagerUI,
// in UIWindow.cpp, UIWindowImplBase.cpp and UIMessageLoop.cpp) checks its arguments, keeps
// the window object's state and dispatches messages to its hooks; it includes no system
// header but windows.h. A driver owns one system's window calls: toolkit/sdl/ (SDL2 and
// X11) or toolkit/win32/ (the Win32 API). It makes the system's window, feeds the system's
// input to the paint manager (HitTest, GetCursor, OnMouseMove, OnLButtonDown, ...), paints
// it through its own IRender, runs timers, and hands the window object its messages
// through WindowOwner. toolkit/README.md lists everything a driver provides.
#pragma once

#include <string>
#include <vector>

#include "UIRender.h"
#include "UIValues.h"
#include "windows.h"

class CPaintManagerUI;

namespace toolkit {

class NativeWindow;

// The drop shadow the layout asks for.
struct ShadowStyle {
    int size = 3;  // how far it reaches beyond the window's edge
    POINT offset{0, 0};
    DWORD color = 0x333333;  // red, green and blue; alpha unused
    int darkness = 150;      // opacity right at the window's edge, of 255
};

// What a window is made with: its size in layout units, its place in the screen's pixels.
struct WindowParams {
    std::wstring title;
    std::wstring className;  // the system's window class (WM_CLASS on X11)
    int x = 0, y = 0, cx = 0, cy = 0;
    // CWindowWnd::Create's styles. The Win32 driver makes the window with them, less the
    // system frame's bits and WS_VISIBLE, plus WS_MINIMIZEBOX (toolkit/README.md); SDL's
    // windows have no such styles.
    DWORD style = 0, exStyle = 0;
    // The module whose resources the window draws from: its pictures, its icon.
    HINSTANCE module = nullptr;
};

// The window object as a driver sees it (CWindowWnd). Called on the UI thread only.
class WindowOwner {
public:
    virtual ~WindowOwner() = default;
    // The driver's window exists and `window` stands for it until OnWindowGone; called
    // before the window's first message.
    virtual void OnWindowAttached(NativeWindow* window) = 0;
    // A message for the window object: WM_CREATE, WM_CLOSE, WM_DESTROY, WM_SYSCOMMAND
    // (SC_CLOSE for Alt+F4 and the window manager's close, SC_MINIMIZE), and every message
    // posted with PostMessageW.
    virtual LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // After WM_DESTROY, once the system's window is gone; `handle` is the dead handle.
    virtual void OnWindowGone(HWND handle) = 0;
};

// A driver's window. Sizes and places are in layout units: a driver drawing at a scale
// factor converts on its side, so the model never sees device pixels.
class NativeWindow : public IUIHost {
public:
    // The handle the program knows the window by: what ShowWindow, DestroyWindow and
    // PostMessageW take.
    virtual HWND Handle() const = 0;
    // The render the manager measures and paints with; lives as long as the window.
    virtual IRender* Render() = 0;
    virtual SIZE ClientSize() const = 0;
    // Resizes the window, keeping its top-left corner; the manager learns the new size
    // through SetClientSize when the system reports it.
    virtual void SetClientSize(SIZE size) = 0;
    // Centred on the usable area of the display it is on, kept inside it.
    virtual void Center() = 0;
    // The manager that lays out, hit-tests and paints the window's controls from now on.
    virtual void AttachManager(CPaintManagerUI* manager) = 0;
    // A drop shadow that follows the window; where the system can't show one, nothing.
    virtual void SetShadow(const ShadowStyle& style) = 0;
    // The window object is going away before its window: no more calls to the owner.
    virtual void Disown() = 0;
};

// ---- What every driver defines -----------------------------------------------------------

// Makes the window, hidden and without a system frame, calls owner->OnWindowAttached, then
// delivers WM_CREATE; when that answers -1 the window is destroyed again (WM_DESTROY,
// OnWindowGone). Null when the window can't be made or WM_CREATE refused it.
NativeWindow* CreateNativeWindow(WindowOwner* owner, const WindowParams& params);

// Dispatches until WM_QUIT, or until no window is left.
void RunMessageLoop();
// Dispatches what is queued now (a WM_QUIT met here is dropped), fires due timers and
// paints what is invalid, then returns.
void ProcessPendingMessages();

// Called before the window is made, with the pictures its layout names: slow preparations
// (decoding pictures, reading font settings) may start here on other threads.
void PrepareWindow(HINSTANCE module, const std::vector<PictureName>& pictures);

// A modal error box; it must work without any window (and return at once where no display
// can show it).
void ShowErrorBox(const std::wstring& caption, const std::wstring& text);

}  // namespace toolkit
