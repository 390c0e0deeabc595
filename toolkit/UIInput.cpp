// The pointer and the keys: control states, clicks, focus and its cue, and tooltips.
#include "UIManager.h"

#include <algorithm>
#include <vector>

namespace {

// The manager's own timers go through the host with no control.
constexpr UINT kToolTipTimer = 1;

}  // namespace

void CPaintManagerUI::SetHot(CControlUI* control) {
    if (control == m_hot) return;
    if (m_hot) m_hot->SetHot(false);
    m_hot = control;
    if (m_hot) m_hot->SetHot(true);
}

void CPaintManagerUI::OnMouseMove(POINT pt) {
    m_lastMouse = pt;
    TrackToolTip(pt);
    CControlUI* over = HitTest(pt) == HTCLIENT ? ButtonAt(pt) : nullptr;
    if (m_pressed) {
        // While the button is held only the pressed one reacts, pushed while over it.
        const bool inside = over == m_pressed;
        SetHot(inside ? m_pressed : nullptr);
        m_pressed->SetPushed(inside);
        return;
    }
    SetHot(over);
}

void CPaintManagerUI::OnMouseLeave() {
    HideToolTip();
    m_toolTipTarget = nullptr;
    m_pointerIn = false;
    if (m_pressed) m_pressed->SetPushed(false);
    SetHot(nullptr);
}

void CPaintManagerUI::OnLButtonDown(POINT pt) {
    m_lastMouse = pt;
    // A press ends the tooltip, and the focus cue until the next key.
    HideToolTip();
    m_toolTipDone = true;
    ShowFocusCue(false);
    if (HitTest(pt) != HTCLIENT) return;
    CControlUI* target = ButtonAt(pt);
    if (!target) return;
    m_pressed = target;
    SetFocus(target);
    SetHot(target);
    target->SetPushed(true);
}

void CPaintManagerUI::OnLButtonUp(POINT pt) {
    m_lastMouse = pt;
    CControlUI* pressed = m_pressed;
    if (!pressed) return;
    m_pressed = nullptr;
    pressed->SetPushed(false);
    // A click needs the release inside the button that took the press.
    const bool click = pressed->IsVisible() && toolkit::Contains(pressed->GetPos(), pt);
    SetHot(HitTest(pt) == HTCLIENT ? ButtonAt(pt) : nullptr);
    // Last: the notifier may change the tree, or close the window.
    if (click) SendNotify(pressed, L"click");
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    CControlUI* next = control && control->IsClickable() ? control : nullptr;
    if (next == m_focus) return;
    if (m_focusCue) InvalidateFocusCue();
    m_focus = next;
    if (m_focusCue) InvalidateFocusCue();
    m_accessible->OnFocusChanged();
}

bool CPaintManagerUI::IsFocusCueShown() const { return m_focusCue; }

void CPaintManagerUI::ShowFocusCue(bool show) {
    if (show == m_focusCue) return;
    m_focusCue = show;
    InvalidateFocusCue();
}

void CPaintManagerUI::InvalidateFocusCue() {
    if (m_focus) Invalidate(m_focus->GetFocusRing().rect);
}

void CPaintManagerUI::OnKeyDown(UINT virtualKey, bool repeat, bool shift) {
    if (virtualKey != VK_TAB && virtualKey != VK_SPACE && virtualKey != VK_RETURN) return;
    // The keyboard is in use: show where the focus is, as Windows does after a key.
    ShowFocusCue(true);
    if (virtualKey == VK_TAB) {
        if (!m_root) return;
        // The shown buttons in document order; the focus moves to the next one, or with
        // Shift to the one before, wrapping round.
        std::vector<CControlUI*> order;
        m_root->Visit([&](CControlUI* c) {
            if (c->IsClickable() && c->IsVisible()) order.push_back(c);
            return false;
        });
        if (order.empty()) return;
        const auto at = std::find(order.begin(), order.end(), m_focus);
        const size_t n = order.size();
        size_t next = shift ? n - 1 : 0;
        if (at != order.end()) {
            const size_t i = static_cast<size_t>(at - order.begin());
            next = shift ? (i + n - 1) % n : (i + 1) % n;
        }
        SetFocus(order[next]);
        return;
    }
    // A held key repeats its key-down; only the first one clicks.
    if (repeat) return;
    CControlUI* focus = m_focus;
    if (focus && focus->IsVisible()) SendNotify(focus, L"click");
}

