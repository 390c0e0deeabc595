// Text controls: a one-line label, word-wrapped text, and the button.
#pragma once

#include "UIControl.h"

class CLabelUI : public CControlUI {
public:
    LPCWSTR GetClass() const override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;
    // The font's line height plus 4.
    int GetNaturalHeight() const override;

    // The layout's or the program's tooltip; else, while the text is drawn shortened
    // because it doesn't fit, the whole text.
    std::wstring GetToolTip() const override;
    void SetText(LPCWSTR text) override;

    DWORD GetTextColor() const;
    // The font number as written; a number no font has means the default font.
    int GetFont() const;
    // DT_LEFT, DT_CENTER or DT_RIGHT as set by align.
    UINT GetTextAlign() const;
    bool HasAlign() const;

protected:
    void PaintSelf(IRender& render, const RECT& clip) override;
    // `shrinkToFit`: a single line wider than `rect` is drawn at the largest smaller size at
    // which it fits, down to kSmallestReadableSize; a line that doesn't fit even there has
    // the path in it shortened in its middle, and its whole text becomes the tooltip.
    void PaintText(IRender& render, const RECT& rect, UINT format, const RECT& clip,
                   bool shrinkToFit = false);
    // The font IRender draws with.
    int ResolvedFont() const;
    // The colour the text is drawn in now: textcolor, unless a state says otherwise.
    virtual DWORD CurrentTextColor() const;
    // Where the text's visible glyphs lie (leading and trailing spaces left out) when drawn
    // in `rect` with `format` at the font's own size; false without text or render.
    bool TextBox(const RECT& rect, UINT format, RECT* box) const;

private:
    DWORD m_textColor = 0xFF000000;
    int m_font = -1;
    UINT m_align = DT_LEFT;
    bool m_hasAlign = false;
    std::wstring m_shortenedFrom;  // the whole text, while it is drawn shortened
};

// Text smaller than this is hard to read: a line isn't shrunk below it.
constexpr int kSmallestReadableSize = 11;

// Word-wrapped text from the top-left corner, 2 pixels free on the left and the right.
class CTextUI : public CLabelUI {
public:
    LPCWSTR GetClass() const override;
    bool StopsCaptionDrag() const override;

protected:
    void PaintSelf(IRender& render, const RECT& clip) override;
};
