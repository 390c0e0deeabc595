// The tooltip popup: the system's tooltip control, tracked by the toolkit (shown and placed
// when the manager asks), in the layout's default font.
#pragma once

#include <windows.h>

#include <string>

namespace toolkit {

class ToolTip {
public:
    explicit ToolTip(HWND owner);
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    // Shows `text` (lines split at '\n') near `anchor`, a rectangle on the screen, placed by
    // PlaceToolTip (below it, or beside or above it where below would leave the work area or
    // cover `keepClear`), `gap` pixels away, lines longer than `maxWidth` pixels wrapped;
    // replaces what was shown.
    void Show(const std::wstring& text, const RECT& anchor, const RECT& keepClear, int gap,
              int maxWidth, HFONT font);
    void Hide();

private:
    bool Make();

    HWND owner_;
    HWND window_ = nullptr;
    std::wstring text_;
};

}  // namespace toolkit
