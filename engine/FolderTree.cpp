#include "FolderTree.h"

#include "windows.h"

namespace {

void ListInto(const std::string& folder, std::vector<FolderEntry>& list) {
    const std::string pattern = folder + "/*.*";
    if (!FitsPathBuffer(pattern)) return;

    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD attributes = found.dwFileAttributes;
        const std::string path = folder + "\\" + found.cFileName;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            list.push_back(FolderEntry{path, 0});
        } else if (found.cFileName[0] == '.') {
            // ".", ".." and dot-folders stay out, contents and all.
        } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A folder link goes itself; what it points to is none of our business.
            list.push_back(FolderEntry{path, FILE_ATTRIBUTE_DIRECTORY});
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
