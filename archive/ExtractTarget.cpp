#include "ExtractTarget.h"

#include <cstring>

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAbsolute(const char* name) {
    return IsSeparator(name[0]) || (name[0] != '\0' && name[1] == ':');
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The rest of path after folder (which ends in a separator), or null when path is not
// inside it. Case and the kind of separator don't matter, as on the file system.
const char* AfterFolder(const char* path, const char* folder) {
    for (; *folder; ++folder, ++path) {
        if (IsSeparator(*folder) ? !IsSeparator(*path) : FoldCase(*folder) != FoldCase(*path))
            return nullptr;
    }
    return path;
}

}  // namespace

bool HasParentComponent(const char* text) {
    const char* start = text;
    for (const char* p = text;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            if (p - start == 2 && start[0] == '.' && start[1] == '.') return true;
            if (*p == '\0') return false;
            start = p + 1;
        }
    }
}

bool ResolveBelowFolder(const char* extractFolder, const char* targetName, char* relative,
                        size_t relativeSize) {
    const char* rest = targetName;
    if (IsAbsolute(targetName)) {
        rest = extractFolder[0] != '\0' ? AfterFolder(targetName, extractFolder) : nullptr;
        if (!rest) return false;
        while (IsSeparator(*rest)) ++rest;
    }
    if (HasParentComponent(rest)) return false;
    size_t length = strlen(rest);
    if (length >= relativeSize) return false;
    memcpy(relative, rest, length + 1);
    return true;
}
