// The process entry: the program's wWinMain with the executable's module, no previous
// instance, the command line after the program name (GetCommandLineW has all of it) and
// SW_SHOWNORMAL.
#include "command_line.h"
#include "windows.h"

int main(int argc, char** argv) {
    static std::wstring arguments;  // writable, and alive as long as the process
    arguments = platform::SetProcessCommandLine(argc, argv);
    return wWinMain(GetModuleHandleW(nullptr), nullptr, &arguments[0], SW_SHOWNORMAL);
}
