// Whether a path names a folder of its own, not a file and not a link to a folder elsewhere.
#pragma once

#include <string>

#include "windows.h"

inline bool IsRealFolder(const std::string& folder) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
