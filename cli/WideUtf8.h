// The command line's text: the argument parser works on UTF-8 (Utf8Conversion.h), the
// engine's paths and item names are ANSI code page text.
#pragma once

#include <string>

#include "Utf8Conversion.h"

// A narrow string of the program (paths and item names, in the ANSI code page) as UTF-8;
// bytes the code page doesn't know become U+FFFD.
std::string AnsiToUtf8(const std::string& text);
