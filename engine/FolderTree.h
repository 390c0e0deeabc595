// Listing everything below a folder, for restore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

struct FolderEntry {
    std::string path;  // parent folder's path + "\" + name
    int32_t kind;      // FILE_ATTRIBUTE_DIRECTORY (16) for a folder or folder link, 0 for a file
    // False when the listed name can't stand in a path as it is: it holds a separator or a
    // character Windows forbids in names ("?" for one the code page has no form of), as
    // Wine lists some host names. Such an item is never touched.
    bool addressable = true;
};

// Pre-order: each folder's entry comes right before its contents. Folders whose name starts
// with "." are left out with their contents; folder links are listed but never entered.
// An empty folder string, a folder that can't be enumerated, or one whose search pattern
// doesn't fit MAX_PATH, adds nothing below it.
std::vector<FolderEntry> ListFolderTree(std::string folder);

// Whether path fits a MAX_PATH buffer with its terminator.
inline bool FitsPathBuffer(const std::string& path) { return path.size() < MAX_PATH; }
