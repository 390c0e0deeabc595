// The process entry hands wWinMain the executable's module, no previous instance, the
// writable command line after the program name and SW_SHOWNORMAL, and returns what it
// returns. Started as: platform_entry_program one "two words" 'say "hi"'.
#include <cwchar>

#include "shellapi.h"
#include "windows.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine,
                    int showCommand) {
    if (instance != GetModuleHandleW(nullptr) || previousInstance != nullptr) return 1;
    if (!commandLine || std::wcscmp(commandLine, L"one \"two words\" \"say \\\"hi\\\"\"") != 0)
        return 2;
    commandLine[0] = L'\0';  // writable
    if (showCommand != SW_SHOWNORMAL) return 3;

    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool split = argv && count == 4 && std::wcscmp(argv[1], L"one") == 0 &&
                       std::wcscmp(argv[2], L"two words") == 0 &&
                       std::wcscmp(argv[3], L"say \"hi\"") == 0 &&
                       std::wcsstr(argv[0], L"platform_entry_program") != nullptr;
    LocalFree(argv);
    return split ? 42 : 4;
}
