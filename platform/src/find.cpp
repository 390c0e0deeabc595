// FindFirstFileA / FindNextFileA / FindClose over a snapshot of one folder.
//
// The whole folder is read at FindFirstFileA, "." and ".." first and then sorted
// case-insensitively by name, as NTFS lists. Links are reported, not followed. Names are
// given in code page 936; a name that is no valid Windows name is given under its alias
// (windows_names.h), and a name longer than cFileName holds is left out rather than cut.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "casefold.h"
#include "codepage.h"
#include "file_attributes.h"
#include "handles.h"
#include "host_path.h"
#include "narrow_text.h"
#include "windows_names.h"
#include "windows.h"

namespace platform {
namespace {

// Lists a folder by taking all matching entries at once and handing them out one by one.
// FindFirstFileA splits the path into folder and pattern, reads the names, lets Describe fill a
// record for each, filters, sorts, and stores the records in a FindObject. FindNextFileA only
// advances `next` through that stored list, so later changes to the folder don't show. FindClose
// takes the object out of the handle table.
struct FindObject : HandleObject {
    static constexpr Kind kKind = Kind::kFind;
    FindObject() : HandleObject(kKind) {}
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "*" and "?" wildcards over a narrow name, case-insensitively; "*.*" matches every name.
bool WildcardMatch(const char* pattern, const char* name) {
    // Compares bytes exactly, so the caller must fold both sides with FoldNarrow first.
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
        // Tested at every star, so the rest of a pattern counts too: "a*.*" matches "abc", which
        // has no dot.
        if (strcmp(pattern, "*.*") == 0 || pattern[1] == '\0') return true;
        // Lets the star swallow 0, 1, 2 and more characters, up to the empty rest. For "*b" and
        // "ab" the first try fails at "a" and the second matches at "b".
        for (const char* rest = name;; ++rest) {
            if (WildcardMatch(pattern + 1, rest)) return true;
            if (*rest == '\0') return false;
        }
    }
    if (*name == '\0') return false;
    if (*pattern != '?' && *pattern != *name) return false;
    return WildcardMatch(pattern + 1, name + 1);
}

// One entry while it is sorted: `key` is the folded shown name, `utf8` the real name on disk, and
// `data` the record the caller gets.
struct Listed {
    std::u32string key;
    std::string utf8;
    WIN32_FIND_DATAA data;
};

// `utf8` is the name on disk and is used for the file system calls; `listedUtf8` is what the
// caller sees, which may be an alias. False means the entry is to be left out.
bool Describe(int folder, const std::string& utf8, const std::string& listedUtf8,
              WIN32_FIND_DATAA* data) {
    std::string narrow = Utf8ToCp936Lossy(listedUtf8);
    // An equal size is refused too, since the terminator needs a place.
    if (narrow.size() >= sizeof data->cFileName) return false;
    struct stat st;
    // An entry deleted since the folder was read fails here and is dropped.
    if (fstatat(folder, utf8.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    memset(data, 0, sizeof *data);
    data->dwFileAttributes = AttributesOf(folder, utf8, st);
    data->ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
    data->ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
    // struct stat holds no creation time, so the write time stands in for it.
    data->ftCreationTime = FileTimeFromTimespec(st.st_mtim);
    if (S_ISREG(st.st_mode)) {
        uint64_t size = static_cast<uint64_t>(st.st_size);
        // The size is split into two 32-bit halves: 5 GiB, 0x140000000, gives low 0x40000000 and
        // high 1. Folders and links keep the 0 from memset.
        data->nFileSizeLow = static_cast<DWORD>(size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    memcpy(data->cFileName, narrow.c_str(), narrow.size() + 1);
    return true;
}

}  // namespace
}  // namespace platform

using namespace platform;

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findFileData) {
    if (!fileName || !findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Split into the folder and the pattern of its last component.
    std::string whole = fileName;
    size_t split = std::string::npos;
    for (size_t i = 0; i < whole.size(); ++i) {
        // The second byte of a code page 936 character can have the value of a backslash, so it is
        // skipped and never taken for a separator.
        if (IsLeadByte936(static_cast<unsigned char>(whole[i]))) {
            ++i;
        } else if (IsSeparator(whole[i])) {
            split = i;
        }
    }
    // The separator stays with the folder: "C:\*.txt" gives "C:\" and "*.txt". Without one, the
    // current folder is searched.
    std::string folderPath = split == std::string::npos ? "." : whole.substr(0, split + 1);
    // "C:*.txt" has no separator; the folder is "C:", and setting split to 1 makes the pattern
    // begin after the colon.
    if (split == std::string::npos && whole.size() >= 2 && whole[1] == ':') {
        folderPath = whole.substr(0, 2);
        split = 1;
    }
    std::string pattern = whole.substr(split == std::string::npos ? 0 : split + 1);
    // A plain name loses its trailing dots and spaces, as in every path; a wildcard pattern
    // keeps them, and "." and ".." stay what they are.
    if (pattern.find_first_of("*?") == std::string::npos &&
        pattern.find_first_not_of(". ") != std::string::npos) {
        while (!pattern.empty() && (pattern.back() == '.' || pattern.back() == ' '))
            pattern.pop_back();
    }
    // A path ending in a separator, such as "C:\data\", leaves no pattern and finds nothing.
    // Excess length is reported first when both apply.
    if (pattern.empty() || whole.size() > MAX_PATH - 1) {
        SetLastError(whole.size() > MAX_PATH - 1 ? ERROR_FILENAME_EXCED_RANGE
                                                 : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    Located at;
    if (DWORD error = Locate(folderPath.c_str(), Walk::kRead, &at)) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    // No O_NOFOLLOW here, so a link to a folder can be listed. A missing folder or a file fails
    // this open, which is why at.exists isn't tested.
    UniqueFd folder(
        at.name.empty()
            ? openat(at.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // closedir closes the descriptor given to fdopendir, so a duplicate is passed; `folder` is
    // still needed by Describe.
    DIR* dir = fdopendir(dup(folder.get()));
    if (!dir) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
    closedir(dir);
    // Built from the complete list, before the pattern drops any name.
    const FolderAliases aliases(names);

    std::vector<Listed> all;
    all.reserve(names.size());
    const std::string foldedPattern = FoldNarrow(pattern);
    const bool everything = foldedPattern == "*" || foldedPattern == "*.*";
    for (std::string& name : names) {
        Listed item;
        item.utf8 = std::move(name);
        std::string alias = aliases.AliasOf(item.utf8);
        const std::string& shown = alias.empty() ? item.utf8 : alias;
        if (!Describe(folder.get(), item.utf8, shown, &item.data)) continue;
        // The pattern is held against the name as the caller will see it, alias included, and not
        // the name on disk.
        if (!everything &&
            !WildcardMatch(foldedPattern.c_str(), FoldNarrow(item.data.cFileName).c_str()))
            continue;
        // Must come before the move below, because `shown` may refer to item.utf8.
        item.key = FoldName(shown);
        all.push_back(std::move(item));
    }

    // Sorted by reference: the entries themselves are large.
    std::vector<const Listed*> dots, listed;
    listed.reserve(all.size());
    // The pointers stay valid because `all` no longer grows.
    for (const Listed& item : all)
        (item.utf8 == "." || item.utf8 == ".." ? dots : listed).push_back(&item);
    std::sort(dots.begin(), dots.end(),
              [](const Listed* a, const Listed* b) { return a->utf8 < b->utf8; });
    // Names that differ only in case share a key; the exact spelling then decides, so the order is
    // the same on each call.
    std::sort(listed.begin(), listed.end(), [](const Listed* a, const Listed* b) {
        return a->key != b->key ? a->key < b->key : a->utf8 < b->utf8;
    });
    auto object = std::make_shared<FindObject>();
    object->entries.reserve(all.size());
    for (const Listed* item : dots) object->entries.push_back(item->data);
    for (const Listed* item : listed) object->entries.push_back(item->data);
    if (object->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *findFileData = object->entries[0];
    // Entry 0 has just been given out, so FindNextFileA starts at the second.
    object->next = 1;
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::move(object));
}

BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findFileData) {
    std::shared_ptr<FindObject> object = Lookup<FindObject>(findFile);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // `next` stays put at the end, so further calls keep giving ERROR_NO_MORE_FILES.
    if (object->next >= object->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *findFileData = object->entries[object->next++];
    return TRUE;
}

BOOL FindClose(HANDLE findFile) {
    // Only search handles are accepted; a file handle is refused and stays open.
    if (!UnregisterHandle(findFile, HandleObject::Kind::kFind)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
