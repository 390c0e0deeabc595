// Entry handles: an entry opened as itself, its attributes and reparse tag, its final path,
// and its removal through the handle.
#include "entry_handles.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codepage.h"
#include "file_attributes.h"
#include "handles.h"
#include "host_path.h"
#include "windows_names.h"

namespace platform {
namespace {

constexpr DWORD kDataAccess = GENERIC_READ | GENERIC_WRITE | 0x10000000 /* GENERIC_ALL */ |
                              FILE_READ_DATA | 0x0002 /* FILE_WRITE_DATA */ |
                              0x0004 /* FILE_APPEND_DATA */;

struct EntryObject : HandleObject {
    static constexpr Kind kKind = Kind::kEntry;
    EntryObject() : HandleObject(kKind) {}
    WalkedFolder folder;    // the folder that holds the entry
    std::string name;       // its name there; empty for a drive's root
    struct stat st {};      // lstat of the entry when opened
    bool followed = false;  // a final link was followed: the handle stands for its target
    bool deletes = false;
    std::string hostPath;   // where the handle's entry lies, links resolved
};

template <typename T>
T Fail(DWORD error, T result) {
    SetLastError(error);
    return result;
}

std::string RealPathOf(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : std::string();
}

// The kernel's own path of an open folder, every link on the way resolved.
std::string FolderPathOf(int folder) {
    char path[PATH_MAX];
    const ssize_t length =
        readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path || path[0] != '/')
        return std::string();
    return std::string(path, static_cast<size_t>(length));
}

// Drive C:'s folder with its links resolved, looked up again only when the prefix changes.
std::string ResolvedDriveC() {
    thread_local std::string prefix, resolved;
    const std::string root = DriveCRoot();
    if (root != prefix) {
        prefix = root;
        resolved = RealPathOf(root);
    }
    return resolved;
}

// A Linux name as the listing of its folder shows it: itself, or its alias.
std::string ListedName(const std::string& folder, const std::string& name) {
    if (IsValidWindowsName(name)) return Utf8ToCp936Lossy(name);
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
        closedir(dir);
    }
    return Utf8ToCp936Lossy(FolderAliases(names).AliasOf(name));
}

// "\\?\C:\users\..." for a Linux path below drive C: (`driveC`), "\\?\Z:\..." for any
// other; *plain tells whether every name on the way is listed as itself (its form then
// depends on nothing but the names).
std::string WindowsFormOf(const std::string& driveC, const std::string& host, bool* plain) {
    std::string result = "\\\\?\\Z:";
    std::string folder = "/";
    size_t start = 1;
    *plain = true;
    if (!driveC.empty() && (host == driveC || host.compare(0, driveC.size() + 1, driveC + "/") == 0)) {
        result = "\\\\?\\C:";
        folder = driveC;
        start = driveC.size() + 1;
    }
    if (start >= host.size()) return result + "\\";
    while (start < host.size()) {
        size_t end = host.find('/', start);
        if (end == std::string::npos) end = host.size();
        const std::string name = host.substr(start, end - start);
        *plain = *plain && IsValidWindowsName(name);
        result += "\\" + ListedName(folder, name);
        folder = folder == "/" ? "/" + name : folder + "/" + name;
        start = end + 1;
    }
    return result;
}

// The final path of a Linux path. The form of the folder of the last call is kept, per
// thread, when it depends on its names alone, so that the entries of one folder, as a
// restore asks for them, cost the form of their own name only.
std::string WindowsFinalPath(const std::string& host) {
    thread_local std::string keptDrive, keptFolder, keptForm;
    const std::string driveC = ResolvedDriveC();
    const size_t slash = host.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : host.substr(0, slash);
    // A drive's root, or an entry right in one: nothing worth keeping.
    if (folder.empty() || slash + 1 >= host.size() || folder == driveC || host == driveC) {
        bool plain;
        return WindowsFormOf(driveC, host, &plain);
    }
    const std::string name = host.substr(slash + 1);
    if (keptForm.empty() || folder != keptFolder || driveC != keptDrive) {
        bool plain;
        std::string form = WindowsFormOf(driveC, folder, &plain);
        if (!plain) return form + "\\" + ListedName(folder, name);
        keptDrive = driveC;
        keptFolder = folder;
        keptForm = std::move(form);
    }
    return keptForm + "\\" + ListedName(folder, name);
}

bool SameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

