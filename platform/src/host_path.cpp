#include "host_path.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>

#include "casefold.h"
#include "codepage.h"
#include "file_attributes.h"
#include "windows_names.h"

namespace platform {
namespace {

constexpr size_t kMaxPathLength = MAX_PATH - 1;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsForbiddenInName(unsigned char c) { return c < 0x20 || strchr("<>:\"|?*", c) != nullptr; }

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

std::string HomeFolder() {
    const char* home = getenv("HOME");
    if (home && *home) return home;
    if (const passwd* entry = getpwuid(geteuid())) return entry->pw_dir;
    return "/";
}

std::string JoinHost(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string DriveCRoot() {
    const char* prefix = getenv("WINEPREFIX");
    if (prefix && *prefix) return std::string(prefix) + "/drive_c";
    return HomeFolder() + "/.wine/drive_c";
}

DWORD ParseWindowsPath(const char* path, WindowsPath* out) {
    if (!path) return ERROR_INVALID_PARAMETER;
    size_t length = strlen(path);
    if (length > kMaxPathLength) return ERROR_FILENAME_EXCED_RANGE;
    if (length == 0) return ERROR_PATH_NOT_FOUND;

    std::string utf8;
    if (!Cp936ToUtf8(path, &utf8)) return ERROR_INVALID_NAME;

    size_t pos = 0;
    if (utf8.size() >= 2 && utf8[1] == ':') {
        char drive = static_cast<char>(toupper(static_cast<unsigned char>(utf8[0])));
        if (drive == 'C') {
            out->root = DriveCRoot();
        } else if (drive == 'Z') {
            out->root = "/";
        } else {
            return ERROR_PATH_NOT_FOUND;
        }
        pos = 2;
    } else if (utf8.size() >= 2 && IsSeparator(utf8[0]) && IsSeparator(utf8[1])) {
        return ERROR_PATH_NOT_FOUND;  // network and device paths don't exist here
    } else if (IsSeparator(utf8[0])) {
        out->root = "/";  // the root of the current drive, which is Z:
    } else {
        out->root = ".";
    }

    out->components.clear();
    out->endsInSeparator = false;
    while (pos < utf8.size()) {
        while (pos < utf8.size() && IsSeparator(utf8[pos])) ++pos;
        size_t end = pos;
        while (end < utf8.size() && !IsSeparator(utf8[end])) ++end;
        if (end == pos) {
            out->endsInSeparator = pos > 0 && IsSeparator(utf8[pos - 1]);
            break;
        }
        std::string part = utf8.substr(pos, end - pos);
        pos = end;
        if (part == ".") continue;
        if (part == "..") {
            if (!out->components.empty()) out->components.pop_back();
            continue;
        }
        // Windows drops a single trailing dot from any component ("Rpl.\x" is "Rpl\x").
        if (part.size() >= 2 && part.back() == '.' && part[part.size() - 2] != '.') part.pop_back();
        for (unsigned char c : part)
            if (IsForbiddenInName(c)) return ERROR_INVALID_NAME;
        out->components.push_back(std::move(part));
    }
    // ... and every trailing dot and space from the last one, unless a separator follows it
    // ("cook.dll. " is "cook.dll"; "..." is the folder it stands in).
    if (!out->endsInSeparator && !out->components.empty()) {
        std::string& last = out->components.back();
        while (!last.empty() && (last.back() == '.' || last.back() == ' ')) last.pop_back();
        if (last.empty()) out->components.pop_back();
    }
    return 0;
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case ELOOP:
        case EISDIR:
        case ETXTBSY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EBUSY:
            return ERROR_SHARING_VIOLATION;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

std::string MatchEntry(int folder, const std::string& wanted) {
    // Only a valid Windows name can name an entry as it is; any other spelling can only be
    // an alias.
    const bool valid = IsValidWindowsName(wanted);
    struct stat st;
    if (valid && fstatat(folder, wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return wanted;
    int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return wanted;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        close(listing);
        return wanted;
    }
    const bool alias = LooksLikeAlias(wanted);
    std::vector<std::string> names;
    std::u32string target = FoldName(wanted);
    std::string best;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (valid && (!found || name < best) && FoldName(name) == target &&
            IsValidWindowsName(name)) {
            best = name;
            found = true;
        }
        if (alias) names.push_back(std::move(name));
    }
    closedir(dir);
    if (found) return best;
    if (alias) {
        std::string aliased = FolderAliases(names).NameOf(wanted);
        if (!aliased.empty()) return aliased;
    }
    return wanted;
}

DWORD Locate(const WindowsPath& path, Walk walk, Located* out) {
    UniqueFd folder(open(path.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    out->hostPath = path.root;
    out->endsInSeparator = path.endsInSeparator;

    if (path.components.empty()) {
        out->name.clear();
        out->exists = fstat(folder.get(), &out->st) == 0;
        out->folder = std::move(folder);
        return 0;
    }

    const int nofollow = walk == Walk::kChange ? O_NOFOLLOW : 0;
    for (size_t i = 0; i + 1 < path.components.size(); ++i) {
        std::string name = MatchEntry(folder.get(), path.components[i]);
        UniqueFd next(
            openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | nofollow));
        if (!next.valid()) {
            int error = errno;
            struct stat st;
            if (walk == Walk::kChange &&
                fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                return ERROR_ACCESS_DENIED;
            return error == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
        }
        folder = std::move(next);
        out->hostPath = JoinHost(out->hostPath, name);
    }

    out->name = MatchEntry(folder.get(), path.components.back());
    out->exists = fstatat(folder.get(), out->name.c_str(), &out->st, AT_SYMLINK_NOFOLLOW) == 0;
    out->hostPath = JoinHost(out->hostPath, out->name);
    out->folder = std::move(folder);
    return 0;
}

bool Located::FileWithSeparator() const {
    return endsInSeparator && exists && !name.empty() &&
           !(AttributesOf(folder.get(), name, st) & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD Locate(const char* path, Walk walk, Located* out) {
    WindowsPath parsed;
    if (DWORD error = ParseWindowsPath(path, &parsed)) return error;
    return Locate(parsed, walk, out);
}

std::string HostPathOf(const char* path) {
    WindowsPath parsed;
    if (ParseWindowsPath(path, &parsed) != 0) return std::string();
    // Match what exists; the rest keeps its spelling.
    std::string host = parsed.root;
    UniqueFd folder(open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& component : parsed.components) {
        std::string name = folder.valid() ? MatchEntry(folder.get(), component) : component;
        if (folder.valid())
            folder.reset(openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        host = JoinHost(host, name);
    }
    return host == "." ? host : host.rfind("./", 0) == 0 ? CurrentFolder() + host.substr(1) : host;
}

}  // namespace platform
