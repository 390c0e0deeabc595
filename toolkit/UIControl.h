// The base of every control: name, text, place, layout hints, visibility, background.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "UIRender.h"
#include "UIValues.h"
#include "windows.h"

class CPaintManagerUI;

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual LPCWSTR GetClass() const;  // "Control", "Label", "Button", ...

    const std::wstring& GetName() const;
    void SetName(LPCWSTR name);
    virtual std::wstring GetText() const;
    // Replaces the text and repaints; the control keeps its size and place.
    virtual void SetText(LPCWSTR text);

    // Place in client pixels after layout.
    RECT GetPos() const;
    // Called by the parent's layout (the root: by the manager). Containers place their
    // children here.
    virtual void SetPos(const RECT& rect);

    // The own flag and every ancestor's.
    bool IsVisible() const;
    bool IsOwnVisible() const;
    virtual void SetVisible(bool visible);

    CControlUI* GetParent() const;
    CPaintManagerUI* GetManager() const;
    // Links the control (and its children) to a manager and a parent.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent);

    // Unknown names are ignored.
    virtual void SetAttribute(LPCWSTR name, LPCWSTR value);

    // Paints the control if it is visible and meets `dirty`, clipped to itself.
    virtual void DoPaint(IRender& render, const RECT& dirty);

    // Layout hints: -1 is stretchable.
    int GetFixedWidth() const;
    int GetFixedHeight() const;
    void SetFixedWidth(int cx);  // negative values are ignored
    void SetFixedHeight(int cy);
    // Height in a vertical layout when no fixed height is set: -1 stretches.
    virtual int GetNaturalHeight() const;
    const RECT& GetPadding() const;
    bool IsFloat() const;
    POINT GetFloatPos() const;

    // False with mouse="false": hit tests pass through to what lies beneath.
    bool IsMouseEnabled() const;
    // A control under the pointer that keeps the window from being dragged.
    virtual bool StopsCaptionDrag() const;
    // Buttons take focus, presses and clicks.
    virtual bool IsClickable() const;
    // Pointer state, told by the manager: hot while the pointer is over the control, pushed
    // while the left button pressed on it is held over it. Controls that show these states
    // keep them; others ignore them.
    virtual void SetHot(bool hot);
    virtual void SetPushed(bool pushed);

    // The text shown in a small popup when the pointer rests on the control (the layout's
    // tooltip attribute, or what SetToolTip set); empty for none.
    virtual std::wstring GetToolTip() const;
    void SetToolTip(LPCWSTR text);
    // Where the focus cue goes while the control has the keyboard focus: just inside its
    // place unless the control says otherwise.
    virtual FocusRing GetFocusRing() const;
    // The topmost visible control at `pt` that takes the mouse, or null.
    virtual CControlUI* FindControlAt(POINT pt);
    // Visits this control and all below it in document order; stops when `visit` is true.
    virtual bool Visit(const std::function<bool(CControlUI*)>& visit);

    // Adds the still pictures this control draws to `pictures`, leaving out those already
    // there.
    virtual void CollectPictures(std::vector<toolkit::PictureName>* pictures) const;

    // Asks the window to repaint this control's place.
    void Invalidate();

    // The manager's render or host has changed, or the control was attached.
    virtual void OnAttach();
    // This control's IsVisible() may have changed (a tab page was shown or hidden).
    virtual void OnVisibilityChanged();
    virtual void OnTimer(UINT id);

protected:
    // Draws this control itself (not its children), clipped to `clip`.
    virtual void PaintSelf(IRender& render, const RECT& clip);
    virtual void PaintChildren(IRender& render, const RECT& clip);
    // Draws a picture inside this control; false when it can't be drawn.
    bool DrawImage(IRender& render, const toolkit::ImageDescriptor& image, const RECT& clip);
    // Adds one picture to `pictures` unless it is empty or there already.
    static void AddPicture(const toolkit::ImageDescriptor& image,
                           std::vector<toolkit::PictureName>* pictures);
    // The render of the manager, or null.
    IRender* GetRender() const;

    toolkit::ImageDescriptor m_bkImage;

private:
    CPaintManagerUI* m_manager = nullptr;
    CControlUI* m_parent = nullptr;
    std::wstring m_name;
    std::wstring m_text;
    std::wstring m_toolTip;
    RECT m_pos{};
    RECT m_padding{};
    int m_fixedWidth = -1;
    int m_fixedHeight = -1;
    bool m_float = false;
    POINT m_floatPos{};
    bool m_visible = true;
    bool m_mouse = true;
};
