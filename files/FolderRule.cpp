#include "FolderRule.h"

#include <cstdint>
#include <cstdio>

#include "TempFiles.h"
#include "windows.h"

namespace {

const DWORD kAsItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Leaves `path` without its trailing separators (a lead byte's second byte may look like one).
std::string WithoutTrailingSeparators(const std::string& path) {
    size_t end = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            end = ++i + 1;
        } else if (!IsSeparator(path[i])) {
            end = i + 1;
        }
    }
    return path.substr(0, end);
}

// The position of the last separator that is a whole character, or npos.
size_t LastSeparator(const std::string& path) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
        } else if (IsSeparator(path[i])) {
            last = i;
        }
    }
    return last;
}

// Equal as Windows compares names: ASCII letters in either case, every other byte as is.
bool SamePath(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (IsSeparator(x) && IsSeparator(y)) continue;
        if (x != y) return false;
    }
    return true;
}

HANDLE OpenAsItself(const std::string& path, DWORD access) {
    return CreateFileA(path.c_str(), access | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                       OPEN_EXISTING, kAsItself, nullptr);
}

std::string FinalPathOf(HANDLE handle) {
    char path[4 * MAX_PATH];
    const DWORD length =
        GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= sizeof path) return std::string();
    return std::string(path, length);
}

// The final path of the folder at `path`, opened (following links) as a folder; empty when
// it can't be had.
std::string FolderFinalPath(const std::string& path) {
    HANDLE folder = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return std::string();
    const std::string final = FinalPathOf(folder);
    CloseHandle(folder);
    return final;
}

EntryKind Missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENTRY_MISSING
                                                                          : ENTRY_UNKNOWN;
}

// What the opened entry is, when its final path ought to be `expected`.
EntryKind Judge(HANDLE entry, const std::string& expected, DWORD* attributes) {
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag))
        return ENTRY_UNKNOWN;
    *attributes = tag.FileAttributes;
    if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return ENTRY_LINK;
    const std::string final = FinalPathOf(entry);
    if (final.empty() || expected.empty()) return ENTRY_UNKNOWN;
    if (!SamePath(final, expected)) return ENTRY_HIDDEN_LINK;
    return tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY ? ENTRY_FOLDER : ENTRY_FILE;
}

// Opens `path` as itself with `access` and judges it against `expected`; the handle is left
// open in *out when the answer is a kind that exists.
EntryKind OpenAndJudge(const std::string& path, const std::string& expected, DWORD access,
                       HANDLE* out, DWORD* attributes) {
    *out = INVALID_HANDLE_VALUE;
    *attributes = 0;
    HANDLE entry = OpenAsItself(path, access);
    if (entry == INVALID_HANDLE_VALUE) return Missing(GetLastError());
    const EntryKind kind = Judge(entry, expected, attributes);
    *out = entry;
    return kind;
}

// What `path` stands as, judged against its expected final path; no handle kept.
EntryKind InspectAgainst(const std::string& path, const std::string& expected) {
    HANDLE entry;
    DWORD attributes;
    const EntryKind kind = OpenAndJudge(path, expected, 0, &entry, &attributes);
    if (entry != INVALID_HANDLE_VALUE) CloseHandle(entry);
    return kind;
}

// The final path `path` would have below a folder whose final path is `folderFinal` and
// whose own path is `folder`: the names after it, each after one "\".
bool ExpectedBelow(const std::string& folder, const std::string& folderFinal,
                   const std::string& path, std::string* expected) {
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0 ||
        !IsSeparator(path[folder.size()]))
        return false;
    std::string result = folderFinal;
    bool separator = false;
    for (size_t i = folder.size(); i < path.size(); ++i) {
        if (IsSeparator(path[i])) {
            separator = true;
            continue;
        }
        if (separator) result += '\\';
        separator = false;
        result += path[i];
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) result += path[++i];
    }
    *expected = result;
    return true;
}

// Gone: nothing answers to the name any more, as spelled (the listing's own spelling).
bool IsGone(const std::string& path) {
    HANDLE entry = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING, kAsItself | FILE_FLAG_POSIX_SEMANTICS, nullptr);
    if (entry != INVALID_HANDLE_VALUE) {
        CloseHandle(entry);
        return false;
    }
    return Missing(GetLastError()) == ENTRY_MISSING;
}

