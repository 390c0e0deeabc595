/*
 * Draws the text of one-line labels and of wrapped text. Both kinds paint the base control first
 * and then hand their rectangle and format to PaintText, which clips, resolves the font and, for a
 * label, looks for a smaller size that fits. The font number is kept as written and resolved at
 * each use, since the manager's font list can change with a new layout.
 */
#include "UILabel.h"

#include <algorithm>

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
        // The last test that matches wins, so "vcenter right" gives DT_RIGHT; a value matching
        // none leaves the alignment as it was.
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

namespace {

// Text smaller than this isn't readable; a text that doesn't fit even so is cut.
constexpr int kSmallestShrunkSize = 7;

}  // namespace

void CLabelUI::PaintText(IRender& render, const RECT& rect, UINT format, const RECT& clip,
                         bool shrinkToFit) {
    const std::wstring text = GetText();
    // Without fonts there is no valid index for the font list read further down.
    if (text.empty() || !GetManager() || GetManager()->GetFonts().empty()) return;
    RECT textClip;
    if (!toolkit::Intersect(rect, clip, &textClip)) return;
    const int font = ResolvedFont();
    int size = 0;
    const LONG width = toolkit::Width(rect);
    // Size 0 stands for the font's own size, both in measuring and in drawing.
    const LONG natural = shrinkToFit ? render.MeasureText(text, font, 0).cx : 0;
    if (natural > width && width > 0) {
        // Text width goes nearly with the size: start from the proportional guess.
        const int own = GetManager()->GetFonts()[static_cast<size_t>(font)].size;
        // For example, a size 12 text 120 wide in a width of 90 starts at 12 * 90 / 120 = 9.
        size = std::max(kSmallestShrunkSize,
                        std::min(own - 1, static_cast<int>(own * width / natural)));
        // Glyph widths don't scale exactly, so the guess may still be too wide; step down until
        // the text fits or the floor is reached.
        while (size > kSmallestShrunkSize && render.MeasureText(text, font, size).cx > width)
            --size;
    }
    render.DrawText(text, font, m_textColor, rect, format, textClip, size);
}

void CLabelUI::PaintSelf(IRender& render, const RECT& clip) {
    CControlUI::PaintSelf(render, clip);
    PaintText(render, GetPos(), DT_SINGLELINE | DT_VCENTER | m_align, clip, true);
}

LPCWSTR CTextUI::GetClass() const { return L"Text"; }
bool CTextUI::StopsCaptionDrag() const { return true; }

void CTextUI::PaintSelf(IRender& render, const RECT& clip) {
    CControlUI::PaintSelf(render, clip);
    RECT rect = GetPos();
    rect.left += 2;
    rect.right -= 2;
    // No shrinking here: a line that is too long wraps instead.
    PaintText(render, rect, DT_LEFT | DT_TOP | DT_WORDBREAK, clip);
}
