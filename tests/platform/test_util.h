// Small helpers shared by the platform tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "temp_wine_prefix.h"
#include "windows.h"

// Writes a whole file through the Win32 calls; true when every step succeeded.
inline bool WriteWholeFile(const char* path, const std::string& content, DWORD flags = 0) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok =
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    return CloseHandle(file) && ok && written == content.size();
}

inline mode_t ModeOf(const std::string& hostPath) {
    struct stat st;
    return lstat(hostPath.c_str(), &st) == 0 ? st.st_mode : 0;
}

inline std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

inline bool IsLink(const std::string& hostPath) { return S_ISLNK(ModeOf(hostPath)); }
