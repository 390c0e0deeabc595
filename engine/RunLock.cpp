#include "RunLock.h"

#include <cstdio>

#include "FolderRule.h"
#include "Settings.h"

namespace {

// FNV-1a over the name as Windows compares it.
uint32_t FolderKey(const std::string& folder) {
    std::string name = folder;
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(name[i])) && i + 1 < name.size()) {
            ++i;  // a double-byte character keeps both bytes as they are
        } else if (name[i] == '/') {
            name[i] = '\\';
        } else if (name[i] >= 'a' && name[i] <= 'z') {
            name[i] = static_cast<char>(name[i] - 'a' + 'A');
        }
    }
    while (name.size() > 3 && name.back() == '\\') name.pop_back();
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return hash;
}

}  // namespace

std::string RunLockPath(const std::string& folder) {
    std::string path = GetSettingsFilePath();
    const size_t slash = path.find_last_of('\\');
    path.resize(slash == std::string::npos ? 0 : slash + 1);
    // Only the settings file's own folder: its fallback lies in the decoder folder, which a
    // restore empties and whose state a lock file there would change.
    const std::string own = "\\SONVIRA\\";
    if (path.size() < own.size()) return std::string();
    for (size_t i = 0; i < own.size(); ++i) {
        char c = path[path.size() - own.size() + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != own[i]) return std::string();
    }
    char name[32];
    snprintf(name, sizeof name, "run-%08x.lock", static_cast<unsigned>(FolderKey(folder)));
    return path + name;
}

RunLock::~RunLock() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    OVERLAPPED whole = {};
    UnlockFileEx(file_, 0, 1, 0, &whole);
    CloseHandle(file_);
}

RunLock::Result RunLock::Take(const std::string& path, bool wait) {
    if (file_ != INVALID_HANDLE_VALUE) return LOCK_TAKEN;
    if (path.empty()) return LOCK_UNAVAILABLE;
    // Made and opened only in the settings folder itself, never through a link, junction or
    // mount point (the folder rule): one in its place leaves the run without a lock.
    const FolderRule rule(path.substr(0, path.find_last_of('\\')));
    const EntryKind kind = rule.Usable() ? rule.Inspect(path) : ENTRY_UNKNOWN;
    if (kind != ENTRY_MISSING && kind != ENTRY_FILE) return LOCK_UNAVAILABLE;
    // Read access is enough to lock, and opens a lock file left read-only; the file's
    // content is never used. Shared for reading and writing: the lock, not the open, is the guard;
    // not for deletion.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LOCK_UNAVAILABLE;
    OVERLAPPED whole = {};
    const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (!LockFileEx(file, flags, 0, 1, 0, &whole)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return error == ERROR_LOCK_VIOLATION ? LOCK_HELD_ELSEWHERE : LOCK_UNAVAILABLE;
    }
    file_ = file;
    return LOCK_TAKEN;
}

bool TakeRunLock(RunLock& lock, bool wait, RunReport* report) {
    report->lockPath = RunLockPath(report->folder);
    switch (lock.Take(report->lockPath, wait)) {
        case RunLock::LOCK_TAKEN:
            return true;
        case RunLock::LOCK_HELD_ELSEWHERE:
            report->stop = RUN_LOCKED;
            return false;
        case RunLock::LOCK_UNAVAILABLE:
        default:
            report->stop = RUN_LOCK_UNAVAILABLE;
            return false;
    }
}
