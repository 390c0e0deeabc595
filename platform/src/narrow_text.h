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
// Components between "\" and "/" separators; empty components are dropped.
std::vector<std::string> SplitNarrowPath(const std::string& text);

}  // namespace platform
