// The owner of a window's controls: reads the layout, lays the tree out, routes the
// pointer and keys to the controls, sends their notifications, and paints them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UIAccessible.h"
#include "UIControl.h"
#include "UIMarkup.h"
#include "UINotify.h"
#include "UIRender.h"
#include "windows.h"

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // The module whose resources hold the layouts and the pictures.
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    static HINSTANCE GetResourceDll();
    // Dispatches until WM_QUIT (UIMessageLoop.cpp, through the driver).
    static void MessageLoop();
    // Dispatches what is queued now, then returns.
    static void ProcessPendingMessages();

    // The largest layout document accepted.
    static constexpr size_t kMaxLayoutBytes = 4u * 1024u * 1024u;

    // LAYOUT_FROM_RESOURCES: `source` is the decimal number of a resource of type "xml" in
    // GetResourceDll(); any other kind: `source` is a file path. False when the layout is
    // missing, larger than kMaxLayoutBytes or not well formed; nothing changes then, and
    // `error` (when given) says why in a line of English.
    bool LoadLayout(const std::wstring& source, int kind, std::string* error = nullptr);
    // The same for a document already in memory.
    bool LoadLayoutFromMemory(const void* data, size_t size, std::string* error = nullptr);

    // Window attributes of the layout.
    SIZE GetInitSize() const;
    RECT GetSizeBox() const;
    RECT GetCaptionRect() const;
    bool IsShadowShown() const;
    int GetShadowSize() const;
    POINT GetShadowPosition() const;
    DWORD GetShadowColor() const;
    const std::vector<TFontInfo>& GetFonts() const;
    int GetDefaultFont() const;
    // A font number as IRender takes it: numbers no font has become the default font.
    int ResolveFont(int font) const;

    // The render serves font metrics and picture sizes, the host repaints and timers.
    // Either may be null; Init(nullptr, nullptr) before the window goes stops all timers.
    void Init(IUIHost* host, IRender* render);
    IUIHost* GetHost() const;
    IRender* GetRender() const;

    // Lays the tree out again for a client area of cx x cy.
    void SetClientSize(int cx, int cy);
    SIZE GetClientSize() const;
    // Lays the tree out again for the current client size, now.
    void UpdateLayout();
    // The tree's places have changed (a control was shown or hidden): it is laid out once,
    // before the next paint or hit test.
    void NeedUpdate();

    CControlUI* GetRoot() const;
    // The first control of that name in document order, or null (also for an empty name).
    CControlUI* FindControl(LPCWSTR name) const;
    // The topmost visible control at `pt` that takes the mouse, or null.
    CControlUI* FindControlAt(POINT pt) const;
    // Every still picture the tree names, each once, in document order.
    std::vector<toolkit::PictureName> GetPictures() const;

    void AddNotifier(INotifyUI* notifier);
    void RemoveNotifier(INotifyUI* notifier);
    void SendNotify(CControlUI* sender, LPCWSTR type, WPARAM wParam = 0, LPARAM lParam = 0);
    // Forwards to the host.
    void Invalidate(const RECT& rect);

    // Input in client coordinates.
    LRESULT HitTest(POINT pt) const;  // sizing codes, HTCAPTION, HTCLIENT, HTNOWHERE outside
    UICursor GetCursor(POINT pt) const;
    void OnMouseMove(POINT pt);
    void OnMouseLeave();
    void OnLButtonDown(POINT pt);
    void OnLButtonUp(POINT pt);
    // VK_TAB moves the focus to the next button (with `shift`, to the one before);
    // VK_SPACE and VK_RETURN click it, but not when `repeat` says the key is held and this
    // is the keyboard's auto-repeat. Any of them shows the focus cue, which the next press
    // of the pointer hides.
    void OnKeyDown(UINT virtualKey, bool repeat = false, bool shift = false);
    // A timer of the host: a control's, or the manager's own (`control` null).
    void OnTimer(CControlUI* control, UINT id);

    CControlUI* GetFocus() const;
    void SetFocus(CControlUI* control);
    CControlUI* GetHot() const;
    bool IsFocusCueShown() const;

    // Tooltips: shown through the host after the pointer rests kToolTipDelayMs on a control
    // that has one (the topmost, also beneath one that has none), hidden when the pointer
    // leaves it or presses. A pointer that is where the window appears shows none until it
    // moves.
    static constexpr UINT kToolTipDelayMs = 500;
    bool IsToolTipShown() const;
    // Sets the tooltip of every control of that name.
    void SetToolTip(LPCWSTR name, LPCWSTR text);

    // Draws the tree inside `dirty`, each control clipped to itself, and the focus cue.
    void Paint(IRender& render, const RECT& dirty);

    // Controls were shown or hidden: drops pointer and focus state of hidden ones.
    void OnShownChanged();

    // What screen readers are told of the controls (UIAccessible.h).
    toolkit::AccessibleModel& Accessible() { return *m_accessible; }

private:
    void AttachTree();
    // Calls OnAttach on every control, then lays the tree out.
    void AttachControls();
    void DetachTree();
    void SetHot(CControlUI* control);
    // The button at `pt` that would take a press, or null.
    CControlUI* ButtonAt(POINT pt) const;
    // Lays the tree out if NeedUpdate asked for it.
    void EnsureLayout() const;
    void ShowFocusCue(bool show);
    void InvalidateFocusCue();
    CControlUI* ToolTipAt(POINT pt) const;
    // The text lines just below `target` that its tooltip mustn't cover.
    RECT ToolTipKeepClear(CControlUI* target) const;
    void TrackToolTip(POINT pt);
    void ShowToolTipNow();
    void HideToolTip();

    toolkit::WindowAttributes m_window;
    std::vector<TFontInfo> m_fonts;
    int m_defaultFont = 0;
    CControlUI* m_root = nullptr;
    IUIHost* m_host = nullptr;
    IRender* m_render = nullptr;
    SIZE m_clientSize{};
    std::vector<INotifyUI*> m_notifiers;
    CControlUI* m_hot = nullptr;
    CControlUI* m_pressed = nullptr;
    CControlUI* m_focus = nullptr;
    bool m_focusCue = false;
    CControlUI* m_toolTipTarget = nullptr;
    bool m_toolTipDone = false;  // shown, or ended by a press, for this target
    bool m_toolTipShown = false;
    bool m_pointerIn = false;  // a motion has come since the pointer entered
    POINT m_lastToolTipPoint{};
    POINT m_lastMouse{};
    mutable bool m_layoutDirty = false;
    std::unique_ptr<toolkit::AccessibleModel> m_accessible;
};
