// Narrow strings of the program are in code page 936 (Chinese, PRC); Linux names are UTF-8.
#pragma once

#include <string>

namespace platform {

// A byte that starts a two-byte character of code page 936. Its second byte may look like
// an ASCII character, even a backslash, so byte-wise scanning has to skip it.
inline bool IsLeadByte936(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Strict conversion of a narrow string to UTF-8; false when it is not valid code page 936.
bool Cp936ToUtf8(const std::string& narrow, std::string* utf8);

// Conversion of a Linux name for display to the program: what has no code page 936 form
// (or is not valid UTF-8) becomes "?", one per character.
std::string Utf8ToCp936Lossy(const std::string& utf8);

}  // namespace platform
