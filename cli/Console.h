// Standard output and standard error for the commands. On Windows the program is a GUI
// program, so it first attaches to the console it was started from.
#pragma once

#include <string>

// The program's name as its messages and help name it: "sonvira", "Sonvira" on Windows.
const char* ProgramName();

// Makes standard output and error usable; call before the first write. Safe to call twice.
void OpenConsoleStreams();
// Writes UTF-8 text as it stands and flushes it. A write to standard output that fails is
// remembered for EndOutput; one to standard error has nowhere left to be told.
void WriteOut(const std::string& text);
void WriteErr(const std::string& text);
// One line on standard error: the program's name, then the message.
void SayError(const std::string& message);
// Whether standard output is a terminal (then a run shows a progress bar).
bool OutputIsTerminal();

// The exit code to end with: exitCode when everything reached standard output, else
// EXIT_FAILED after one line on standard error (a full disk or a closed pipe must not pass
// for a success in a script).
int EndOutput(int exitCode);
