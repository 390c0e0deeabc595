// Reading the small text files of other programs (registry files, configurations), which
// may be anything: only a regular file, read without blocking on a pipe, up to a size.
#pragma once

#include <string>

namespace prefixes {

// The whole file into *text; false for a file that is missing, unreadable, not a regular
// file (followed if it is a link) or larger than maxBytes.
bool ReadHostFile(const std::string& path, size_t maxBytes, std::string* text);

// Whether path is a folder, or a regular file (links followed).
bool IsHostFolder(const std::string& path);
bool IsHostFile(const std::string& path);

}  // namespace prefixes
