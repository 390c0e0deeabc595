#include "Settings.h"

#include <cstdlib>
#include <cstring>

#include "shlobj.h"
#include "shlwapi.h"
#include "windows.h"

namespace {

const char kSection[] = "config";
const char kLastUpdateKey[] = "LastUpdate";
const char kFallbackFolder[] = "C:\\Users\\Public\\rurez\\";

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
    return WritePrivateProfileStringA(kSection, key.c_str(), value.c_str(), file.c_str()) != FALSE;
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
