// Files and folders: CreateFileA and the handle calls, attributes, folder creation and
// removal, deletion, renaming, and the current directory.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "codepage.h"
#include "entry_handles.h"
#include "file_attributes.h"
#include "handles.h"
#include "host_path.h"
#include "windows_names.h"
#include "windows.h"

namespace platform {
namespace {

// Gives Win32 file calls on top of Linux descriptors. Calls that take a path first run Locate,
// which yields an open folder, an entry name and that entry's stat, and then act on the name
// relative to that folder descriptor, so a folder renamed meanwhile can't redirect them.
// CreateFileA turns such a result into a registered FileObject; reading, writing, locking,
// flushing and setting times find it again through Lookup and check its access flags where the
// operation needs them. Failures leave through Fail, which sets the thread's last error and
// returns the call's failure value.
constexpr DWORD kGenericAll = 0x10000000;
constexpr DWORD kFileWriteData = 0x0002;
constexpr DWORD kFileAppendData = 0x0004;

// What a file HANDLE stands for. The object owns the descriptor, and `reads` and `writes` hold the
// access decided in CreateFileA, so later calls can refuse with ERROR_ACCESS_DENIED before
// reaching the kernel.
struct FileObject : HandleObject {
    static constexpr Kind kKind = Kind::kFile;
    FileObject(UniqueFd f, bool r, bool w)
        : HandleObject(kKind), fd(std::move(f)), reads(r), writes(w) {}
    UniqueFd fd;
    bool reads;
    bool writes;
};

// Lets a failing check be one return statement. The error argument is evaluated before the body
// runs, so ErrorFromErrno(errno) at a call site still sees the errno of the failed system call.
template <typename T>
T Fail(DWORD error, T result) {
    SetLastError(error);
    return result;
}

// Inode numbers are unique only within one file system, so the device has to match as well.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the located file that exists, making sure it is still the entry that was checked.
DWORD OpenExisting(const Located& at, int flags, UniqueFd* out) {
    // O_NOFOLLOW makes the open fail with ELOOP if the name has become a link since Locate looked
    // at it; ErrorFromErrno turns that into ERROR_ACCESS_DENIED.
    UniqueFd fd(openat(at.folder.get(), at.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return ErrorFromErrno(errno);
    struct stat st;
    // The name may have been given to another file between Locate's stat and this open. Comparing
    // the opened descriptor with the stat taken then means the type and read-only checks made on
    // at.st hold for this very file.
    if (fstat(fd.get(), &st) != 0 || !SameFile(st, at.st) || !S_ISREG(st.st_mode))
        return ERROR_ACCESS_DENIED;
    *out = std::move(fd);
    return 0;
}

}  // namespace
}  // namespace platform

using namespace platform;

// Checks the arguments, locates the path, applies the rules of the disposition to what was found,
// and only then opens or creates. The share mode, security attributes and template are ignored.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*securityAttributes*/, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE /*templateFile*/) {
    // The dispositions are consecutive numbers from CREATE_NEW to TRUNCATE_EXISTING, so a range
    // check covers them.
    if (!fileName || creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // Such opens are handed over whole, before the regular-file rules below could refuse them;
    // CloseHandle tries both kinds of handle.
    if (IsEntryOpen(desiredAccess, flagsAndAttributes))
        return OpenEntryHandle(fileName, desiredAccess, creationDisposition, flagsAndAttributes);
    const bool writes =
        (desiredAccess & (GENERIC_WRITE | kGenericAll | kFileWriteData | kFileAppendData)) != 0;
    // A call that asks for no write access counts as reading, even with desiredAccess 0, since
    // Linux needs some open mode. GENERIC_WRITE alone gives writes without reads, hence O_WRONLY
    // below.
    const bool reads = (desiredAccess & (GENERIC_READ | kGenericAll)) != 0 || !writes;
    if (creationDisposition == TRUNCATE_EXISTING && !writes)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    const bool truncates =
        creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    // OPEN_ALWAYS with read access may still create a file, so it too walks as a change, which
    // refuses links among the folders on the way. Only a plain read of an existing file may pass
    // through them.
    const bool changes = writes || creationDisposition != OPEN_EXISTING;
    // Declared ahead of the label so that the count survives the jump back, while `at` is built
    // afresh on each pass.
    int raced = 0;

locate:
    Located at;
    if (DWORD error = Locate(fileName, changes ? Walk::kChange : Walk::kRead, &at))
        return Fail(error, INVALID_HANDLE_VALUE);
    // An empty name means the path is a root itself, such as "C:\", which can't be opened as a
    // file here.
    if (at.name.empty()) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    // "cook.dll\" names no file, existing or new.
    if (at.FileWithSeparator()) return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);

