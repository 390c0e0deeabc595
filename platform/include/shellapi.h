// Starting documents and addresses through the desktop.
#pragma once
#include "windows.h"

// Returns a value above 32 when the opener was started.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, int showCommand);

// Splits a command line into its arguments by the shell's rules (the program name first);
// an empty line gives the executable's path alone. The array and its texts are one block,
// freed with LocalFree. Null, with the error set, when numArgs is null or memory runs out.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* numArgs);
