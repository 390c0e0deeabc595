/*
 * Reads a profile file into memory and replaces one whole: the new content goes to a randomly
 * named temporary file in the same folder, is synced, and is renamed over the old name, so another
 * process opening that name gets the old file or the new one. A writer keeps its temporary file
 * locked while it is open, and RemoveProfileLeftovers relies on that lock to tell abandoned files
 * from those in use. Names are resolved against the folder descriptor that Locate opened, not by
 * walking the path again.
 */
#include "profile_store.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform_testing.h"

namespace platform {
namespace {

// Larger files are not profile files; refusing them keeps memory use bounded.
constexpr off_t kMaxProfileSize = 16 * 1024 * 1024;

const char kTemporaryPrefix[] = ".~profile-";
const char kTemporarySuffix[] = ".tmp";
const char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTemporaryRandom = 8;

std::atomic<bool (*)()> beforeRename{nullptr};

std::string TemporaryName() {
    unsigned char random[kTemporaryRandom];
    // Without enough random bytes rand() fills in; a name that collides is caught by O_EXCL in
    // CreateTemporary.
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        for (unsigned char& r : random) r = static_cast<unsigned char>(rand());
    std::string name = kTemporaryPrefix;
    for (unsigned char r : random) name += kTemporaryLetters[r % (sizeof kTemporaryLetters - 1)];
    return name + kTemporarySuffix;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    // An inode number is unique only within its device, so both must agree.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `name` in `folder` is still the file open as `fd`.
bool StillNamed(int folder, const std::string& name, int fd) {
    struct stat named, open;
    return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(fd, &open) == 0 && SameFile(named, open);
}

bool WriteAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        // An interrupted write is repeated, and a short one continues from `done`.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new temporary file in `folder`, locked for as long as it is open.
DWORD CreateTemporary(int folder, std::string* name, UniqueFd* fd) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        *name = TemporaryName();
        // O_EXCL makes sure the file is new and not an existing entry or link. The mode, less the
        // umask, is what a profile file without a predecessor keeps.
        fd->reset(openat(folder, name->c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd->valid()) {
            if (errno != EEXIST) return ErrorFromErrno(errno);
            continue;
        }
        // Another write tidying the folder may take the file between its creation and the
        // lock; then it goes, and a new name is tried. Where locks are not supported the
        // file is never taken for a leftover.
        bool taken = flock(fd->get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!taken && StillNamed(folder, *name, fd->get())) return 0;
        // Closing also gives up any lock taken on a file that has lost its name.
        fd->reset();
    }
    return ERROR_ACCESS_DENIED;
}

void RemoveIfAbandoned(int folder, const std::string& name) {
    struct stat named, open;
    if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return;
    // O_NONBLOCK keeps the open from hanging if the name has become a FIFO since the check above.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd fd(openat(folder, name.c_str(), O_RDONLY | flags));
    // A temporary file has the mode of the file it replaces, which may be write-only.
    if (!fd.valid() && errno == EACCES) fd.reset(openat(folder, name.c_str(), O_WRONLY | flags));
    if (!fd.valid() || fstat(fd.get(), &open) != 0 || !S_ISREG(open.st_mode) ||
        !SameFile(named, open))
        return;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return;  // a writer is at work on it
    // The name is checked again under the lock: a writer may have finished and renamed the file in
    // the meantime, and then this name must be left alone.
    if (StillNamed(folder, name, fd.get())) unlinkat(folder, name.c_str(), 0);
}

}  // namespace

DWORD ReadProfileFile(const Located& at, std::string* content) {
    content->clear();
    if (!at.exists) return ERROR_FILE_NOT_FOUND;
    if (!S_ISREG(at.st.st_mode)) return ERROR_ACCESS_DENIED;
    if (at.st.st_size > kMaxProfileSize) return ERROR_NOT_ENOUGH_MEMORY;
    // O_NOFOLLOW is needed although the type was checked, since a link may have taken the name
    // after the walk.
    UniqueFd fd(openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return ErrorFromErrno(errno);
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ErrorFromErrno(errno);
        if (n == 0) break;
        content->append(buffer, static_cast<size_t>(n));
        // Checked again while reading, because the file may have grown since the walk took its
        // size.
        if (content->size() > static_cast<size_t>(kMaxProfileSize)) return ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

DWORD ReplaceProfileFile(const Located& at, const std::string& content) {
    const int folder = at.folder.get();
    std::string temporary;
    UniqueFd fd;
    if (DWORD error = CreateTemporary(folder, &temporary, &fd)) return error;
    if (at.exists) {
        // The rename puts a different file under the name, so the mode and owner of the old one
        // have to be carried over.
        fchmod(fd.get(), at.st.st_mode & 07777);
        if (fchown(fd.get(), at.st.st_uid, at.st.st_gid) != 0) {
            // Only root may give a file away; otherwise the writer owns the new file.
        }
    }
    DWORD error = 0;
    // Synced before the rename; otherwise a crash could leave the name on a file whose data never
    // reached the disk.
    if (!WriteAll(fd.get(), content) || fsync(fd.get()) != 0) error = ErrorFromErrno(errno);
    bool (*hook)() = beforeRename.load();
    // A hook that returns false is handled as a failed write, so the old file stays and the
    // temporary one is removed.
    if (!error && hook && !hook()) error = ERROR_WRITE_FAULT;
    if (!error && renameat(folder, temporary.c_str(), folder, at.name.c_str()) != 0)
        error = ErrorFromErrno(errno);
    if (error) {
        unlinkat(folder, temporary.c_str(), 0);
        return error;
    }
    // Asks for the rename itself to reach the disk, as it is a change to the folder and not to the
    // file.
    fsync(folder);
    return 0;
}

bool IsProfileTemporaryName(const std::string& name) {
    // sizeof counts the terminating null, hence the minus one: 10 + 8 + 4 makes a name of 22
    // characters.
    const size_t prefix = sizeof kTemporaryPrefix - 1, suffix = sizeof kTemporarySuffix - 1;
    if (name.size() != prefix + kTemporaryRandom + suffix ||
        name.compare(0, prefix, kTemporaryPrefix) != 0 ||
        name.compare(prefix + kTemporaryRandom, suffix, kTemporarySuffix) != 0)
        return false;
    for (size_t i = prefix; i < prefix + kTemporaryRandom; ++i)
        if ((name[i] < 'a' || name[i] > 'z') && (name[i] < '0' || name[i] > '9')) return false;
    return true;
}

void RemoveProfileLeftovers(int folder) {
    // A descriptor of its own, because closedir closes the one it was given and the caller still
    // needs `folder`.
    int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        close(listing);
        return;
    }
    // Names are collected first, so no entry is deleted while the folder is still being read.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
        if (IsProfileTemporaryName(entry->d_name)) names.push_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) RemoveIfAbandoned(folder, name);
}

}  // namespace platform

// A null hook switches the call before the rename off again.
void PlatformSetBeforeProfileRename(bool (*hook)()) { platform::beforeRename.store(hook); }
