// Case-insensitive comparison of Linux (UTF-8) names, the way Windows matches file names.
#pragma once

#include <string>

namespace platform {

// The name with every character folded to one case; bytes that are not valid UTF-8 stay.
std::u32string FoldName(const std::string& utf8);
bool NamesMatch(const std::string& a, const std::string& b);

}  // namespace platform
