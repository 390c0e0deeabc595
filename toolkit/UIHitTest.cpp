// What lies under the pointer: the sizing border, the caption band, or a control.
#include "UIManager.h"

CControlUI* CPaintManagerUI::FindControlAt(POINT pt) const {
    if (!m_root) return nullptr;
    EnsureLayout();
    return m_root->FindControlAt(pt);
}

CControlUI* CPaintManagerUI::ButtonAt(POINT pt) const {
    CControlUI* control = FindControlAt(pt);
    return control && control->IsClickable() ? control : nullptr;
}

LRESULT CPaintManagerUI::HitTest(POINT pt) const {
    const LONG right = m_clientSize.cx;
    const LONG bottom = m_clientSize.cy;
    if (pt.x < 0 || pt.y < 0 || pt.x >= right || pt.y >= bottom) return HTNOWHERE;

    // The border wins over everything. The strict comparisons make the left and top bands
    // as wide as the sizebox says and the right and bottom bands one pixel narrower.
    const RECT& box = m_window.sizeBox;
    if (pt.y < box.top) {
        if (pt.x < box.left) return HTTOPLEFT;
        if (pt.x > right - box.right) return HTTOPRIGHT;
        return HTTOP;
    }
    if (pt.y > bottom - box.bottom) {
        if (pt.x < box.left) return HTBOTTOMLEFT;
        if (pt.x > right - box.right) return HTBOTTOMRIGHT;
        return HTBOTTOM;
    }
    if (pt.x < box.left) return HTLEFT;
    if (pt.x > right - box.right) return HTRIGHT;

    // The caption band drags the window, unless a button or a text is in the way; controls
    // that ignore the mouse don't count.
    const RECT& band = m_window.caption;
    if (pt.x >= band.left && pt.x < right - band.right && pt.y >= band.top && pt.y < band.bottom) {
        const CControlUI* control = FindControlAt(pt);
        if (!control || !control->StopsCaptionDrag()) return HTCAPTION;
    }
    return HTCLIENT;
}

UICursor CPaintManagerUI::GetCursor(POINT pt) const {
    switch (HitTest(pt)) {
        case HTLEFT:
        case HTRIGHT:
            return UICursor::SizeWE;
        case HTTOP:
        case HTBOTTOM:
            return UICursor::SizeNS;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
            return UICursor::SizeNWSE;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            return UICursor::SizeNESW;
        case HTCLIENT:
            return ButtonAt(pt) ? UICursor::Hand : UICursor::Arrow;
        default:
            return UICursor::Arrow;
    }
}