void CPaintManagerUI::OnTimer(CControlUI* control, UINT id) {
    if (!control) {
        if (id == kToolTipTimer) ShowToolTipNow();
        if (id == toolkit::AccessibleModel::kTimer) m_accessible->OnTimer();
        return;
    }
    if (!m_root) return;
    // Only controls of this tree: a late timer of a replaced tree finds nothing.
    bool ours = false;
    m_root->Visit([&](CControlUI* c) { return ours = (c == control); });
    if (ours) control->OnTimer(id);
}

void CPaintManagerUI::OnShownChanged() {
    if (m_hot && !m_hot->IsVisible()) SetHot(nullptr);
    if (m_pressed && !m_pressed->IsVisible()) {
        m_pressed->SetPushed(false);
        m_pressed = nullptr;
    }
    if (m_focus && !m_focus->IsVisible()) {
        m_focus = nullptr;
        m_accessible->OnFocusChanged();
    }
    if (m_toolTipTarget && !m_toolTipTarget->IsVisible()) {
        HideToolTip();
        m_toolTipTarget = nullptr;
    }
}

// ---- Tooltips -------------------------------------------------------------------------------

CControlUI* CPaintManagerUI::ToolTipAt(POINT pt) const {
    const LRESULT hit = HitTest(pt);
    if (hit != HTCLIENT && hit != HTCAPTION) return nullptr;  // the border, or outside
    // The topmost shown control under the pointer that has one, also beneath a control that
    // has none (a picture's tooltip shows over the button lying on it).
    CControlUI* found = nullptr;
    m_root->Visit([&](CControlUI* c) {
        if (!c->GetToolTip().empty() && toolkit::Contains(c->GetPos(), pt) && c->IsVisible())
            found = c;
        return false;
    });
    return found;
}

void CPaintManagerUI::TrackToolTip(POINT pt) {
    // The first motion after the pointer came in may be the window appearing under a pointer
    // that rests there: only a pointer that moves over the window asks for tooltips.
    const bool moved =
        m_pointerIn && (pt.x != m_lastToolTipPoint.x || pt.y != m_lastToolTipPoint.y);
    m_pointerIn = true;
    m_lastToolTipPoint = pt;
    CControlUI* target = moved ? ToolTipAt(pt) : nullptr;
    if (target != m_toolTipTarget) {
        HideToolTip();
        m_toolTipTarget = target;
        m_toolTipDone = false;
    }
    // Shown once the pointer has rested: every move starts the wait again.
    if (m_toolTipTarget && !m_toolTipDone && m_host)
        m_host->SetTimer(nullptr, kToolTipTimer, kToolTipDelayMs);
}

void CPaintManagerUI::ShowToolTipNow() {
    if (m_host) m_host->KillTimer(nullptr, kToolTipTimer);
    if (!m_toolTipTarget || m_toolTipDone || !m_host || !m_toolTipTarget->IsVisible()) return;
    m_toolTipDone = true;
    m_toolTipShown = true;
    m_host->ShowToolTip(m_toolTipTarget->GetToolTip(), m_toolTipTarget->GetPos(),
                        ToolTipKeepClear(m_toolTipTarget));
}

RECT CPaintManagerUI::ToolTipKeepClear(CControlUI* target) const {
    // How far below the control a line still tells about it.
    constexpr LONG kReach = 48;
    const RECT pos = target->GetPos();
    const RECT band{pos.left, pos.bottom, pos.right, pos.bottom + kReach};
    RECT keep{};
    m_root->Visit([&](CControlUI* c) {
        if (c == target || !c->IsVisible() || c->GetText().empty()) return false;
        const RECT r = c->GetPos();
        if (toolkit::IsEmpty(toolkit::Intersect(r, band))) return false;
        keep = toolkit::Union(keep, r);
        return false;
    });
    return keep;
}

void CPaintManagerUI::HideToolTip() {
    if (!m_host) {
        m_toolTipShown = false;
        return;
    }
    m_host->KillTimer(nullptr, kToolTipTimer);
    if (m_toolTipShown) m_host->HideToolTip();
    m_toolTipShown = false;
}

bool CPaintManagerUI::IsToolTipShown() const { return m_toolTipShown; }

void CPaintManagerUI::SetToolTip(LPCWSTR name, LPCWSTR text) {
    if (!m_root || !name || !*name) return;
    m_root->Visit([&](CControlUI* c) {
        if (c->GetName() == name) c->SetToolTip(text);
        return false;
    });
}
