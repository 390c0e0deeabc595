// The process's command line in the Win32 form: one UTF-16 string that the program splits
// with CommandLineToArgvW, built from the argv Linux hands to main.
//
// Its conversion of host text is its own, not text/Utf8Conversion.h: a byte of a host name
// that isn't UTF-8 must come back as the same byte (a lone surrogate stands for it), where
// the program's conversion makes such bytes U+FFFD.
#pragma once

#include <string>

namespace platform {

// Joins argv into a Win32 command line, quoted so that CommandLineToArgvW gives the same
// arguments back, and keeps it for GetCommandLineW. Returns the part after the program
// name, as wWinMain receives it.
std::wstring SetProcessCommandLine(int argc, char** argv);

// Linux text (UTF-8) to wide text and back. A byte that isn't part of valid UTF-8 becomes a
// lone surrogate U+DC80..U+DCFF and turns back into the same byte, so a file name in any
// encoding survives the trip through the program.
std::wstring HostToWide(const std::string& text);
std::string WideToHost(const std::wstring& text);

}  // namespace platform
