#include "UIControl.h"

#include <algorithm>

#include "UIManager.h"

using toolkit::ImageDescriptor;

CControlUI::CControlUI() = default;
CControlUI::~CControlUI() = default;

LPCWSTR CControlUI::GetClass() const { return L"Control"; }

const std::wstring& CControlUI::GetName() const { return m_name; }
void CControlUI::SetName(LPCWSTR name) { m_name = name ? name : L""; }

std::wstring CControlUI::GetText() const { return m_text; }

void CControlUI::SetText(LPCWSTR text) {
    const std::wstring next = text ? text : L"";
    if (next == m_text) return;
    m_text = next;
    Invalidate();
    if (m_manager) m_manager->Accessible().OnTextChanged(this);
}

RECT CControlUI::GetPos() const { return m_pos; }
void CControlUI::SetPos(const RECT& rect) { m_pos = rect; }

bool CControlUI::IsVisible() const {
    for (const CControlUI* c = this; c; c = c->m_parent)
        if (!c->m_visible) return false;
    return true;
}

bool CControlUI::IsOwnVisible() const { return m_visible; }

void CControlUI::SetVisible(bool visible) {
    if (m_visible == visible) return;
    const bool wasShown = IsVisible();
    m_visible = visible;
    if (m_manager) {
        // The parent's flow changes: laid out again before the next paint or hit test.
        m_manager->NeedUpdate();
        if (wasShown != IsVisible()) {
            OnVisibilityChanged();
            m_manager->OnShownChanged();
            m_manager->Accessible().OnVisibilityChanged(this);
        }
        m_manager->Invalidate(m_parent ? m_parent->GetPos() : m_pos);
    }
}

CControlUI* CControlUI::GetParent() const { return m_parent; }
CPaintManagerUI* CControlUI::GetManager() const { return m_manager; }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    m_manager = manager;
    m_parent = parent;
}

void CControlUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
    // Constructing a std::wstring from a null pointer is undefined, so null is turned into empty
    // text first.
    const std::wstring n = name ? name : L"";
    const std::wstring v = value ? value : L"";
    if (n == L"name") {
        m_name = v;
    } else if (n == L"text") {
        m_text = v;
    } else if (n == L"width") {
        SetFixedWidth(toolkit::ParseInt(v));
    } else if (n == L"height") {
        SetFixedHeight(toolkit::ParseInt(v));
    } else if (n == L"padding") {
        m_padding = toolkit::ParseRect(v);
    } else if (n == L"float") {
        m_float = toolkit::ParseBool(v);
    } else if (n == L"pos") {
        // One rectangle gives both place and size: left 10, top 20, right 110, bottom 50 becomes
        // float position 10,20 with width 100 and height 30. The place is used only for floating
        // controls; `float` is an attribute of its own.
        const RECT r = toolkit::ParseRect(v);
        m_floatPos = POINT{r.left, r.top};
        SetFixedWidth(r.right - r.left);
        SetFixedHeight(r.bottom - r.top);
    } else if (n == L"bkimage") {
        m_bkImage = toolkit::ParseImage(v);
    } else if (n == L"mouse") {
        m_mouse = toolkit::ParseBool(v);
    } else if (n == L"tooltip") {
        m_toolTip = v;
    }
}

void CControlUI::DoPaint(IRender& render, const RECT& dirty) {
    if (!m_visible) return;
    RECT clip;
    // Children get this clip, not `dirty`, so nothing they paint goes beyond their parent.
    if (!toolkit::Intersect(m_pos, dirty, &clip)) return;
    PaintSelf(render, clip);
    PaintChildren(render, clip);
}

void CControlUI::PaintSelf(IRender& render, const RECT& clip) {
    DrawImage(render, m_bkImage, clip);
}
void CControlUI::PaintChildren(IRender&, const RECT&) {}

