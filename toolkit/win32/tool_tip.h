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

    // Shows `text` (lines split at '\n') below `anchor`, a rectangle on the screen, or above
    // it where the work area ends; replaces what was shown.
    void Show(const std::wstring& text, const RECT& anchor, HFONT font);
    void Hide();

private:
    bool Make();

    HWND owner_;
    HWND window_ = nullptr;
    std::wstring text_;
};

}  // namespace toolkit
