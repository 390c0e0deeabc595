// Controls that hold other controls: the stacking layouts and the tab layout.
#pragma once

#include <vector>

#include "UIControl.h"

class CContainerUI : public CControlUI {
public:
    ~CContainerUI() override;
    LPCWSTR GetClass() const override;

    int GetCount() const;
    CControlUI* GetItemAt(int index) const;  // null when out of range
    // Takes ownership; false (and nothing taken) for null.
    virtual bool Add(CControlUI* control);

    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    CControlUI* FindControlAt(POINT pt) override;
    bool Visit(const std::function<bool(CControlUI*)>& visit) override;
    void OnVisibilityChanged() override;

protected:
    void PaintChildren(IRender& render, const RECT& clip) override;
    // Places a floating child by its float position and fixed size.
    void PlaceFloating(CControlUI* child);

    std::vector<CControlUI*> m_items;
};

// Stacks its children from top to bottom.
class CVerticalLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    void SetPos(const RECT& rect) override;
};

// Places its children from left to right.
class CHorizontalLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    void SetPos(const RECT& rect) override;
};

// Shows one child (a page) at a time, filling the whole layout; the first page at first.
class CTabLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    bool Add(CControlUI* control) override;
    void SetPos(const RECT& rect) override;

    // Shows page `index` and hides the rest. Out of range: false, nothing changes; the page
    // already shown: true, nothing happens.
    bool SelectItem(int index);
    // The page shown, -1 without pages.
    int GetCurSel() const;

private:
    int m_curSel = -1;
};
