#include "UILabel.h"

#include "UIManager.h"

LPCWSTR CLabelUI::GetClass() const { return L"Label"; }

void CLabelUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    const std::wstring n = name ? name : L"";
    const std::wstring v = value ? value : L"";
    if (n == L"textcolor") {
        m_textColor = toolkit::ParseColor(v);
    } else if (n == L"font") {
        m_font = toolkit::ParseInt(v);
    } else if (n == L"align") {
        // Read by substring, so "vcenter" centres as "center" does.
        if (v.find(L"left") != std::wstring::npos) m_align = DT_LEFT, m_hasAlign = true;
        if (v.find(L"center") != std::wstring::npos) m_align = DT_CENTER, m_hasAlign = true;
        if (v.find(L"right") != std::wstring::npos) m_align = DT_RIGHT, m_hasAlign = true;
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

int CLabelUI::GetNaturalHeight() const {
    IRender* render = GetRender();  // null without a manager too
    if (!render) return 4;
    return render->GetFontLineHeight(ResolvedFont()) + 4;
}

DWORD CLabelUI::GetTextColor() const { return m_textColor; }
int CLabelUI::GetFont() const { return m_font; }
UINT CLabelUI::GetTextAlign() const { return m_align; }
bool CLabelUI::HasAlign() const { return m_hasAlign; }

int CLabelUI::ResolvedFont() const {
    CPaintManagerUI* manager = GetManager();
    return manager ? manager->ResolveFont(m_font) : 0;
}

void CLabelUI::PaintText(IRender& render, const RECT& rect, UINT format, const RECT& clip) {
    const std::wstring text = GetText();
    if (text.empty() || !GetManager() || GetManager()->GetFonts().empty()) return;
    RECT textClip;
    if (!toolkit::Intersect(rect, clip, &textClip)) return;
    render.DrawText(text, ResolvedFont(), m_textColor, rect, format, textClip);
}

void CLabelUI::PaintSelf(IRender& render, const RECT& clip) {
    CControlUI::PaintSelf(render, clip);
    PaintText(render, GetPos(), DT_SINGLELINE | DT_VCENTER | m_align, clip);
}

LPCWSTR CTextUI::GetClass() const { return L"Text"; }
bool CTextUI::StopsCaptionDrag() const { return true; }

void CTextUI::PaintSelf(IRender& render, const RECT& clip) {
    CControlUI::PaintSelf(render, clip);
    RECT rect = GetPos();
    rect.left += 2;
    rect.right -= 2;
    PaintText(render, rect, DT_LEFT | DT_TOP | DT_WORDBREAK, clip);
}
