// The windows of the process that are alive: by handle for the user32 calls (which may be
// handed a window that is gone, or any pointer), by SDL's window id for the loop's events,
// and by serial for posted messages, which a window destroyed and another made at the same
// address must never receive.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "windows.h"

namespace toolkit {

// Adds a window just made, under its SDL window's id; answers its serial. UI thread.
uint32_t RegisterWindow(HWND window, Uint32 sdlId);
// Forgets a window being destroyed, while its SDL window still exists. UI thread.
void UnregisterWindow(HWND window);

// Whether `window` is a window of this process that hasn't been destroyed; any thread.
bool IsLiveWindow(HWND window);
// Every live window, in no particular order; any thread.
std::vector<HWND> LiveWindows();
bool AnyLiveWindow();
// The live window of an SDL window id, or null (a tooltip's, or one gone); UI thread.
HWND WindowBySdlId(Uint32 id);
// The live window of a serial, or null; any thread.
HWND WindowBySerial(uint32_t serial);

// Queues a message for a live window, by its serial (posted_message.h); any thread. False
// for a window that is gone and when the queue can't take it.
bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace toolkit
