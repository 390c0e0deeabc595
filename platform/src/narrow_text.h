// Byte-wise work on narrow (code page 936) path text that never splits a double-byte
// character: its second byte may equal "\" or an ASCII letter.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Upper-cases ASCII letters outside double-byte characters.
std::string FoldNarrow(const std::string& text);
// True when the text's last character is a single-byte `c`.
bool EndsWithChar(const std::string& text, char c);
// The pieces between backslashes, empty ones included ("a\\b\" gives a, "", b, ""). The
// shell's path functions take only "\" as a separator.
std::vector<std::string> SplitAtBackslashes(const std::string& text);

}  // namespace platform
