// Standard output and standard error for the commands. On Windows the program is a GUI
// program, so it first attaches to the console it was started from.
#pragma once

#include <string>

// Makes standard output and error usable; call before the first write. Safe to call twice.
void OpenConsoleStreams();
// Writes UTF-8 text as it stands and flushes it.
void WriteOut(const std::string& text);
void WriteErr(const std::string& text);
// Whether standard output is a terminal (then a run shows a progress bar).
bool OutputIsTerminal();
