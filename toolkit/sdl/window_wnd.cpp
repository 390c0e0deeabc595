/*
 * Ties a window object to its native window through m_hWnd and the window's owner pointer. Create
 * makes the window, stores the handle, sends WM_CREATE and then shows it if asked; messages reach
 * the object through HandleMessage. WindowAccess is the way in from outside the class, and it
 * accepts a null owner, which is how a dying object is cut off from its window.
 */
#include <SDL.h>

#include <algorithm>

#include "UIModel.h"
#include "UIWindow.h"
#include "native_window.h"
#include "shadow_x11.h"

namespace toolkit {

LRESULT WindowAccess::Send(CWindowWnd* owner, UINT message, WPARAM wParam, LPARAM lParam) {
    return owner ? owner->HandleMessage(message, wParam, lParam) : 0;
}

void WindowAccess::Detach(CWindowWnd* owner) {
    if (owner) owner->m_hWnd = nullptr;
}

void WindowAccess::Final(CWindowWnd* owner, HWND window) {
    if (owner) owner->OnFinalMessage(window);
}

}  // namespace toolkit

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    // A window object deleted while its window lives takes the window with it, without
    // calling back into the half-destroyed object.
    if (HWND window = m_hWnd) {
        window->owner = nullptr;
        m_hWnd = nullptr;
        DestroyWindow(window);
    }
}

HWND CWindowWnd::GetHWND() const { return m_hWnd; }

CWindowWnd::operator HWND() const { return m_hWnd; }

HWND CWindowWnd::Create(HWND, LPCWSTR name, DWORD style, DWORD, int x, int y, int cx, int cy,
                        HMENU) {
    // A second call returns the existing window and ignores its arguments.
    if (m_hWnd) return m_hWnd;
    // Runs while m_hWnd is still null, so an override can't use the window here.
    PrepareCreate();
    const LPCWSTR className = GetWindowClassName();
    // The window is always borderless: the skin draws its own caption and frame.
    HWND window = toolkit::CreateNativeWindow(this, name ? name : L"", className ? className : L"",
                                              x, y, cx, cy);
    if (!window) return nullptr;
    // Set before WM_CREATE is sent, because handlers such as WindowImplBase::OnCreate read it.
    m_hWnd = window;
    if (SendMessageW(WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // The handler may have destroyed the window meanwhile, so the handle is tested again; Create
    // then returns null.
    if (m_hWnd && (style & WS_VISIBLE)) ShowWindow(true, false);
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!m_hWnd) return;
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOW) : SW_HIDE);
}

void CWindowWnd::CenterWindow() {
    if (!toolkit::IsLiveWindow(m_hWnd)) return;
    SDL_Window* window = m_hWnd->window;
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
    // With an area 1920 wide at 0, a window of 800 stays at 560. One of 2000 starts at -40, min
    // gives -80 and max brings it back to 0.
    x = std::max(area.x, std::min(x, area.x + area.w - w));
    y = std::max(area.y, std::min(y, area.y + area.h - h));
    SDL_SetWindowPosition(window, x, y);
    if (m_hWnd->shadow) m_hWnd->shadow->Follow();
}

BOOL CWindowWnd::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// Calls the handler directly and returns its result, where PostMessageW goes through the free
// function of that name.
LRESULT CWindowWnd::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE && m_hWnd) DestroyWindow(m_hWnd);
    return 0;
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::PrepareCreate() {}
