/*
 * Makes, recognises and clears temporary files whose names come from a counter the caller owns.
 * Creating and moving both build a name, try it and let the file system refuse one already taken,
 * so no earlier existence check can go stale. Every try advances the counter, so a later call
 * carries on from the next number. The clean-up lists a folder, filters by the exact name form and
 * deletes through the rule it is given.
 */
#include "TempFiles.h"

#include <cstdio>
#include <cstring>

#include "FolderRule.h"

namespace {

const int kTempAttempts = 16;
const char kPrefix[] = "~sv";
const char kSuffix[] = ".tmp";
const size_t kDigits = 8;

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// folderPath followed by name into out; false when that doesn't fit 259 characters.
bool JoinName(char* out, const char* folderPath, const char* name) {
    // snprintf returns the length the whole text needs, so 260 or more means it was cut short.
    int length = snprintf(out, MAX_PATH, "%s%s", folderPath, name);
    return length >= 0 && static_cast<size_t>(length) < MAX_PATH;
}

}  // namespace

HANDLE CreateTempBeside(uint32_t& counter, const char* folderPath, DWORD attributes,
                        char* tempPath) {
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        char name[32];
        // Padding gives the eight digits IsTempName demands: counter 26 makes "~sv0000001a.tmp".
        snprintf(name, sizeof name, "%s%08x%s", kPrefix, static_cast<unsigned>(counter++), kSuffix);
        if (!JoinName(tempPath, folderPath, name)) return INVALID_HANDLE_VALUE;
        HANDLE file =
            CreateFileA(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        // Only a taken name is worth another number; any other error ends the search at once.
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool MoveToTempBeside(uint32_t& counter, const char* path, const char* folderPath,
                      bool writeThrough, char* tempPath) {
    const DWORD flags = writeThrough ? MOVEFILE_WRITE_THROUGH : 0;
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        char name[32];
        snprintf(name, sizeof name, "%s%08x%s", kPrefix, static_cast<unsigned>(counter++), kSuffix);
        if (!JoinName(tempPath, folderPath, name)) return false;
        // Never over an existing file: the move fails instead, and the next name is tried.
        if (MoveFileExA(path, tempPath, flags)) return true;
        // Either code means a taken name; after any other failure the file keeps its old path.
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

bool IsTempName(const char* name) {
    // sizeof counts the terminator, hence the minus one: 3 + 8 + 4 is 15 characters. Checking the
    // length first keeps the later reads inside name.
    const size_t prefixLength = sizeof kPrefix - 1, suffixLength = sizeof kSuffix - 1;
    if (strlen(name) != prefixLength + kDigits + suffixLength) return false;
    if (memcmp(name, kPrefix, prefixLength) != 0) return false;
    for (size_t i = 0; i < kDigits; ++i) {
        if (!IsLowerHexDigit(name[prefixLength + i])) return false;
    }
    return memcmp(name + prefixLength + kDigits, kSuffix, suffixLength) == 0;
}

void RemoveLeftoverTemps(const FolderRule& rule, const char* folderPath) {
    char pattern[MAX_PATH];
    if (!JoinName(pattern, folderPath, "~sv*.tmp")) return;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return;
    const DWORD kNotARegularFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    // A file that can't be deleted is passed over and the listing goes on.
    do {
        char path[MAX_PATH];
        // The listing's long name is checked, never a short name the pattern also matches.
        if (!(found.dwFileAttributes & kNotARegularFile) && IsTempName(found.cFileName) &&
            JoinName(path, folderPath, found.cFileName))
            rule.Delete(path);
    } while (FindNextFileA(find, &found));
    FindClose(find);
}
