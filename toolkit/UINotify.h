// Notifications from controls to the window, and the two ways a layout is found.
#pragma once

#include <string>

#include "windows.h"

class CControlUI;

// Where a window's layout comes from: a resource of type "xml" numbered by the source text,
// or a file named by it.
enum UILayoutKind { LAYOUT_FROM_FILE = 1, LAYOUT_FROM_RESOURCES = 3 };

struct tagTNotifyUI {
    std::wstring sType;  // "click"
    CControlUI* pSender = nullptr;
    DWORD dwTimestamp = 0;  // milliseconds of a monotonic clock
    POINT ptMouse{};        // last pointer position, client coordinates
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
typedef tagTNotifyUI TNotifyUI;

class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};
