// The pointer and the keys: button states, clicks and focus.
#include "UIButton.h"
#include "UIManager.h"

namespace {

CButtonUI* AsButton(CControlUI* control) { return dynamic_cast<CButtonUI*>(control); }

}  // namespace

void CPaintManagerUI::SetHot(CControlUI* control) {
    if (control == m_hot) return;
    if (CButtonUI* old = AsButton(m_hot)) old->SetHot(false);
    m_hot = control;
    if (CButtonUI* now = AsButton(m_hot)) now->SetHot(true);
}

void CPaintManagerUI::OnMouseMove(POINT pt) {
    m_lastMouse = pt;
    CControlUI* over = HitTest(pt) == HTCLIENT ? ButtonAt(pt) : nullptr;
    if (m_pressed) {
        // While the button is held only the pressed one reacts, pushed while over it.
        const bool inside = over == m_pressed;
        SetHot(inside ? m_pressed : nullptr);
        if (CButtonUI* pressed = AsButton(m_pressed)) pressed->SetPushed(inside);
        return;
    }
    SetHot(over);
}

void CPaintManagerUI::OnMouseLeave() {
    if (m_pressed) {
        if (CButtonUI* pressed = AsButton(m_pressed)) pressed->SetPushed(false);
    }
    SetHot(nullptr);
}

void CPaintManagerUI::OnLButtonDown(POINT pt) {
    m_lastMouse = pt;
    if (HitTest(pt) != HTCLIENT) return;
    CControlUI* target = ButtonAt(pt);
    if (!target) return;
    m_pressed = target;
    SetFocus(target);
    SetHot(target);
    if (CButtonUI* button = AsButton(target)) button->SetPushed(true);
}

void CPaintManagerUI::OnLButtonUp(POINT pt) {
    m_lastMouse = pt;
    CControlUI* pressed = m_pressed;
    if (!pressed) return;
    m_pressed = nullptr;
    if (CButtonUI* button = AsButton(pressed)) button->SetPushed(false);
    // A click needs the release inside the button that took the press.
    const bool click = pressed->IsVisible() && toolkit::Contains(pressed->GetPos(), pt);
    SetHot(HitTest(pt) == HTCLIENT ? ButtonAt(pt) : nullptr);
    // Last: the notifier may change the tree, or close the window.
    if (click) SendNotify(pressed, L"click");
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    m_focus = control && control->IsClickable() ? control : nullptr;
}

void CPaintManagerUI::OnKeyDown(UINT virtualKey) {
    if (virtualKey == VK_TAB) {
        if (!m_root) return;
        // The next shown button in document order after the focused one, wrapping round.
        CControlUI* first = nullptr;
        CControlUI* next = nullptr;
        bool passed = m_focus == nullptr;
        m_root->Visit([&](CControlUI* c) {
            if (c == m_focus) {
                passed = true;
                return false;
            }
            if (!c->IsClickable() || !c->IsVisible()) return false;
            if (!first) first = c;
            if (passed) {
                next = c;
                return true;
            }
            return false;
        });
        SetFocus(next ? next : first);
        return;
    }
    if (virtualKey == VK_SPACE || virtualKey == VK_RETURN) {
        CControlUI* focus = m_focus;
        if (focus && focus->IsVisible()) SendNotify(focus, L"click");
    }
}

void CPaintManagerUI::OnTimer(CControlUI* control, UINT id) {
    if (!control || !m_root) return;
    // Only controls of this tree: a late timer of a replaced tree finds nothing.
    bool ours = false;
    m_root->Visit([&](CControlUI* c) { return ours = (c == control); });
    if (ours) control->OnTimer(id);
}

void CPaintManagerUI::OnShownChanged() {
    if (m_hot && !m_hot->IsVisible()) SetHot(nullptr);
    if (m_pressed && !m_pressed->IsVisible()) {
        if (CButtonUI* pressed = AsButton(m_pressed)) pressed->SetPushed(false);
        m_pressed = nullptr;
    }
    if (m_focus && !m_focus->IsVisible()) m_focus = nullptr;
}
