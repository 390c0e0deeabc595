/*
 * Links a window object to the driver's native window. Create asks the driver for one, and the
 * driver answers through OnWindowAttached, OnWindowMessage and OnWindowGone. The handle and the
 * native pointer are set and cleared together. A window ends either through OnWindowGone, which
 * finishes with OnFinalMessage, or through DestroyDisowned, which cuts the link first.
 */
#include "UIWindow.h"

#include "UIManager.h"

CWindowWnd::CWindowWnd() = default;

// A window object deleted while its window lives takes the window with it.
CWindowWnd::~CWindowWnd() { DestroyDisowned(); }

void CWindowWnd::DestroyDisowned() {
    if (!m_hWnd) return;
    HWND window = m_hWnd;
    // Disowning comes before destroying: in the base destructor the derived part is already gone,
    // so callbacks could no longer reach its overrides.
    if (m_native) m_native->Disown();
    m_native = nullptr;
    m_hWnd = nullptr;
    ::DestroyWindow(window);
}

HWND CWindowWnd::GetHWND() const { return m_hWnd; }

CWindowWnd::operator HWND() const { return m_hWnd; }

toolkit::NativeWindow* CWindowWnd::GetNativeWindow() const { return m_native; }

HWND CWindowWnd::Create(HWND, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy, HMENU) {
    // A second call returns the existing window and ignores its arguments.
    if (m_hWnd) return m_hWnd;
    SIZE size{cx, cy};
    PrepareCreate(&size);
    toolkit::WindowParams params;
    params.title = name ? name : L"";
    const LPCWSTR className = GetWindowClassName();
    params.className = className ? className : L"";
    params.x = x;
    params.y = y;
    // Taken from `size`, which PrepareCreate may have changed, not from the arguments.
    params.cx = size.cx;
    params.cy = size.cy;
    params.style = style;
    params.exStyle = exStyle;
    params.module = CPaintManagerUI::GetResourceDll();
    // The window is always borderless: the skin draws its own caption and frame.
    if (!toolkit::CreateNativeWindow(this, params)) return nullptr;
    // The handle is checked again because a handler may have destroyed the window during creation;
    // Create then returns null.
    if (m_hWnd && (style & WS_VISIBLE)) ShowWindow(true, false);
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!m_hWnd) return;
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOW) : SW_HIDE);
}

void CWindowWnd::CenterWindow() {
    if (m_native) m_native->Center();
}

BOOL CWindowWnd::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd) return FALSE;
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    // Calls the virtual handler directly, bypassing the system's queue, so it works even without a
    // window.
    return HandleMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM, LPARAM) {
    if (message == WM_CLOSE && m_hWnd) ::DestroyWindow(m_hWnd);
    return 0;
}

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::PrepareCreate(SIZE*) {}

void CWindowWnd::OnWindowAttached(toolkit::NativeWindow* window) {
    m_native = window;
    m_hWnd = window ? window->Handle() : nullptr;
}

LRESULT CWindowWnd::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return HandleMessage(message, wParam, lParam);
}

void CWindowWnd::OnWindowGone(HWND handle) {
    m_native = nullptr;
    m_hWnd = nullptr;
    // Called last, with both fields already null; nothing here touches the object afterwards.
    OnFinalMessage(handle);
}
