#include "tool_tip.h"

#include <commctrl.h>

#include <algorithm>

#include "UIFocusRing.h"

namespace toolkit {
namespace {

// The fields every version of the control knows.
TTTOOLINFOW ToolInfo(HWND owner, LPWSTR text) {
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = owner;
    // Owner and id together identify the tool, so each message has to carry the same pair.
    info.uId = 1;
    info.lpszText = text;
    return info;
}

}  // namespace

ToolTip::ToolTip(HWND owner) : owner_(owner) {}

ToolTip::~ToolTip() {
    if (window_) DestroyWindow(window_);
}

bool ToolTip::Make() {
    if (window_) return true;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    window_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!window_) return false;
    TTTOOLINFOW info = ToolInfo(owner_, const_cast<LPWSTR>(L""));
    SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

void ToolTip::Show(const std::wstring& text, const RECT& anchor, const RECT& keepClear, int gap,
                   int maxWidth, HFONT font) {
    if (!Make()) return;
    text_ = text;
    // '\n' breaks lines once a width is set.
    SendMessageW(window_, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    if (font) SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    TTTOOLINFOW info = ToolInfo(owner_, &text_[0]);
    SendMessageW(window_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromRect(&anchor, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    auto place = [&](SIZE size) {
        const POINT at = PlaceToolTip(size, anchor, keepClear, area, gap);
        SendMessageW(window_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    };
    const LRESULT bubble =
        SendMessageW(window_, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&info));
    place({LOWORD(bubble), HIWORD(bubble)});
    SendMessageW(window_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
    // The bubble's size is an estimate before it shows (lines of a tip aren't always in it):
    // placed again at the size it took.
    RECT shown{};
    if (GetWindowRect(window_, &shown) &&
        (shown.right - shown.left != LOWORD(bubble) || shown.bottom - shown.top != HIWORD(bubble)))
        place({shown.right - shown.left, shown.bottom - shown.top});
}

void ToolTip::Hide() {
    if (!window_) return;
    TTTOOLINFOW info = ToolInfo(owner_, nullptr);
    SendMessageW(window_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
}

}  // namespace toolkit