bool DeleteThrough(HANDLE entry) {
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = TRUE;
    const BOOL deleted =
        SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(entry);
    return deleted != FALSE;
}

// Removes the entry opened as itself at `path`; true when it is gone.
#ifdef _WIN32
// On Windows a removal through a handle only marks the entry, which goes when the last handle
// on it closes (never, while another program holds it open), and under Wine a removal can
// report success and leave the entry; only a fresh look-up of the name tells.
bool RemoveAndConfirm(HANDLE entry, const std::string& path) {
    DeleteThrough(entry);
    return IsGone(path);
}
#else
// On Linux the removal through the handle unlinks the very entry opened (the layer checks that
// it still stands under its name) before it returns, and fails when it can't: its success is
// the entry gone, and a look-up would only repeat it.
bool RemoveAndConfirm(HANDLE entry, const std::string&) { return DeleteThrough(entry); }
#endif

}  // namespace

EntryKind InspectEntry(const std::string& path) {
    const std::string entry = WithoutTrailingSeparators(path);
    const size_t split = LastSeparator(entry);
    if (entry.empty() || split == std::string::npos) return ENTRY_UNKNOWN;
    // "C:\" itself: the drive's root stands as a folder.
    std::string parent = entry.substr(0, split);
    if (parent.size() == 2 && parent[1] == ':') parent += '\\';
    const std::string parentFinal = WithoutTrailingSeparators(FolderFinalPath(parent));
    if (parentFinal.empty()) {
        const DWORD error = GetLastError();
        return Missing(error) == ENTRY_MISSING ? ENTRY_MISSING : ENTRY_UNKNOWN;
    }
    return InspectAgainst(entry, parentFinal + "\\" + entry.substr(split + 1));
}

bool IsPlainFolder(const std::string& path) { return InspectEntry(path) == ENTRY_FOLDER; }

bool IsLinkInPlace(const std::string& path) {
    const EntryKind kind = InspectEntry(path);
    return kind == ENTRY_LINK || kind == ENTRY_HIDDEN_LINK;
}

FolderRule::FolderRule(std::string folder) : folder_(WithoutTrailingSeparators(folder)) {
    if (InspectEntry(folder_) != ENTRY_FOLDER) return;
    final_ = WithoutTrailingSeparators(FolderFinalPath(folder_));
    usable_ = !final_.empty();
}

EntryKind FolderRule::Inspect(const std::string& path) const {
    std::string expected;
    if (!usable_ || !ExpectedBelow(folder_, final_, path, &expected)) return ENTRY_UNKNOWN;
    return InspectAgainst(path, expected);
}

bool FolderRule::Delete(const std::string& path) const {
    std::string expected;
    if (!usable_ || !ExpectedBelow(folder_, final_, path, &expected)) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        HANDLE entry;
        DWORD attributes;
        const EntryKind kind = OpenAndJudge(path, expected, DELETE, &entry, &attributes);
        switch (kind) {
            case ENTRY_MISSING:
                return IsGone(path);
            case ENTRY_FILE:
            case ENTRY_FOLDER:
            case ENTRY_LINK:
                // The handle is the entry itself (the link itself, for a link): removing it
                // never reaches anything else.
                return RemoveAndConfirm(entry, path);
            case ENTRY_HIDDEN_LINK:
            case ENTRY_UNKNOWN:
                if (entry != INVALID_HANDLE_VALUE) CloseHandle(entry);
                break;
        }
        if (kind != ENTRY_HIDDEN_LINK || attempt > 0 || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        // A link that shows as its target file: its name is taken over by an empty file of
        // our own, in the same folder, which is then removed in the next round.
        const size_t split = LastSeparator(path);
        const std::string parent = path.substr(0, split);
        if (parent != folder_ && Inspect(parent) != ENTRY_FOLDER) return false;
        char tempPath[MAX_PATH];
        uint32_t counter = 0;
        HANDLE temp = CreateTempBeside(counter, (parent + "\\").c_str(), FILE_ATTRIBUTE_NORMAL,
                                       tempPath);
        if (temp == INVALID_HANDLE_VALUE) return false;
        CloseHandle(temp);
        if (!MoveFileExA(tempPath, path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            Delete(tempPath);
            return false;
        }
    }
    return false;
}
