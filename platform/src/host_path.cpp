#include "host_path.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <pwd.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "codepage.h"
#include "entry_match.h"
#include "file_attributes.h"
#include "windows_names.h"

namespace platform {
namespace {

// MAX_PATH counts the terminating null, which leaves 259 bytes of narrow text; a double-byte
// character uses up two of them.
constexpr size_t kMaxPathLength = MAX_PATH - 1;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsForbiddenInName(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
           c == '*';
}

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

// Opens the folder `first`, then the folders components[from, to) below it, in one lookup,
// when each is a valid name spelled as it exists; for a change no link may stand anywhere
// on the way. The walk one folder at a time does the same with a call per folder.
int OpenSpelled(int folder, const std::string& first, const std::vector<std::string>& components,
                size_t from, size_t to, Walk walk) {
    std::string relative = first;
    // An invalid name is reported as ENOENT because Locate takes that error to mean that a joint
    // lookup may still work from the next folder on.
    if (!IsValidWindowsName(first)) {
        errno = ENOENT;
        return -1;
    }
    for (size_t i = from; i < to; ++i) {
        if (!IsValidWindowsName(components[i])) {
            errno = ENOENT;
            return -1;
        }
        relative += "/" + components[i];
    }
    if (walk == Walk::kRead)
        return openat(folder, relative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Shared by the whole process: once openat2 has proved unusable, later change walks skip the
    // call and go folder by folder.
    static std::atomic<bool> unavailable{false};
    if (unavailable) {
        errno = ENOENT;
        return -1;
    }
    struct open_how how {};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    // O_NOFOLLOW would guard only the final component; these flags refuse a link at every step of
    // the relative path, and any way out of `folder`.
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM || errno == E2BIG || errno == EINVAL)) {
        unavailable = true;  // an older kernel, or a filter: the walk does it step by step
        errno = ENOENT;
    }
    return fd;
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
    out->components.reserve(16);
    out->endsInSeparator = false;
    while (pos < utf8.size()) {
        while (pos < utf8.size() && IsSeparator(utf8[pos])) ++pos;
        size_t end = pos;
        while (end < utf8.size() && !IsSeparator(utf8[end])) ++end;
        if (end == pos) {
            out->endsInSeparator = pos > 0 && IsSeparator(utf8[pos - 1]);
            break;
        }
        const char* part = utf8.data() + pos;
        size_t size = end - pos;
        pos = end;
        if (size == 1 && part[0] == '.') continue;
        if (size == 2 && part[0] == '.' && part[1] == '.') {
            if (!out->components.empty()) out->components.pop_back();
            continue;
        }
        // Windows drops a single trailing dot from any component ("Rpl.\x" is "Rpl\x").
        if (size >= 2 && part[size - 1] == '.' && part[size - 2] != '.') --size;
        for (size_t i = 0; i < size; ++i)
            if (IsForbiddenInName(static_cast<unsigned char>(part[i]))) return ERROR_INVALID_NAME;
        out->components.emplace_back(part, size);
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
        // An open with O_NOFOLLOW gives this for a symbolic link, so a refused link reads as
        // denied access.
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

namespace {

// The folder of a thread's last walk, with what tells that the same walk still ends there
// (host_path.h).
struct KeptWalk {
    std::string root;                     // as parsed
    std::vector<std::string> components;  // the folders walked, as spelled
    std::shared_ptr<const UniqueFd> folder;
    std::string hostPath;     // of the folder, as Located gives it
    std::string realPath;     // where the kernel must place the folder
    std::string descriptor;   // the folder's number in /proc/self/fd
    struct stat rootState {};
    bool rootMatched = false;  // the first component was found by another spelling
};

thread_local KeptWalk kept;

bool SameWalk(const KeptWalk& walk, const WindowsPath& path) {
    const size_t folders = path.components.size() - 1;
    if (!walk.folder || walk.root != path.root || walk.components.size() != folders) return false;
    for (size_t i = folders; i-- > 0;)
        if (walk.components[i] != path.components[i]) return false;
    return true;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The process's /proc/self/fd, opened once: asking it about one descriptor is then a lookup
// of one name rather than of four. A child of fork opens its own.
std::atomic<int> processDescriptors{-1};

void ForgetProcessDescriptors() {
    const int fd = processDescriptors.exchange(-1);
    if (fd >= 0) close(fd);
}

int ProcessDescriptors() {
    int fd = processDescriptors.load();
    if (fd >= 0) return fd;
    static const bool registered = pthread_atfork(nullptr, nullptr, ForgetProcessDescriptors) == 0;
    if (!registered) return -1;
    fd = open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    int none = -1;
    if (fd >= 0 && !processDescriptors.compare_exchange_strong(none, fd)) {
        close(fd);
        fd = none;
    }
    return fd;
}

// Where the kernel places an open folder now ("/..." or "... (deleted)").
bool RealPathOf(const std::string& descriptor, std::string* out) {
    const int descriptors = ProcessDescriptors();
    if (descriptors < 0) return false;
    char buffer[PATH_MAX];
    const ssize_t length = readlinkat(descriptors, descriptor.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
    out->assign(buffer, static_cast<size_t>(length));
    return true;
}

std::string DescriptorPath(int fd) { return std::to_string(fd); }

bool StillStands(const KeptWalk& walk) {
    struct stat root;
    if (stat(walk.root.c_str(), &root) != 0 || root.st_dev != walk.rootState.st_dev ||
        root.st_ino != walk.rootState.st_ino)
        return false;
    // A name matched by another spelling holds while the root's entries stay as they were.
    if (walk.rootMatched && (!SameTime(root.st_mtim, walk.rootState.st_mtim) ||
                             !SameTime(root.st_ctim, walk.rootState.st_ctim)))
        return false;
    std::string real;
    return RealPathOf(walk.descriptor, &real) && real == walk.realPath;
}

// Keeps `folder`, reached from `root` by the names `walked` ("a/b/c"), when the kernel
// places it there: then no link stood on the way.
void Keep(const WindowsPath& path, int root, const struct stat& rootState, bool rootMatched,
          UniqueFd* folder, const std::string& hostPath, const std::string& walked) {
    kept = KeptWalk();
    std::string rootReal, real;
    if (!RealPathOf(DescriptorPath(root), &rootReal) || rootReal[0] != '/') return;
    const std::string expected = (rootReal == "/" ? "" : rootReal) + "/" + walked;
    const std::string descriptor = DescriptorPath(folder->get());
    if (!RealPathOf(descriptor, &real) || real != expected) return;
    kept.root = path.root;
    kept.components.assign(path.components.begin(), path.components.end() - 1);
    kept.folder = std::make_shared<const UniqueFd>(std::move(*folder));
    kept.hostPath = hostPath;
    kept.realPath = expected;
    kept.descriptor = descriptor;
    kept.rootState = rootState;
    kept.rootMatched = rootMatched;
}

// The name of the last component in `folder`: as spelled when that exists, else matched
// (or, as spelled only, the entry of which it is the alias).
void LocateLast(const WindowsPath& path, LastName last, Located* out) {
    const int folder = out->folder.get();
    const std::string& wanted = path.components.back();
    const bool valid = IsValidWindowsName(wanted);
    out->name = wanted;
    out->exists = valid && fstatat(folder, wanted.c_str(), &out->st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!out->exists) {
        out->name = last == LastName::kMatched ? MatchByListing(folder, wanted)
                                               : MatchAlias(folder, wanted);
        out->exists = out->name != wanted &&
                      fstatat(folder, out->name.c_str(), &out->st, AT_SYMLINK_NOFOLLOW) == 0;
    }
    out->hostPath = JoinHost(out->hostPath, out->name);
}

}  // namespace

DWORD Locate(const WindowsPath& path, Walk walk, Located* out, LastName lastName) {
    out->endsInSeparator = path.endsInSeparator;
    out->folderRealPath.clear();
    if (!path.components.empty() && SameWalk(kept, path)) {
        if (StillStands(kept)) {
            out->folder = WalkedFolder(kept.folder);
            out->hostPath = kept.hostPath;
            out->folderRealPath = kept.realPath;
            LocateLast(path, lastName, out);
            return 0;
        }
        kept = KeptWalk();
    }

    UniqueFd root(open(path.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    out->hostPath = path.root;

    if (path.components.empty()) {
        out->name.clear();
        out->exists = fstat(root.get(), &out->st) == 0;
        out->folder = std::move(root);
        return 0;
    }

    const int nofollow = walk == Walk::kChange ? O_NOFOLLOW : 0;
    const int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | nofollow;
    const size_t last = path.components.size() - 1;
    UniqueFd below;  // the folder reached below the root, once there is one
    auto current = [&root, &below] { return below.valid() ? below.get() : root.get(); };
    // Whether the walk can be kept (host_path.h): what it matched by another spelling, and
    // the names it walked.
    bool rootMatched = false, keepable = true;
    std::string walked;
    auto walkedInto = [&walked](const std::string& name) {
        walked += walked.empty() ? name : "/" + name;
    };
    auto noteMatch = [&rootMatched, &keepable](size_t i, const std::string& name,
                                               const std::string& wanted) {
        if (name == wanted) return;
        if (i == 0)
            rootMatched = true;
        else
            keepable = false;
    };
    struct stat rootState {};
    if (last > 0 && fstat(root.get(), &rootState) != 0) keepable = false;
    bool whole = true;
    for (size_t i = 0; i < last; ++i) {
        // The folders left, as spelled, in one lookup; one at a time where that fails.
        const std::string& wanted = path.components[i];
        std::string name = wanted;
        const bool remembered = RememberedMatch(current(), wanted, &name);
        if (whole && i + 1 < last) {
            UniqueFd rest(OpenSpelled(current(), name, path.components, i + 1, last, walk));
            if (rest.valid()) {
                noteMatch(i, name, wanted);
                out->hostPath = JoinHost(out->hostPath, name);
                walkedInto(name);
                for (++i; i < last; ++i) {
                    out->hostPath = JoinHost(out->hostPath, path.components[i]);
                    walkedInto(path.components[i]);
                }
                below = std::move(rest);
                break;
            }
            whole = errno == ENOENT;  // a link or a file on the way: each step says which
        }
        // The name as spelled first; the folder is read only when that is missing.
        const bool valid = IsValidWindowsName(name);
        UniqueFd next(valid ? openat(current(), name.c_str(), folderFlags) : -1);
        if (!next.valid() && !remembered && (!valid || errno == ENOENT)) {
            name = MatchByListing(current(), wanted);
            if (name != wanted) next.reset(openat(current(), name.c_str(), folderFlags));
            if (!next.valid() && name == wanted) errno = ENOENT;
        }
        if (!next.valid()) {
            int error = errno;
            struct stat st;
            if (walk == Walk::kChange &&
                fstatat(current(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                return ERROR_ACCESS_DENIED;
            return error == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
        }
        noteMatch(i, name, wanted);
        below = std::move(next);
        out->hostPath = JoinHost(out->hostPath, name);
        walkedInto(name);
    }

    // A match by another spelling is kept only in a root settled as MatchByListing wants it.
    if (rootMatched && !(SettledSince(rootState.st_mtim) && SettledSince(rootState.st_ctim)))
        keepable = false;
    if (below.valid() && keepable) {
        Keep(path, root.get(), rootState, rootMatched, &below, out->hostPath, walked);
        if (kept.folder) {
            out->folder = WalkedFolder(kept.folder);
            out->folderRealPath = kept.realPath;
            LocateLast(path, lastName, out);
            return 0;
        }
    }
    out->folder = below.valid() ? std::move(below) : std::move(root);
    LocateLast(path, lastName, out);
    return 0;
}

bool Located::FileWithSeparator() const {
    return endsInSeparator && exists && !name.empty() &&
           !(AttributesOf(folder.get(), name, st) & FILE_ATTRIBUTE_DIRECTORY);
}

DWORD Locate(const char* path, Walk walk, Located* out, LastName lastName) {
    WindowsPath parsed;
    if (DWORD error = ParseWindowsPath(path, &parsed)) return error;
    return Locate(parsed, walk, out, lastName);
}

std::string HostPathOf(const char* path) {
    WindowsPath parsed;
    if (ParseWindowsPath(path, &parsed) != 0) return std::string();
    // Match what exists; the rest keeps its spelling.
    std::string host = parsed.root;
    UniqueFd folder(open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& component : parsed.components) {
        // Once a component is missing or is not a folder, the open below fails, and the components
        // after it are added as spelled.
        std::string name = folder.valid() ? MatchEntry(folder.get(), component) : component;
        if (folder.valid())
            folder.reset(openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        host = JoinHost(host, name);
    }
    // A relative result such as "./a/b" loses its dot and becomes the current folder plus "/a/b";
    // a bare "." is returned unchanged.
    return host == "." ? host : host.rfind("./", 0) == 0 ? CurrentFolder() + host.substr(1) : host;
}

}  // namespace platform
