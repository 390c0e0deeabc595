#include "Settings.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "FolderRule.h"
#include "TempFiles.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "windows.h"

namespace {

const char kSection[] = "config";
const char kLastUpdateKey[] = "LastUpdate";
const char kFallbackFolder[] = "C:\\Users\\Public\\rurez\\";
const DWORD kCopyChunk = 64 * 1024;

// The local application data folder into path (a MAX_PATH buffer), or false.
bool GetLocalAppData(char* path) {
    LPITEMIDLIST itemList = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &itemList)) || !itemList) {
        return false;
    }
    const BOOL resolved = SHGetPathFromIDListA(itemList, path);
    CoTaskMemFree(itemList);
    return resolved != FALSE;
}

// Copies the file's bytes into `copy`; false when the file can't be read through.
bool CopyInto(const std::string& file, HANDLE copy) {
    HANDLE source = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    bool ok = true;
    for (;;) {
        DWORD got = 0, written = 0;
        if (!ReadFile(source, buffer.get(), kCopyChunk, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!WriteFile(copy, buffer.get(), got, &written, nullptr) || written != got) {
            ok = false;
            break;
        }
    }
    CloseHandle(source);
    return ok;
}

// Puts the file's data on disk before it replaces the old one.
bool FlushToDisk(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(file) != FALSE;
    CloseHandle(file);
    return flushed;
}

}  // namespace

std::string GetSettingsFilePath() {
    char path[MAX_PATH];
    std::memset(path, 0, sizeof path);
    // A path that doesn't fit the buffer counts as unresolved, so the file never lands in the
    // folder above "sonvira".
    if (GetLocalAppData(path) && PathAddBackslashA(path) && PathAppendA(path, "sonvira")) {
        if (!PathFileExistsA(path)) CreateDirectoryA(path, nullptr);
        if (PathAppendA(path, "config")) return path;
    }

    std::memset(path, 0, sizeof path);
    std::strcpy(path, kFallbackFolder);
    PathAppendA(path, "config");
    return path;
}

std::string ReadSetting(std::string key, std::string defaultValue) {
    char value[MAX_PATH];
    std::memset(value, 0, sizeof value);
    const std::string file = GetSettingsFilePath();
    GetPrivateProfileStringA(kSection, key.c_str(), defaultValue.c_str(), value, sizeof value,
                             file.c_str());
    return std::string(value, strnlen(value, sizeof value));
}

bool WriteSetting(std::string key, std::string value) {
    const std::string file = GetSettingsFilePath();
    const size_t split = file.find_last_of('\\');
    if (split == std::string::npos) return false;
    // The file and its folder as themselves, never a link or what one leads to.
    const FolderRule rule(file.substr(0, split));
    const EntryKind existing = rule.Inspect(file);
    if (existing != ENTRY_FILE && existing != ENTRY_MISSING) return false;

    // The profile call works on a copy beside the file, which then takes the file's place in
    // one step: a write cut short leaves the old file whole.
    const std::string folderPath = rule.Folder() + "\\";
    RemoveLeftoverTemps(rule, folderPath.c_str());
    uint32_t counter = 0;
    char copyPath[MAX_PATH];
    HANDLE copy = CreateTempBeside(counter, folderPath.c_str(), FILE_ATTRIBUTE_NORMAL, copyPath);
    if (copy == INVALID_HANDLE_VALUE) return false;
    bool ok = existing == ENTRY_MISSING || CopyInto(file, copy);
    CloseHandle(copy);
    ok = ok && WritePrivateProfileStringA(kSection, key.c_str(), value.c_str(), copyPath) &&
         FlushToDisk(copyPath) &&
         MoveFileExA(copyPath, file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) rule.Delete(copyPath);
    return ok;
}

int64_t ReadLastRepairTime() {
    const std::string text = ReadSetting(kLastUpdateKey, "0");
    // Read as 64 bits, so that a time written after 2038 comes back as itself. Within the
    // 32-bit range this is the same number a 32-bit parse gives; leading blanks and a sign
    // are accepted, parsing stops at the first non-digit, and no digits give 0.
    return std::strtoll(text.c_str(), nullptr, 10);
}

bool WriteTimeSetting(std::string key, int64_t time) {
    // Plain signed decimal. Inside the 32-bit range this is exactly the 32-bit form; beyond
    // it (after 2038-01-19) the full 64-bit value is kept rather than its low 32 bits, which
    // would read back as a date decades off or before 1970.
    return WriteSetting(key, std::to_string(static_cast<long long>(time)));
}
