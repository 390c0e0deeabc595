// Where a Windows path lies on Linux.
//
// C: is the drive_c folder of the Wine prefix ($WINEPREFIX, else ~/.wine), read from the
// environment on every call; Z: is "/"; a path without a drive is relative to the current
// directory. "\" and "/" both separate. Each component matches an existing entry
// case-insensitively (an exact match first) or by its alias (entry_match.h); a missing one
// keeps its spelling.
//
// Paths are walked from folder handle to folder handle, several folders in one lookup where
// they are spelled as they exist. A walk for a change refuses every symbolic link below the
// drive root with ERROR_ACCESS_DENIED, so nothing is written or deleted through a link even
// if a folder is swapped for one while the program works.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "unique_fd.h"
#include "windows.h"

namespace platform {

struct WindowsPath {
    std::string root;                     // Linux folder of the drive, or "." (no drive)
    std::vector<std::string> components;  // UTF-8, without "." and ".."; empty for the root
    bool endsInSeparator = false;         // "...\cook.dll\" names a folder or nothing
};

// Checks and splits a narrow path: null (ERROR_INVALID_PARAMETER), longer than 259
// characters (ERROR_FILENAME_EXCED_RANGE), empty, network or unknown drive
// (ERROR_PATH_NOT_FOUND), not code page 936 or holding a character Windows forbids in names
// (ERROR_INVALID_NAME). Returns 0 or the error. As on Windows, "." and ".." are resolved,
// a single trailing dot leaves every component and all trailing dots and spaces leave the
// last one.
DWORD ParseWindowsPath(const char* path, WindowsPath* out);

// The Linux folder of drive C: right now.
std::string DriveCRoot();

enum class Walk { kRead, kChange };

// The last component of a path: the folder that holds it, opened by the walk, and its name
// as it exists or as spelled. For the drive root itself `name` is empty and `folder` is the
// root.
struct Located {
    UniqueFd folder;
    std::string name;
    bool exists = false;
    struct stat st {};     // lstat of the entry when it exists
    std::string hostPath;  // the Linux path walked, ending in `name`
    bool endsInSeparator = false;
    // The path ends in a separator after the name of something that is not a folder.
    bool FileWithSeparator() const;
};

// Walks to the folder holding the last component. A missing folder on the way gives
// ERROR_PATH_NOT_FOUND; a link on the way, for Walk::kChange, ERROR_ACCESS_DENIED.
DWORD Locate(const WindowsPath& path, Walk walk, Located* out);
DWORD Locate(const char* path, Walk walk, Located* out);

// Maps errno of a file operation to a Win32 error code.
DWORD ErrorFromErrno(int error);

// Linux path of a located entry, following what it names, for tests and diagnostics.
std::string HostPathOf(const char* path);

}  // namespace platform
