// Drive types and free space.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>

#include "host_path.h"
#include "unique_fd.h"
#include "windows.h"

using namespace platform;

namespace {

// Uses stat rather than lstat, so a link that leads to a folder counts as one. A path that can't
// be reached counts as no folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

UINT GetDriveTypeA(LPCSTR rootPathName) {
    // No root given: the current drive, which is Z:. An empty one names nothing.
    if (!rootPathName) return DRIVE_FIXED;
    if (rootPathName[0] == '\0') return DRIVE_NO_ROOT_DIR;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 0x7F may have.
    const char drive = static_cast<char>(toupper(static_cast<unsigned char>(rootPathName[0])));
    const char* rest = rootPathName + 1;
    // Only a bare drive root names a drive: "C:\" (or "C:", "C:/").
    if (rest[0] != ':' || (rest[1] != '\0' && !((rest[1] == '\\' || rest[1] == '/') && !rest[2])))
        return DRIVE_NO_ROOT_DIR;
    if (drive == 'Z') return DRIVE_FIXED;
    // C: exists as a drive just as long as its root folder does, so this is looked up on each
    // call.
    if (drive == 'C') return IsFolder(DriveCRoot()) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    return DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceExA(LPCSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes,
                         PULARGE_INTEGER totalNumberOfFreeBytes) {
    Located at;
    if (DWORD error = Locate(directoryName ? directoryName : ".", Walk::kRead, &at)) {
        SetLastError(error);
        return FALSE;
    }
    struct statvfs fs;
    int result = -1;
    // An empty name means the path ended at the opened folder itself, so that descriptor is asked
    // directly.
    if (at.name.empty()) {
        result = fstatvfs(at.folder.get(), &fs);
    } else {
        if (!at.exists || !S_ISDIR(at.st.st_mode)) {
            SetLastError(at.exists ? ERROR_DIRECTORY : ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        UniqueFd folder(
            openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        result = folder.valid() ? fstatvfs(folder.get(), &fs) : -1;
    }
    if (result != 0) {
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
    }
    // statvfs counts blocks in units of f_frsize; f_bsize stands in when a file system leaves that
    // at 0. With a unit of 4096, 1000 blocks become 4,096,000 bytes. The caller's figure uses
    // f_bavail, which leaves out blocks reserved for root, while the total free figure uses
    // f_bfree, which includes them.
    const ULONGLONG unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    if (freeBytesAvailableToCaller) freeBytesAvailableToCaller->QuadPart = unit * fs.f_bavail;
    if (totalNumberOfBytes) totalNumberOfBytes->QuadPart = unit * fs.f_blocks;
    if (totalNumberOfFreeBytes) totalNumberOfFreeBytes->QuadPart = unit * fs.f_bfree;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