    if (at.exists) {
        // Never through a final link, never a folder or a device.
        if (!S_ISREG(at.st.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
        if (creationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
        // Checked here because the kernel doesn't refuse a privileged process that writes to a
        // file without write permission.
        if ((writes || truncates) && IsReadOnlyFile(at.st))
            return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    } else if (creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING) {
        return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    } else if (at.endsInSeparator || !IsValidWindowsName(at.name)) {
        // A new entry must have a name Windows could spell, and "new\" asks for a folder, which
        // this call doesn't create.
        return Fail(ERROR_INVALID_NAME, INVALID_HANDLE_VALUE);
    }

    const int mode = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    UniqueFd fd;
    if (at.exists) {
        if (DWORD error = OpenExisting(at, mode, &fd)) return Fail(error, INVALID_HANDLE_VALUE);
        // Truncate only after the checks, so a refused call leaves the file as it was.
        if (truncates && ftruncate(fd.get(), 0) != 0)
            return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
    } else {
        // O_EXCL makes creation fail rather than open something that appeared after the lookup, so
        // a file that skipped the checks above is never taken over. 0666 is narrowed by the
        // process umask.
        fd.reset(openat(at.folder.get(), at.name.c_str(),
                        mode | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        // Made by someone else since it was looked up: OPEN_ALWAYS and CREATE_ALWAYS take
        // it as Windows does, in one step as far as the caller sees.
        if (!fd.valid() && errno == EEXIST && creationDisposition != CREATE_NEW && ++raced < 4)
            goto locate;
        // Three further passes are allowed: `raced` becomes 1, 2 and 3 and jumps back, while a
        // fourth EEXIST makes it 4 and ends here as ERROR_ALREADY_EXISTS.
        if (!fd.valid()) return Fail(ErrorFromErrno(errno), INVALID_HANDLE_VALUE);
    }

    // A new or replaced file takes the read-only attribute; the open handle still writes.
    if ((flagsAndAttributes & FILE_ATTRIBUTE_READONLY) && (!at.exists || truncates)) {
        struct stat st;
        // Clears the three write bits and keeps the rest, so 0644 becomes 0444. Permissions are
        // checked at open, which is why the descriptor already held can still write.
        if (fstat(fd.get(), &st) == 0) fchmod(fd.get(), st.st_mode & 07555);
    }

    // The last error is set on success too: callers of CREATE_ALWAYS and OPEN_ALWAYS read it to
    // learn whether the file was there before.
    SetLastError(
        at.exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS)
            ? ERROR_ALREADY_EXISTS
            : ERROR_SUCCESS);
    return RegisterHandle(std::make_shared<FileObject>(std::move(fd), reads, writes));
}

// Reads at the descriptor's current position until the request is filled or the file ends. At the
// end of the file it succeeds with a count of 0, which is how callers notice the end.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped) {
    if (bytesRead) *bytesRead = 0;
    std::shared_ptr<FileObject> object = Lookup<FileObject>(file);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if ((!buffer && bytesToRead) || overlapped) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!object->reads) return Fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD total = 0;
    while (total < bytesToRead) {
        ssize_t n = read(object->fd.get(), static_cast<char*>(buffer) + total, bytesToRead - total);
        // A signal that arrives before any data was transferred is no failure; the same read is
        // simply made again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(ErrorFromErrno(errno), FALSE);
        if (n == 0) break;
        total += static_cast<DWORD>(n);
        // Updated after each piece, so when a later read fails the caller still learns how many
        // bytes arrived.
        if (bytesRead) *bytesRead = total;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Mirrors ReadFile. A single write may take fewer bytes than offered, so the loop goes on from
// `total` until the whole buffer is written or an error occurs.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped) {
    if (bytesWritten) *bytesWritten = 0;
    std::shared_ptr<FileObject> object = Lookup<FileObject>(file);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if ((!buffer && bytesToWrite) || overlapped) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!object->writes) return Fail(ERROR_ACCESS_DENIED, FALSE);
    DWORD total = 0;
    while (total < bytesToWrite) {
        ssize_t n =
            write(object->fd.get(), static_cast<const char*>(buffer) + total, bytesToWrite - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(ErrorFromErrno(errno), FALSE);
        total += static_cast<DWORD>(n);
        if (bytesWritten) *bytesWritten = total;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* /*creationTime*/, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime) {
    // Linux keeps no settable creation time; the other two are set.
    std::shared_ptr<FileObject> object = Lookup<FileObject>(file);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!object->writes) return Fail(ERROR_ACCESS_DENIED, FALSE);
    struct timespec times[2];
    // UTIME_OMIT tells futimens to leave that time alone, so a null pointer from the caller keeps
    // the present value. Slot 0 is the access time and slot 1 the write time.
    times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = times[1].tv_sec = 0;
    if (lastAccessTime) times[0] = TimespecFromFileTime(*lastAccessTime);
    if (lastWriteTime) times[1] = TimespecFromFileTime(*lastWriteTime);
    if (futimens(object->fd.get(), times) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

// Data and metadata reach the disk before it returns; like Windows, only a handle that
// writes may be flushed.
BOOL FlushFileBuffers(HANDLE file) {
    std::shared_ptr<FileObject> object = Lookup<FileObject>(file);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!object->writes) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (fsync(object->fd.get()) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL CloseHandle(HANDLE object) {
    // Each table refuses handles that aren't its own, so trying them in turn finds the owner. A
    // file handle is gone after the first test, and the second is not reached.
    if (!UnregisterHandle(object, HandleObject::Kind::kFile) && !CloseEntryHandle(object))
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    return TRUE;
}

// A null path is refused inside Locate with ERROR_INVALID_PARAMETER. A root has no entry name to
// describe and is reported as a plain folder.
DWORD GetFileAttributesA(LPCSTR fileName) {
    Located at;
    if (DWORD error = Locate(fileName, Walk::kRead, &at))
        return Fail(error, INVALID_FILE_ATTRIBUTES);
    if (at.name.empty()) return FILE_ATTRIBUTE_DIRECTORY;
    if (!at.exists) return Fail(ERROR_FILE_NOT_FOUND, INVALID_FILE_ATTRIBUTES);
    if (at.FileWithSeparator()) return Fail(ERROR_PATH_NOT_FOUND, INVALID_FILE_ATTRIBUTES);
    return AttributesOf(at.folder.get(), at.name, at.st);
}

// `exists` also covers a match by another spelling, so "Data" is refused where "data" stands,
// whether that is a folder, a file or a link.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES /*securityAttributes*/) {
    Located at;
    if (DWORD error = Locate(pathName, Walk::kChange, &at)) return Fail(error, FALSE);
    if (at.name.empty()) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (at.exists) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (!IsValidWindowsName(at.name)) return Fail(ERROR_INVALID_NAME, FALSE);
    if (mkdirat(at.folder.get(), at.name.c_str(), 0777) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
    Located at;
    if (DWORD error = Locate(fileName, Walk::kChange, &at)) return Fail(error, FALSE);
    if (at.name.empty()) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!at.exists) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
    if (at.FileWithSeparator()) return Fail(ERROR_INVALID_NAME, FALSE);
    // A link goes itself; a folder or a read-only file is refused.
    if (S_ISDIR(at.st.st_mode) || IsReadOnlyFile(at.st)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Removing a name on Linux needs rights on the folder, not on the file, so the read-only rule
    // is kept only by the test above.
    if (unlinkat(at.folder.get(), at.name.c_str(), 0) != 0)
        return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
    Located at;
    if (DWORD error = Locate(pathName, Walk::kChange, &at)) return Fail(error, FALSE);
    if (at.name.empty()) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!at.exists) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
    if (S_ISLNK(at.st.st_mode)) {
        // A link to a folder is removed itself; its target is never touched.
        if (!(AttributesOf(at.folder.get(), at.name, at.st) & FILE_ATTRIBUTE_DIRECTORY))
            return Fail(ERROR_DIRECTORY, FALSE);
        // A link is not a directory to the kernel, so it needs the plain unlink; AT_REMOVEDIR
        // would fail with ENOTDIR.
        if (unlinkat(at.folder.get(), at.name.c_str(), 0) != 0)
            return Fail(ErrorFromErrno(errno), FALSE);
        return TRUE;
    }
    if (!S_ISDIR(at.st.st_mode)) return Fail(ERROR_DIRECTORY, FALSE);
    if (unlinkat(at.folder.get(), at.name.c_str(), AT_REMOVEDIR) != 0) {
        int error = errno;
        // These codes are chosen before ErrorFromErrno, which would turn EEXIST into
        // ERROR_ALREADY_EXISTS and ENOTDIR into ERROR_PATH_NOT_FOUND. File systems may report a
        // folder with entries by either EEXIST or ENOTEMPTY.
        return Fail(error == EEXIST || error == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY
                    : error == ENOTDIR                    ? ERROR_DIRECTORY
                                                          : ErrorFromErrno(error),
                    FALSE);
    }
    return TRUE;
}

// Locates both ends before changing anything, decides whether the target is new, the same entry or
// one to replace, and then makes a single rename.
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
    if (!existingFileName || !newFileName) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    Located from, to;
    if (DWORD error = Locate(existingFileName, Walk::kChange, &from)) return Fail(error, FALSE);
    if (DWORD error = Locate(newFileName, Walk::kChange, &to)) return Fail(error, FALSE);
    if (from.name.empty() || to.name.empty()) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!from.exists) return Fail(ERROR_FILE_NOT_FOUND, FALSE);
    if (from.FileWithSeparator() || to.FileWithSeparator()) return Fail(ERROR_INVALID_NAME, FALSE);

    std::string target = to.name;
    bool replaces = false;
    if (to.exists) {
        if (SameFile(from.st, to.st)) {
            // Only the spelling changes: rename to the name as given.
            WindowsPath parsed;
            ParseWindowsPath(newFileName, &parsed);
            // The parse succeeded once already inside Locate, and to.name isn't empty, so there is
            // a last component. For "DATA.txt" over "data.txt", Locate gives the existing
            // spelling, and this is the one wanted.
            target = parsed.components.back();
            if (!IsValidWindowsName(target)) target = to.name;
        } else {
            if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
            if (S_ISDIR(from.st.st_mode) || S_ISDIR(to.st.st_mode) || IsReadOnlyFile(to.st))
                return Fail(ERROR_ACCESS_DENIED, FALSE);
            replaces = true;
        }
    }
    if (!to.exists && !IsValidWindowsName(target)) return Fail(ERROR_INVALID_NAME, FALSE);
    // Plain renameat replaces the target in one step. Otherwise RENAME_NOREPLACE makes the kernel
    // refuse a differently named target that appeared since the lookup; a rename to the very same
    // name would fail under that flag, so it passes 0.
    int result =
        replaces ? renameat(from.folder.get(), from.name.c_str(), to.folder.get(), target.c_str())
                 : renameat2(from.folder.get(), from.name.c_str(), to.folder.get(), target.c_str(),
                             target == from.name ? 0 : RENAME_NOREPLACE);
    if (result != 0) {
        int error = errno;
        return Fail(error == EXDEV ? ERROR_NOT_SAME_DEVICE : ErrorFromErrno(error), FALSE);
    }
    // A rename is a change to the folder, so it is the folder that is flushed; the result doesn't
    // affect the call's success.
    if (flags & MOVEFILE_WRITE_THROUGH) fsync(to.folder.get());
    return TRUE;
}

// For /home/a the result is "Z:\home\a", 9 characters. A buffer of 10 or more gets it and 9 is
// returned; a smaller one is left untouched and 10 is returned, the size needed with the
// terminator.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    if (!buffer && bufferLength) return Fail(ERROR_INVALID_PARAMETER, 0u);
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return Fail(ErrorFromErrno(errno), 0u);
    std::string path = std::string("Z:") + cwd;
    for (char& c : path)
        if (c == '/') c = '\\';
    path = Utf8ToCp936Lossy(path);
    if (path.size() + 1 > bufferLength) return static_cast<DWORD>(path.size() + 1);
    path.copy(buffer, path.size());
    buffer[path.size()] = '\0';
    return static_cast<DWORD>(path.size());
}

// Uses flock, which covers the whole file, so the byte range is ignored. The lock belongs to the
// open descriptor: handles from two CreateFileA calls compete even within one process.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD /*bytesLow*/, DWORD /*bytesHigh*/,
                LPOVERLAPPED overlapped) {
    std::shared_ptr<FileObject> object = Lookup<FileObject>(file);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (reserved != 0 || !overlapped) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    int operation = (flags & LOCKFILE_EXCLUSIVE_LOCK) ? LOCK_EX : LOCK_SH;
    if (flags & LOCKFILE_FAIL_IMMEDIATELY) operation |= LOCK_NB;
    for (;;) {
        if (flock(object->fd.get(), operation) == 0) return TRUE;
        if (errno == EINTR) continue;
        // With LOCK_NB a lock held elsewhere gives EWOULDBLOCK; without it flock waits, and a
        // signal only restarts the wait.
        return Fail(errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : ErrorFromErrno(errno), FALSE);
    }
}

BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD /*bytesLow*/, DWORD /*bytesHigh*/,
                  LPOVERLAPPED overlapped) {
    std::shared_ptr<FileObject> object = Lookup<FileObject>(file);
    if (!object) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (reserved != 0 || !overlapped) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (flock(object->fd.get(), LOCK_UN) != 0) return Fail(ErrorFromErrno(errno), FALSE);
    return TRUE;
}
