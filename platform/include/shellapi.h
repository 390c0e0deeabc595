// Starting documents and addresses through the desktop.
#pragma once
#include "windows.h"

// Returns a value above 32 when the opener was started.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int showCommand);
