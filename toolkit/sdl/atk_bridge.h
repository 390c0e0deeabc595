// The program on the AT-SPI accessibility bus: ATK's root is the application object of
// atk_tree.h, and atk-bridge, the library GTK programs use too, carries the ATK tree to the
// bus. The bridge starts only when assistive technology is asked for, as the session bus's
// org.a11y.Status says (a screen reader such as Orca sets it), and then also when that comes
// later; NO_AT_BRIDGE=1 keeps it off, as for GTK. Without a session bus nothing starts, and
// GLib isn't run.
//
// The bridge lives on GLib's main context, which the SDL loop iterates: before it waits it
// asks GLib what to wait for, and a helper thread wakes the loop when one of GLib's
// descriptors becomes ready; so neither waits for the other.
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
