// Wide text (UTF-16 on Windows, UTF-32 on Linux) to UTF-8 and back, for the argument
// parser, which works on UTF-8. A lone surrogate, which a Windows file name or a Linux
// name of bytes that aren't UTF-8 can hold, gets the three-byte form and comes back as it
// was, so a path named on the command line reaches the file system unchanged.
#pragma once

#include <string>

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
// A narrow string of the program (paths and item names, in the ANSI code page) as UTF-8;
// bytes the code page doesn't know become U+FFFD.
std::string AnsiToUtf8(const std::string& text);
