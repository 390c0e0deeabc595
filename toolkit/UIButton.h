// A clickable control with an image for each state: normal, hot and pushed.
#pragma once

#include "UILabel.h"

class CButtonUI : public CLabelUI {
public:
    enum State { STATE_NORMAL, STATE_HOT, STATE_PUSHED };

    LPCWSTR GetClass() const override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;
    // The font's line height plus 8.
    int GetNaturalHeight() const override;
    bool StopsCaptionDrag() const override;
    bool IsClickable() const override;

    // Hot: the pointer is over it. Pushed: the left button went down on it and the pointer
    // is over it. Pushed wins over hot.
    void SetHot(bool hot) override;
    void SetPushed(bool pushed) override;
    State GetState() const;
    // The picture the current state shows: its own, or else the normal one.
    const toolkit::ImageDescriptor& GetStateImage() const;
    void CollectPictures(std::vector<toolkit::PictureName>* pictures) const override;
    // focusshape="round": a circle inside the button (a round picture). Otherwise around
    // what the button draws, its picture's dest and its text, clear of both; just inside
    // its place when its picture fills it.
    FocusRing GetFocusRing() const override;

protected:
    void PaintSelf(IRender& render, const RECT& clip) override;
    // hottextcolor while the pointer is over the button or holds it down, where it is set.
    DWORD CurrentTextColor() const override;

private:
    toolkit::ImageDescriptor m_normalImage;
    toolkit::ImageDescriptor m_hotImage;
    toolkit::ImageDescriptor m_pushedImage;
    bool m_hot = false;
    bool m_pushed = false;
    bool m_roundFocus = false;
    DWORD m_hotTextColor = 0;
    bool m_hasHotTextColor = false;
};
