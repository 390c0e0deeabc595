// The window on the AT-SPI accessibility bus, for screen readers. A thread of the driver
// watches the session bus's org.a11y.Status (a reader such as Orca sets it, the desktop's
// setting too) with libdbus; once accessibility is asked for, also after the window opened,
// the loop loads the AT-SPI module (atk_module.h: ATK and atk-bridge, the library GTK
// programs use too) and hands it the windows. NO_AT_BRIDGE=1 keeps it off, as for GTK;
// without a session bus nothing starts.
//
// The bridge lives on GLib's main context, which the SDL loop then iterates: before it waits
// it asks GLib what to wait for, and a helper thread wakes the loop when one of GLib's
// descriptors becomes ready; so neither waits for the other. Before a reader asks, GLib
// isn't run at all.
#pragma once

#include <cstdint>

#include "windows.h"

class CPaintManagerUI;

namespace toolkit {

// A window's controls on the bus while it has a manager; ends them for a window going.
void ExposeWindow(HWND window, CPaintManagerUI* manager);
void UnexposeWindow(HWND window);
// The window gained or lost the keyboard.
void WindowActivated(HWND window, bool active);

// For the SDL loop: milliseconds until GLib wants to run (0: now), or -1 when it only waits
// for its descriptors (or isn't running); the helper watches those from here on.
int64_t PrepareAccessibilityWait();
// After the wait: stops the helper and runs what is ready on GLib's context.
void FinishAccessibilityWait();
// Runs what is ready now, without waiting (ProcessPendingMessages).
void PollAccessibility();

}  // namespace toolkit
