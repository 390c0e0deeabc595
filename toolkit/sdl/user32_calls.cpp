// The window calls of user32 that the program and the front end make, which on Linux only
// this driver can answer (declared in platform/'s windows.h).
#include "native_window.h"
#include "posted_message.h"
#include "window_registry.h"

BOOL ShowWindow(HWND window, int showCommand) {
    if (!toolkit::IsLiveWindow(window) || window->Destroyed()) return FALSE;
    return window->Show(showCommand) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND window) {
    if (!toolkit::IsLiveWindow(window)) return FALSE;
    return window->Destroy() ? TRUE : FALSE;
}

// Queued behind what is posted already, and it wakes a loop asleep in SDL_WaitEvent.
void PostQuitMessage(int) { toolkit::PushQuit(); }

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return toolkit::PostToWindow(window, message, wParam, lParam) ? TRUE : FALSE;
}
