// Where the containers place their children.
#include <algorithm>

#include "UIContainer.h"

namespace {

// Size along the flow axis: fixed, or -1 for a share of what is left.
int FlowSize(const CControlUI* child, bool vertical) {
    // Only the height has a natural size to fall back on; without a fixed width a child in a row
    // always stretches. A fixed size of 0 still counts as fixed.
    if (vertical) {
        const int fixed = child->GetFixedHeight();
        return fixed >= 0 ? fixed : child->GetNaturalHeight();
    }
    return child->GetFixedWidth();
}

// Both passes of LayOutFlow must skip the same children, or the shares wouldn't match the room
// that is handed out. A skipped child takes no padding either.
bool InFlow(const CControlUI* child) { return child->IsOwnVisible() && !child->IsFloat(); }

// Lays the children along one axis: fixed sizes kept, the rest shared equally by integer
// division, the remainder left empty after the last child.
void LayOutFlow(const std::vector<CControlUI*>& items, const RECT& rect, bool vertical) {
    const int length = vertical ? toolkit::Height(rect) : toolkit::Width(rect);
    const int across = vertical ? toolkit::Width(rect) : toolkit::Height(rect);
    int used = 0;
    int stretchers = 0;
    // First pass: add up the paddings and fixed sizes, and count the children that stretch.
    for (const CControlUI* child : items) {
        if (!InFlow(child)) continue;
        const RECT& pad = child->GetPadding();
        used += vertical ? pad.top + pad.bottom : pad.left + pad.right;
        const int size = FlowSize(child, vertical);
        if (size >= 0)
            used += size;
        else
            ++stretchers;
    }
    // With a length of 300, 60 used and two stretching children, each gets 120. When the fixed
    // sizes already exceed the length, the share is 0 rather than negative.
    const int share = stretchers ? std::max(0, (length - used) / stretchers) : 0;

    int cursor = vertical ? rect.top : rect.left;
    for (CControlUI* child : items) {
        if (!InFlow(child)) continue;
        const RECT& pad = child->GetPadding();
        int size = FlowSize(child, vertical);
        if (size < 0) size = share;
        const int fixedAcross = vertical ? child->GetFixedWidth() : child->GetFixedHeight();
        const int acrossPad = vertical ? pad.left + pad.right : pad.top + pad.bottom;
        // A fixed cross size is kept even if it is larger than the container; otherwise the child
        // fills what its padding leaves.
        const int crossSize = fixedAcross >= 0 ? fixedAcross : std::max(0, across - acrossPad);
        RECT placed;
        if (vertical) {
            // Paddings of neighbours add up rather than overlap: a bottom of 4 followed by a top
            // of 6 leaves 10 pixels between them.
            cursor += pad.top;
            placed =
                RECT{rect.left + pad.left, cursor, rect.left + pad.left + crossSize, cursor + size};
            cursor += size + pad.bottom;
        } else {
            cursor += pad.left;
            placed =
                RECT{cursor, rect.top + pad.top, cursor + size, rect.top + pad.top + crossSize};
            cursor += size + pad.right;
        }
        child->SetPos(placed);
    }
}

}  // namespace

void CContainerUI::PlaceFloating(CControlUI* child) {
    const RECT& rect = GetPos();
    // The offset counts from the container's top-left corner, so at (10, 5) in a container at
    // (100, 50) the child lands at (110, 55).
    const POINT at = child->GetFloatPos();
    // A size that isn't fixed is negative and becomes 0 here; a floating child gets neither a
    // share nor its natural height.
    const int cx = std::max(0, child->GetFixedWidth());
    const int cy = std::max(0, child->GetFixedHeight());
    const LONG left = rect.left + at.x;
    const LONG top = rect.top + at.y;
    child->SetPos(RECT{left, top, left + cx, top + cy});
}

LPCWSTR CVerticalLayoutUI::GetClass() const { return L"VerticalLayout"; }

void CVerticalLayoutUI::SetPos(const RECT& rect) {
    // First, because PlaceFloating reads the container's own place back through GetPos.
    CControlUI::SetPos(rect);
    LayOutFlow(m_items, rect, true);
    for (CControlUI* child : m_items)
        if (child->IsFloat()) PlaceFloating(child);
}

LPCWSTR CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayout"; }

void CHorizontalLayoutUI::SetPos(const RECT& rect) {
    CControlUI::SetPos(rect);
    LayOutFlow(m_items, rect, false);
    for (CControlUI* child : m_items)
        if (child->IsFloat()) PlaceFloating(child);
}

void CTabLayoutUI::SetPos(const RECT& rect) {
    // The container's place has to be set before floating children are placed against it.
    CControlUI::SetPos(rect);
    // Every page fills the layout, shown or not, so a page is in place the moment it shows.
    for (CControlUI* child : m_items) {
        if (child->IsFloat())
            PlaceFloating(child);
        else
            child->SetPos(rect);
    }
}
