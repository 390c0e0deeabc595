#include "UIButton.h"

#include <algorithm>

#include "UIManager.h"

LPCWSTR CButtonUI::GetClass() const { return L"Button"; }

void CButtonUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    const std::wstring n = name ? name : L"";
    const std::wstring v = value ? value : L"";
    if (n == L"normalimage")
        m_normalImage = toolkit::ParseImage(v);
    else if (n == L"hotimage")
        m_hotImage = toolkit::ParseImage(v);
    else if (n == L"pushedimage")
        m_pushedImage = toolkit::ParseImage(v);
    else if (n == L"hottextcolor")
        m_hotTextColor = toolkit::ParseColor(v), m_hasHotTextColor = true;
    else if (n == L"focusshape")
        m_roundFocus = v == L"round";
    else
        CLabelUI::SetAttribute(name, value);
}

int CButtonUI::GetNaturalHeight() const { return CLabelUI::GetNaturalHeight() + 4; }
bool CButtonUI::StopsCaptionDrag() const { return true; }
bool CButtonUI::IsClickable() const { return true; }

DWORD CButtonUI::CurrentTextColor() const {
    return m_hasHotTextColor && GetState() != STATE_NORMAL ? m_hotTextColor
                                                           : CLabelUI::CurrentTextColor();
}

void CButtonUI::SetHot(bool hot) {
    if (m_hot == hot) return;
    // The state is compared, not the flag: when hot changes while the button is pushed, it stays
    // STATE_PUSHED and nothing is repainted.
    const State before = GetState();
    m_hot = hot;
    if (GetState() != before) Invalidate();
}

void CButtonUI::SetPushed(bool pushed) {
    if (m_pushed == pushed) return;
    const State before = GetState();
    m_pushed = pushed;
    if (GetState() != before) Invalidate();
}

CButtonUI::State CButtonUI::GetState() const {
    if (m_pushed) return STATE_PUSHED;
    if (m_hot) return STATE_HOT;
    return STATE_NORMAL;
}

// Returns a reference to the member itself, not a copy; PaintSelf relies on this when it compares
// addresses.
const toolkit::ImageDescriptor& CButtonUI::GetStateImage() const {
    switch (GetState()) {
        case STATE_PUSHED:
            if (!m_pushedImage.IsEmpty()) return m_pushedImage;
            break;
        case STATE_HOT:
            if (!m_hotImage.IsEmpty()) return m_hotImage;
            break;
        case STATE_NORMAL:
            break;
    }
    return m_normalImage;
}

// Gathers the pictures of all three states, whatever the current one, since the others may be
// needed later.
void CButtonUI::CollectPictures(std::vector<toolkit::PictureName>* pictures) const {
    CLabelUI::CollectPictures(pictures);
    AddPicture(m_normalImage, pictures);
    AddPicture(m_hotImage, pictures);
    AddPicture(m_pushedImage, pictures);
}

namespace {

// The text's format as PaintSelf draws it.
UINT TextFormat(bool hasAlign, UINT align) {
    if (hasAlign && align != DT_CENTER) return DT_SINGLELINE | align;
    return DT_SINGLELINE | DT_CENTER | DT_VCENTER;
}

// The ring leaves this much room round what it surrounds (its own width included).
constexpr LONG kFocusRingMargin = 4;

}  // namespace

FocusRing CButtonUI::GetFocusRing() const {
    const RECT pos = GetPos();
    if (m_roundFocus) {
        // The largest circle in the button, one unit in from its edge.
        const LONG side = std::min(toolkit::Width(pos), toolkit::Height(pos)) - 2;
        const LONG x = pos.left + (toolkit::Width(pos) - side) / 2;
        const LONG y = pos.top + (toolkit::Height(pos) - side) / 2;
        return {{x, y, x + side, y + side}, true};
    }
    // A picture without dest fills the button: the ring goes round the button itself.
    if (!m_normalImage.IsEmpty() && !m_normalImage.hasDest) return {pos, false};
    RECT content{};
    if (!m_normalImage.IsEmpty()) {
        const RECT& d = m_normalImage.dest;
        content = toolkit::Intersect(
            {pos.left + d.left, pos.top + d.top, pos.left + d.right, pos.top + d.bottom}, pos);
    }
    RECT text{};
    if (TextBox(pos, TextFormat(HasAlign(), GetTextAlign()), &text))
        content = toolkit::Union(content, text);
    if (toolkit::IsEmpty(content)) return {pos, false};
    RECT ring{content.left - kFocusRingMargin, content.top - kFocusRingMargin,
              content.right + kFocusRingMargin, content.bottom + kFocusRingMargin};
    // Inside the window.
    if (CPaintManagerUI* manager = GetManager()) {
        const SIZE client = manager->GetClientSize();
        ring = toolkit::Intersect(ring, {0, 0, client.cx, client.cy});
    }
    return {ring, false};
}

void CButtonUI::PaintSelf(IRender& render, const RECT& clip) {
    CControlUI::PaintSelf(render, clip);
    // A state picture that can't be drawn falls back to the normal one.
    const toolkit::ImageDescriptor& image = GetStateImage();
    if (!DrawImage(render, image, clip) && &image != &m_normalImage)
        DrawImage(render, m_normalImage, clip);
    // Centred both ways unless align places the text left or right, at the top.
    PaintText(render, GetPos(), TextFormat(HasAlign(), GetTextAlign()), clip);
}
