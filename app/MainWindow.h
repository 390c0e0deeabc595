// The window half of the process entry: toolkit and COM up, one main window, the message
// loop, teardown. The entry (WinMain.cpp) reaches it through StartMainWindow, after the
// command line has had its say.
#pragma once

#include "windows.h"

// Runs the main window until it is closed; the process's exit code.
int RunMainWindow(HINSTANCE instance);

// How the entry starts the window: RunMainWindow itself where the window is linked into
// the executable (Windows), or from the window's own module, loaded only now, where the
// commands must start without the window's libraries (Linux: WindowModuleLoader.cpp).
int StartMainWindow(HINSTANCE instance);
