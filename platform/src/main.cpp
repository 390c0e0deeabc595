// The process entry: the program's wWinMain with the executable's module, no previous
// instance, an empty (writable) command line and SW_SHOWNORMAL.
#include "windows.h"

int main() {
    static wchar_t commandLine[1] = {L'\0'};
    return wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
}
