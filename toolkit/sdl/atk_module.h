// The SDL driver's AT-SPI part is a module of its own (sonvira-atk.so, beside the module
// that holds the driver), loaded only when a screen reader asks for it, so that a window
// nobody reads doesn't carry ATK, atk-bridge and AT-SPI. The module reaches the model only
// through its virtual calls (UIAccessible.h) and the driver's window fields; the driver
// reaches the module through this interface.
#pragma once

#include "windows.h"

namespace toolkit {

class AccessibleModel;

class AtkModule {
public:
    virtual ~AtkModule() = default;
    // A window's controls on the bus from now on, or no more.
    virtual void AddWindow(HWND window, AccessibleModel* model) = 0;
    virtual void RemoveWindow(HWND window) = 0;
    // The window gained or lost the keyboard.
    virtual void WindowActivated(HWND window, bool active) = 0;
};

// The module's entry, found by this name: starts atk-bridge once and answers the module, or
// null when the bridge can't start.
using AtkModuleEntry = AtkModule* (*)();
inline constexpr const char kAtkModuleEntry[] = "SonviraStartAtk";
inline constexpr const char kAtkModuleFile[] = "sonvira-atk.so";

}  // namespace toolkit
