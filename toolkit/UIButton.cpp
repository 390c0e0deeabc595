/*
 * Draws a label's text over one of three pictures, chosen by two flags that SetHot and SetPushed
 * keep. The state is never stored: GetState works it out from the flags, and GetStateImage turns
 * it into a picture. Painting goes from the background through the state's picture to the text, so
 * each covers the one before.
 */
#include "UIButton.h"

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
    else
        CLabelUI::SetAttribute(name, value);
}

int CButtonUI::GetNaturalHeight() const { return CLabelUI::GetNaturalHeight() + 4; }
bool CButtonUI::StopsCaptionDrag() const { return true; }
bool CButtonUI::IsClickable() const { return true; }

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

void CButtonUI::PaintSelf(IRender& render, const RECT& clip) {
    CControlUI::PaintSelf(render, clip);
    // A state picture that can't be drawn falls back to the normal one.
    const toolkit::ImageDescriptor& image = GetStateImage();
    // The address check avoids a second try when the picture that failed was the normal one.
    if (!DrawImage(render, image, clip) && &image != &m_normalImage)
        DrawImage(render, m_normalImage, clip);
    // Centred both ways unless align places the text left or right, at the top.
    const UINT align = GetTextAlign();
    UINT format = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    // Replacing the whole format also drops DT_VCENTER, which moves the text to the top. DT_LEFT
    // is 0, so left leaves just DT_SINGLELINE.
    if (HasAlign() && align != DT_CENTER) format = DT_SINGLELINE | align;
    PaintText(render, GetPos(), format, clip);
}
