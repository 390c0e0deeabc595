/*
 * Draws the text controls and keeps their text attributes. A label paints one line and shrinks it
 * to fit its rectangle, while CTextUI goes through the same painting with word wrap and no
 * shrinking. Painting also settles the tooltip: when the line has to be shortened, the whole text
 * is kept in m_shortenedFrom, which GetToolTip falls back on and SetText clears. Fonts come from
 * the manager, so without one nothing is drawn.
 */
#include "UILabel.h"

#include <algorithm>

#include "UIManager.h"
#include "UIText.h"

LPCWSTR CLabelUI::GetClass() const { return L"Label"; }

// Null pointers count as empty strings. An align value with none of the three words leaves both
// the alignment and HasAlign as they were.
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
DWORD CLabelUI::CurrentTextColor() const { return m_textColor; }
int CLabelUI::GetFont() const { return m_font; }
UINT CLabelUI::GetTextAlign() const { return m_align; }
bool CLabelUI::HasAlign() const { return m_hasAlign; }

int CLabelUI::ResolvedFont() const {
    CPaintManagerUI* manager = GetManager();
    return manager ? manager->ResolveFont(m_font) : 0;
}

std::wstring CLabelUI::GetToolTip() const {
    const std::wstring own = CControlUI::GetToolTip();
    return own.empty() ? m_shortenedFrom : own;
}

void CLabelUI::SetText(LPCWSTR text) {
    m_shortenedFrom.clear();  // worked out again when it is drawn
    CControlUI::SetText(text);
}

bool CLabelUI::TextBox(const RECT& rect, UINT format, RECT* box) const {
    IRender* render = GetRender();
    const std::wstring text = GetText();
    // ResolveFont gives a default number even when there are no fonts, so the list itself has to
    // be checked before measuring.
    if (!render || text.empty() || !GetManager() || GetManager()->GetFonts().empty()) return false;
    const int font = ResolvedFont();
    const SIZE whole = render->MeasureText(text, font, 0);
    const size_t first = text.find_first_not_of(toolkit::kBlankCharacters);
    if (first == std::wstring::npos) return false;
    const size_t last = text.find_last_not_of(toolkit::kBlankCharacters);
    // Blanks at either end are measured on their own and taken off the full width. In a rect 100
    // wide, a centred text of 60 with 5 of blanks on each side starts at left + 20, and its box
    // runs from left + 25 to left + 75.
    const LONG lead = first ? render->MeasureText(text.substr(0, first), font, 0).cx : 0;
    const LONG trail =
        last + 1 < text.size() ? render->MeasureText(text.substr(last + 1), font, 0).cx : 0;
    LONG x = rect.left;
    if (format & DT_CENTER)
        x = rect.left + (toolkit::Width(rect) - whole.cx) / 2;
    else if (format & DT_RIGHT)
        x = rect.right - whole.cx;
    LONG y = rect.top;
    if (format & DT_VCENTER) y = rect.top + (toolkit::Height(rect) - whole.cy) / 2;
    *box = {x + lead, y, x + whole.cx - trail, y + whole.cy};
    return true;
}

void CLabelUI::PaintText(IRender& render, const RECT& rect, UINT format, const RECT& clip,
                         bool shrinkToFit) {
    std::wstring text = GetText();
    if (text.empty() || !GetManager() || GetManager()->GetFonts().empty()) return;
    RECT textClip;
    if (!toolkit::Intersect(rect, clip, &textClip)) return;
    const int font = ResolvedFont();
    int size = 0;
    const LONG width = toolkit::Width(rect);
    // Stays 0 when shrinking wasn't asked for, so wrapped text doesn't enter the branch below and
    // m_shortenedFrom is left alone.
    const LONG natural = shrinkToFit ? render.MeasureText(text, font, 0).cx : 0;
    if (natural > width && width > 0) {
        const int own = GetManager()->GetFonts()[static_cast<size_t>(font)].size;
        // A font already below the readable limit isn't enlarged: its own size is then the floor.
        // For size 20, width 150 and a text 200 wide, the search starts at min(19, 15) = 15 and
        // steps down while the text is too wide, stopping at 11.
        const int smallest = std::min(own, kSmallestReadableSize);
        // Text width goes nearly with the size: start from the proportional guess.
        size = std::max(smallest, std::min(own - 1, static_cast<int>(own * width / natural)));
        while (size > smallest && render.MeasureText(text, font, size).cx > width) --size;
        // Happens when the font's own size is 11 or less, because the floor is then that size; 0
        // asks the render for it.
        if (size >= own) size = 0;
        if (render.MeasureText(text, font, size).cx > width) {
            // Still too long at a size that can be read: the path in it gives way.
            const std::wstring whole = text;
            text = toolkit::ShortenPathToFit(text, [&](const std::wstring& candidate) {
                return render.MeasureText(candidate, font, size).cx <= width;
            });
            m_shortenedFrom = whole;
        } else {
            m_shortenedFrom.clear();
        }
    } else if (shrinkToFit) {
        m_shortenedFrom.clear();
    }
    render.DrawText(text, font, CurrentTextColor(), rect, format, textClip, size);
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
    // shrinkToFit keeps its default of false, since lines that are too wide wrap instead.
    PaintText(render, rect, DT_LEFT | DT_TOP | DT_WORDBREAK, clip);
}