BOOL DeleteEntry(EntryObject& entry) {
    if (!entry.deletes) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (entry.name.empty() || entry.followed) return Fail(ERROR_ACCESS_DENIED, FALSE);
    struct stat now;
    // Only the entry that was opened: one put in its place meanwhile stays.
    if (fstatat(entry.folder.get(), entry.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    if (!SameEntry(now, entry.st)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (IsReadOnlyFile(now)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    const int flags = S_ISDIR(now.st_mode) ? AT_REMOVEDIR : 0;
    if (unlinkat(entry.folder.get(), entry.name.c_str(), flags) != 0) {
        const int error = errno;
        return Fail(error == EEXIST || error == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY
                                                          : ErrorFromErrno(error),
                    FALSE);
    }
    return TRUE;
}

}  // namespace

bool IsEntryOpen(DWORD desiredAccess, DWORD flagsAndAttributes) {
    return (flagsAndAttributes & (FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT)) &&
           !(desiredAccess & kDataAccess);
}

HANDLE OpenEntryHandle(LPCSTR fileName, DWORD desiredAccess, DWORD creationDisposition,
                       DWORD flagsAndAttributes) {
    if (creationDisposition != OPEN_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    auto entry = std::make_shared<EntryObject>();
    entry->deletes = (desiredAccess & DELETE) != 0;
    const Walk walk = entry->deletes ? Walk::kChange : Walk::kRead;
    // The last name as spelled (its listing's spelling), never matched in another case.
    const LastName last = (flagsAndAttributes & FILE_FLAG_POSIX_SEMANTICS) ? LastName::kAsSpelled
                                                                           : LastName::kMatched;
    Located at;
    if (DWORD error = Locate(fileName, walk, &at, last)) return Fail(error, INVALID_HANDLE_VALUE);
    if (!at.exists) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    if (at.FileWithSeparator()) return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);

    struct stat target = at.st;
    if (S_ISLNK(at.st.st_mode) && !(flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT)) {
        if (fstatat(at.folder.get(), at.name.c_str(), &target, 0) != 0)
            return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
        entry->followed = true;
    }
    if (S_ISDIR(target.st_mode) && !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS))
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);

    const std::string folder =
        at.folderRealPath.empty() ? FolderPathOf(at.folder.get()) : at.folderRealPath;
    if (folder.empty()) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (at.name.empty()) {
        entry->hostPath = folder;
    } else if (entry->followed) {
        entry->hostPath = RealPathOf(folder + "/" + at.name);
        if (entry->hostPath.empty()) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    } else {
        entry->hostPath = folder == "/" ? "/" + at.name : folder + "/" + at.name;
    }
    entry->folder = std::move(at.folder);
    entry->name = at.name;
    entry->st = at.st;
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::move(entry));
}

bool CloseEntryHandle(HANDLE handle) { return UnregisterHandle(handle, HandleObject::Kind::kEntry); }

}  // namespace platform

using namespace platform;

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS infoClass, LPVOID info,
                                  DWORD size) {
    std::shared_ptr<EntryObject> entry = Lookup<EntryObject>(file);
    if (!entry) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (infoClass != FileAttributeTagInfo || !info) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (size < sizeof(FILE_ATTRIBUTE_TAG_INFO)) return Fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
    FILE_ATTRIBUTE_TAG_INFO result{};
    if (entry->name.empty()) {
        result.FileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else if (entry->followed) {
        struct stat target;
        if (fstatat(entry->folder.get(), entry->name.c_str(), &target, 0) != 0)
            return Fail(ErrorFromErrno(errno), FALSE);
        result.FileAttributes = AttributesOf(entry->folder.get(), entry->name, target);
    } else {
        result.FileAttributes = AttributesOf(entry->folder.get(), entry->name, entry->st);
        if (S_ISLNK(entry->st.st_mode)) result.ReparseTag = IO_REPARSE_TAG_SYMLINK;
    }
    std::memcpy(info, &result, sizeof result);
    return TRUE;
}

BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS infoClass, LPVOID info,
                                DWORD size) {
    std::shared_ptr<EntryObject> entry = Lookup<EntryObject>(file);
    if (!entry) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (infoClass != FileDispositionInfo || !info || size < sizeof(FILE_DISPOSITION_INFO))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!static_cast<const FILE_DISPOSITION_INFO*>(info)->DeleteFile) return TRUE;
    return DeleteEntry(*entry);
}

DWORD GetFinalPathNameByHandleA(HANDLE file, LPSTR path, DWORD size, DWORD flags) {
    std::shared_ptr<EntryObject> entry = Lookup<EntryObject>(file);
    if (!entry) return Fail(ERROR_INVALID_HANDLE, 0u);
    if (flags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) || (!path && size))
        return Fail(ERROR_INVALID_PARAMETER, 0u);
    const std::string final = WindowsFinalPath(entry->hostPath);
    if (final.size() + 1 > size) return static_cast<DWORD>(final.size() + 1);
    std::memcpy(path, final.c_str(), final.size() + 1);
    return static_cast<DWORD>(final.size());
}