bool CControlUI::DrawImage(IRender& render, const ImageDescriptor& image, const RECT& clip) {
    if (image.IsEmpty()) return false;
    SIZE size{};
    if (!render.GetImageSize(image.res, image.restype, &size)) return false;
    const RECT whole{0, 0, size.cx, size.cy};
    RECT source = whole;
    // Cuts the source to the picture: columns 10 to 30 of a picture 20 wide become 10 to 20. A
    // source wholly outside it draws nothing.
    if (image.hasSource && !toolkit::Intersect(image.source, whole, &source)) return false;
    RECT dest = m_pos;
    if (image.hasDest) {
        // The target is given relative to the control's top-left corner: with the control at left
        // 100, a target left of 5 means 105.
        const RECT wanted{m_pos.left + image.dest.left, m_pos.top + image.dest.top,
                          m_pos.left + image.dest.right, m_pos.top + image.dest.bottom};
        if (!toolkit::Intersect(wanted, m_pos, &dest)) return false;
    }
    RECT drawClip;
    if (!toolkit::Intersect(dest, clip, &drawClip)) return false;
    // dest and drawClip are passed separately, so a partial repaint keeps the same mapping from
    // source to target.
    render.DrawImage(image.res, image.restype, source, dest, drawClip);
    return true;
}

void CControlUI::CollectPictures(std::vector<toolkit::PictureName>* pictures) const {
    AddPicture(m_bkImage, pictures);
}

void CControlUI::AddPicture(const ImageDescriptor& image,
                            std::vector<toolkit::PictureName>* pictures) {
    if (image.IsEmpty()) return;
    const toolkit::PictureName name{image.res, image.restype};
    // A linear search that keeps the pictures in the order they were first met.
    if (std::find(pictures->begin(), pictures->end(), name) == pictures->end())
        pictures->push_back(name);
}

IRender* CControlUI::GetRender() const { return m_manager ? m_manager->GetRender() : nullptr; }

int CControlUI::GetFixedWidth() const { return m_fixedWidth; }
int CControlUI::GetFixedHeight() const { return m_fixedHeight; }
void CControlUI::SetFixedWidth(int cx) {
    // Since negative values are ignored, a width once set can't go back to -1, the stretchable
    // default.
    if (cx >= 0) m_fixedWidth = cx;
}
void CControlUI::SetFixedHeight(int cy) {
    if (cy >= 0) m_fixedHeight = cy;
}
int CControlUI::GetNaturalHeight() const { return -1; }
const RECT& CControlUI::GetPadding() const { return m_padding; }
bool CControlUI::IsFloat() const { return m_float; }
POINT CControlUI::GetFloatPos() const { return m_floatPos; }

bool CControlUI::IsMouseEnabled() const { return m_mouse; }
bool CControlUI::StopsCaptionDrag() const { return false; }
bool CControlUI::IsClickable() const { return false; }
void CControlUI::SetHot(bool) {}
void CControlUI::SetPushed(bool) {}

std::wstring CControlUI::GetToolTip() const { return m_toolTip; }
FocusRing CControlUI::GetFocusRing() const { return {GetPos(), false}; }
void CControlUI::SetToolTip(LPCWSTR text) { m_toolTip = text ? text : L""; }

CControlUI* CControlUI::FindControlAt(POINT pt) {
    // Checks only the own flag: a container asks its children only after passing its own
    // visibility check, so the ancestors are covered on the way down.
    if (!m_visible || !m_mouse || !toolkit::Contains(m_pos, pt)) return nullptr;
    return this;
}

bool CControlUI::Visit(const std::function<bool(CControlUI*)>& visit) { return visit(this); }

void CControlUI::Invalidate() {
    // A hidden control has nothing on screen to repaint, and one without a manager has no window
    // to ask.
    if (m_manager && IsVisible()) m_manager->Invalidate(m_pos);
}

// Empty rather than pure, so that SetVisible and the containers can call them on any control
// without knowing its type.
void CControlUI::OnAttach() {}
void CControlUI::OnVisibilityChanged() {}
void CControlUI::OnTimer(UINT) {}
