/*
 * Keeps an ordered list of owned children and passes links, hit tests, visits, visibility changes
 * and painting down to them. The order matters: painting runs forwards and hit testing backwards,
 * so the control seen on top is the one found. The tab layout builds on this by keeping a single
 * page's own visible flag set as pages are added and selected.
 */
#include "UIContainer.h"

#include "UIManager.h"

CContainerUI::~CContainerUI() {
    for (CControlUI* item : m_items) delete item;
}

LPCWSTR CContainerUI::GetClass() const { return L"Container"; }

int CContainerUI::GetCount() const { return static_cast<int>(m_items.size()); }

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

// A control may be added only once and to one container, because the destructor deletes every
// entry.
bool CContainerUI::Add(CControlUI* control) {
    if (!control) return false;
    m_items.push_back(control);
    control->SetManager(GetManager(), this);
    return true;
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    CControlUI::SetManager(manager, parent);
    // The children's parent is this container, not the `parent` passed in.
    for (CControlUI* item : m_items) item->SetManager(manager, this);
}

CControlUI* CContainerUI::FindControlAt(POINT pt) {
    if (!IsOwnVisible() || !toolkit::Contains(GetPos(), pt)) return nullptr;
    // Later children are drawn above earlier ones, so they are asked first.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (CControlUI* found = (*it)->FindControlAt(pt)) return found;
    // Reached when no child takes the point, so a container with mouse="false" still lets its
    // children be hit.
    return IsMouseEnabled() ? this : nullptr;
}

bool CContainerUI::Visit(const std::function<bool(CControlUI*)>& visit) {
    if (visit(this)) return true;
    for (CControlUI* item : m_items)
        if (item->Visit(visit)) return true;
    return false;
}

void CContainerUI::OnVisibilityChanged() {
    for (CControlUI* item : m_items) item->OnVisibilityChanged();
}

void CContainerUI::PaintChildren(IRender& render, const RECT& clip) {
    for (CControlUI* item : m_items) item->DoPaint(render, clip);
}

// Tab layout: the pages and which one shows.

LPCWSTR CTabLayoutUI::GetClass() const { return L"TabLayout"; }

bool CTabLayoutUI::Add(CControlUI* control) {
    if (!CContainerUI::Add(control)) return false;
    // The first page becomes page 0 and keeps its flag; each later one is hidden on arrival.
    if (m_curSel < 0)
        m_curSel = 0;
    else
        control->SetVisible(false);
    return true;
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) return false;
    if (index == m_curSel) return true;
    CControlUI* previous = GetItemAt(m_curSel);
    // Set before the SetVisible calls, so that code they run already gets the new index from
    // GetCurSel.
    m_curSel = index;
    // Pages don't share a flow: hiding and showing them moves nothing else.
    if (previous) previous->SetVisible(false);
    GetItemAt(index)->SetVisible(true);
    return true;
}

int CTabLayoutUI::GetCurSel() const { return m_curSel; }
