// Text controls: a one-line label, word-wrapped text, and the button.
#pragma once

#include "UIControl.h"

class CLabelUI : public CControlUI {
public:
    LPCWSTR GetClass() const override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;
    // The font's line height plus 4.
    int GetNaturalHeight() const override;

    DWORD GetTextColor() const;
    // The font number as written; a number no font has means the default font.
    int GetFont() const;
    // DT_LEFT, DT_CENTER or DT_RIGHT as set by align.
    UINT GetTextAlign() const;
    bool HasAlign() const;

protected:
    void PaintSelf(IRender& render, const RECT& clip) override;
    // `shrinkToFit`: a single line wider than `rect` is drawn at the largest smaller size at
    // which it fits, so that it shows whole.
    void PaintText(IRender& render, const RECT& rect, UINT format, const RECT& clip,
                   bool shrinkToFit = false);
    // The font IRender draws with.
    int ResolvedFont() const;

private:
    DWORD m_textColor = 0xFF000000;
    int m_font = -1;
    UINT m_align = DT_LEFT;
    bool m_hasAlign = false;
};

// Word-wrapped text from the top-left corner, 2 pixels free on the left and the right.
class CTextUI : public CLabelUI {
public:
    LPCWSTR GetClass() const override;
    bool StopsCaptionDrag() const override;

protected:
    void PaintSelf(IRender& render, const RECT& clip) override;
};
