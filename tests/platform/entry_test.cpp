// The process entry hands wWinMain the executable's module, no previous instance, an empty
// writable command line and SW_SHOWNORMAL, and returns what it returns.
#include "windows.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine,
                    int showCommand) {
    if (instance != GetModuleHandleW(nullptr) || previousInstance != nullptr) return 1;
    if (!commandLine || commandLine[0] != L'\0') return 2;
    commandLine[0] = L'\0';  // writable
    if (showCommand != SW_SHOWNORMAL) return 3;
    return 42;
}
