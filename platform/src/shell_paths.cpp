// Shell path helpers over narrow path text. Results go into the caller's MAX_PATH buffer
// only when they fit; on failure the buffer is left as it was (PathRelativePathToA empties
// it).
#include <string.h>

#include <string>
#include <vector>

#include "narrow_text.h"
#include "shlwapi.h"

using namespace platform;

namespace {

constexpr size_t kMaxLength = MAX_PATH - 1;

bool HasDrive(const char* path) { return path[0] != '\0' && path[1] == ':'; }

}  // namespace

BOOL PathFileExistsA(LPCSTR path) {
    return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL PathAppendA(LPSTR path, LPCSTR more) {
    if (!path || !more) return FALSE;
    size_t length = strnlen(path, MAX_PATH);
    if (length > kMaxLength) return FALSE;
    std::string result;
    if (HasDrive(more) || (more[0] == '\\' && more[1] == '\\')) {
        result = more;  // an absolute path replaces the first
    } else {
        while (*more == '\\') ++more;
        result = path;
        if (!result.empty() && *more && !EndsWithChar(result, '\\')) result += '\\';
        result += more;
    }
    if (result.size() > kMaxLength) return FALSE;
    memcpy(path, result.c_str(), result.size() + 1);
    return TRUE;
}

LPSTR PathAddBackslashA(LPSTR path) {
    if (!path) return nullptr;
    size_t length = strnlen(path, MAX_PATH);
    if (length > kMaxLength) return nullptr;
    if (length == 0 || EndsWithChar(std::string(path, length), '\\')) return path + length;
    if (length + 1 > kMaxLength) return nullptr;
    path[length] = '\\';
    path[length + 1] = '\0';
    return path + length + 1;
}

BOOL PathRelativePathToA(LPSTR path, LPCSTR from, DWORD attributesFrom, LPCSTR to,
                         DWORD /*attributesTo*/) {
    if (!path || !from || !to) return FALSE;
    path[0] = '\0';
    if (strnlen(from, MAX_PATH) > kMaxLength || strnlen(to, MAX_PATH) > kMaxLength) return FALSE;

    std::vector<std::string> base = SplitNarrowPath(from);
    std::vector<std::string> target = SplitNarrowPath(to);
    if (!(attributesFrom & FILE_ATTRIBUTE_DIRECTORY) && !base.empty()) base.pop_back();

    size_t common = 0;
    while (common < base.size() && common < target.size() &&
           FoldNarrow(base[common]) == FoldNarrow(target[common]))
        ++common;
    if (common == 0) return FALSE;  // no shared root: another drive, or not comparable

    std::string result;
    if (common == base.size()) {
        result = ".";
    } else {
        for (size_t i = common; i < base.size(); ++i) result += i == common ? ".." : "\\..";
    }
    for (size_t i = common; i < target.size(); ++i) result += "\\" + target[i];
    if (result.size() > kMaxLength) return FALSE;
    memcpy(path, result.c_str(), result.size() + 1);
    return TRUE;
}
