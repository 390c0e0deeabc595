// The program's command line:
//   sonvira [--prefix DIR]                       the window
//   sonvira status|repair|restore [--prefix DIR | --steam-app ID] [--json]
//   sonvira repair|restore ... [--wait]   wait for another run on the folder to end
//   sonvira list [--json] | status --all [--json]   every prefix found (Linux)
//   sonvira --help | --version
// --prefix and --json may stand anywhere on the line. The commands need no display and
// start no window toolkit.
#pragma once

#include "windows.h"

#ifdef _WIN32
// Set by the console program (Sonvira.com) for the Sonvira.exe it starts: the line is a
// command's, so what names no command is a usage error rather than the window.
constexpr const wchar_t* kConsoleProgramVariable = L"SONVIRA_CONSOLE";
#endif

// Reads the process's command line (GetCommandLineW). Returns true when it asks for the
// window, with the Wine prefix it names already in use; otherwise it has run the command,
// printed help, the version or a usage error, and returns false with the exit code.
bool HandleCommandLine(HMODULE module, int* exitCode);

// Says on standard error, in one line, that the window couldn't be opened and that the
// commands work without a display.
void ReportNoWindow();
