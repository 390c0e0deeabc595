// A top-level window of the toolkit: the front end of a driver's window (UIDriver.h). HWND
// is the system's handle of it.
#pragma once

#include "UIDriver.h"
#include "windows.h"

class CWindowWnd : private toolkit::WindowOwner {
public:
    CWindowWnd();
    ~CWindowWnd() override;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const;
    operator HWND() const;

    // Makes a borderless window (the frame bits of the styles are dropped), with the class
    // name as its window class and `name` as its title, and sends it WM_CREATE before
    // anything shows. With WS_VISIBLE in `style` it shows once created. Null on failure.
    HWND Create(HWND parent, LPCWSTR name, DWORD style, DWORD exStyle, int x, int y, int cx, int cy,
                HMENU menu = NULL);
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Centres the window on the usable area of its display, kept inside it.
    void CenterWindow();
    // Queues a message to this window; safe from any thread. FALSE without a window.
    BOOL PostMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Hands a message to the window's handler at once, on the calling (UI) thread.
    LRESULT SendMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    virtual LPCWSTR GetWindowClassName() const = 0;
    // At the start of Create, before the window exists: slow preparations (decoding
    // pictures, reading font settings) can start here on other threads. `size` comes in as
    // Create's; a window that takes another size at once in WM_CREATE can say so here, and
    // is then made at that size.
    virtual void PrepareCreate(SIZE* size);
    // WM_CLOSE destroys the window; everything else answers 0.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after the window is gone (after WM_DESTROY); m_hWnd is null by then.
    virtual void OnFinalMessage(HWND hWnd);

    // The driver's window, null when there is none.
    toolkit::NativeWindow* GetNativeWindow() const;
    // Destroys the window without calling back into this object: for destructors, while
    // what the window uses (the paint manager) is still alive.
    void DestroyDisowned();

    HWND m_hWnd = nullptr;

private:
    void OnWindowAttached(toolkit::NativeWindow* window) override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWindowGone(HWND handle) override;

    toolkit::NativeWindow* m_native = nullptr;
};
