#include "FolderTree.h"

#include <cstring>

#include "windows.h"

namespace {

bool IsUsableName(const char* name) {
    for (const char* c = name; *c; ++c) {
        if (IsDBCSLeadByte(static_cast<BYTE>(*c)) && c[1]) {
            ++c;
            continue;
        }
        if (static_cast<unsigned char>(*c) < 0x20 || std::strchr("\\/:*?\"<>|", *c)) return false;
    }
    return name[0] != '\0';
}

void ListInto(const std::string& folder, std::vector<FolderEntry>& list) {
    const std::string pattern = folder + "/*.*";
    if (!FitsPathBuffer(pattern)) return;

    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD attributes = found.dwFileAttributes;
        const std::string path = folder + "\\" + found.cFileName;
        const bool usable = IsUsableName(found.cFileName);
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            list.push_back(FolderEntry{path, 0, usable});
        } else if (found.cFileName[0] == '.') {
            // ".", ".." and dot-folders stay out, contents and all.
        } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !usable) {
            // A folder link goes itself; what it points to is none of our business.
            list.push_back(FolderEntry{path, FILE_ATTRIBUTE_DIRECTORY, usable});
        } else {
            list.push_back(FolderEntry{path, FILE_ATTRIBUTE_DIRECTORY});
            ListInto(path, list);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

std::vector<FolderEntry> ListFolderTree(std::string folder) {
    std::vector<FolderEntry> list;
    // An empty folder names nothing; its pattern "/*.*" would list the root of the current
    // drive instead.
    if (!folder.empty()) ListInto(folder, list);
    return list;
}
