// The driver's window: a Win32 window without a system frame whose client area is all of
// it, painted by the paint manager into a back buffer (GdiRender). WM_NCHITTEST is answered
// from the model's hit test, so the system itself moves the window by its caption band and
// sizes it by its border; the window's own messages go to its owner (UIDriver.h). It is drawn
// at the scale factor of its monitor's DPI; the manager sees layout units only.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <utility>

#include "UIDriver.h"
#include "gdi_render.h"
#include "layered_shadow.h"
#include "msaa_server.h"
#include "tool_tip.h"

namespace toolkit {

class Win32Window final : public NativeWindow {
public:
    // Registers the window class the first time, makes the window (hidden) and delivers
    // WM_CREATE to the owner. Null when the window can't be made or WM_CREATE refused it.
    static Win32Window* Create(WindowOwner* owner, const WindowParams& params);
    // Windows of this driver made and not yet destroyed; UI thread.
    static int LiveCount();

    HWND Handle() const override { return window_; }
    IRender* Render() override { return render_.get(); }
    SIZE ClientSize() const override;
    void SetClientSize(SIZE size) override;
    void Center() override;
    void AttachManager(CPaintManagerUI* manager) override;
    void SetShadow(const ShadowStyle& style) override;
    void Disown() override { owner_ = nullptr; }

    void Invalidate(const RECT& rect) override;
    void SetTimer(CControlUI* control, UINT id, UINT elapseMs) override;
    void KillTimer(CControlUI* control, UINT id) override;
    void ShowToolTip(const std::wstring& text, const RECT& rect, const RECT& keepClear) override;
    void HideToolTip() override;

private:
    Win32Window(WindowOwner* owner, HINSTANCE module);
    ~Win32Window() override;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Messages for the window object; without one, what the system does with them.
    LRESULT ToOwner(UINT message, WPARAM wParam, LPARAM lParam);
    // The pointer, the keys and the cursor for the manager; true when handled.
    bool OnInput(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    bool OnPointer(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnKeyDown(UINT key, LPARAM lParam);
    void UpdateCursor();
    // WM_PAINT: the dirty part, painted by the manager into the back buffer and shown.
    void Paint();
    // WM_TIMER: the tick of the control's timer it stands for.
    void OnTimer(UINT_PTR timer);
    // WM_DPICHANGED: drawn at the new monitor's factor, at the place the system suggests.
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void MakeShadow();
    // Device pixels of the window and layout units of the manager.
    POINT ToLayout(POINT device) const;
    RECT ToDevice(const RECT& layout) const;
    // A leave that comes while the pointer is still over this window (between the caption
    // band and the client area the system sends one for the part it left, sometimes after
    // the first move in the other part) is no leave.
    bool PointerIsOver() const;
    // WM_NCDESTROY: the window is gone; the object goes once its last message is handled.
    void OnGone();

    WindowOwner* owner_;
    HINSTANCE module_;  // whose resources the window draws from
    HWND window_ = nullptr;
    ScaleFactor scale_;
    std::unique_ptr<GdiRender> render_;
    CPaintManagerUI* manager_ = nullptr;
    std::unique_ptr<Shadow> shadow_;
    ShadowStyle shadowStyle_;
    bool shadowWanted_ = false;  // asked for, to be made after the first paint
    std::map<std::pair<CControlUI*, UINT>, UINT_PTR> timers_;
    UINT_PTR nextTimer_ = 1;
    std::unique_ptr<ToolTip> toolTip_;  // made when first shown
    std::unique_ptr<MsaaServer> msaa_;  // screen readers' view, while a manager is attached
    bool trackingLeave_ = false;
    bool trackingCaptionLeave_ = false;
    int depth_ = 0;  // messages of this window being handled, nested
    bool gone_ = false;
};

}  // namespace toolkit
