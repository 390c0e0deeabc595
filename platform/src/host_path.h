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

#include <memory>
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

// How the last component finds its entry: matched as every component is (host_path.h, top),
// or only as a listing spells it: the entry of exactly that name, or the one whose alias it
// is, never one in another case (a miss then costs no read of the folder).
enum class LastName { kMatched, kAsSpelled };

// The folder a walk ended in: a descriptor of its own, or the one the walk keeps for the
// next call into the same folder, shared so that it stays open as long as this is held.
class WalkedFolder {
public:
    WalkedFolder() = default;
    WalkedFolder(UniqueFd fd) : fd_(std::make_shared<UniqueFd>(std::move(fd))) {}
    explicit WalkedFolder(std::shared_ptr<const UniqueFd> kept) : fd_(std::move(kept)) {}
    int get() const { return fd_ ? fd_->get() : -1; }
    bool valid() const { return get() >= 0; }

private:
    std::shared_ptr<const UniqueFd> fd_;
};

// The last component of a path: the folder that holds it, opened by the walk, and its name
// as it exists or as spelled. For the drive root itself `name` is empty and `folder` is the
// root.
struct Located {
    WalkedFolder folder;
    std::string name;
    bool exists = false;
    struct stat st {};     // lstat of the entry when it exists
    std::string hostPath;  // the Linux path walked, ending in `name`
    // Where the kernel places `folder` ("/...", every link resolved), when the walk has just
    // read it (a kept folder); empty otherwise.
    std::string folderRealPath;
    bool endsInSeparator = false;
    // The path ends in a separator after the name of something that is not a folder.
    bool FileWithSeparator() const;
};

// Walks to the folder holding the last component. A missing folder on the way gives
// ERROR_PATH_NOT_FOUND; a link on the way, for Walk::kChange, ERROR_ACCESS_DENIED.
//
// Each thread keeps the folder of its last walk open, with what shows that the same walk
// would end there again: the drive root still is the folder it was (and, where the first
// component was matched by another spelling, unchanged since it settled), and the kept
// folder still lies at the root's place under the names walked, which the kernel tells
// from the folder itself (a folder moved, removed or swapped for a link on the way no
// longer does). A walk that matched a deeper component by another spelling, or followed a
// link, is not kept. Calls into one folder, as a restore makes them, then cost no walk.
DWORD Locate(const WindowsPath& path, Walk walk, Located* out, LastName last = LastName::kMatched);
DWORD Locate(const char* path, Walk walk, Located* out, LastName last = LastName::kMatched);

// Maps errno of a file operation to a Win32 error code.
DWORD ErrorFromErrno(int error);

// Linux path of a located entry, following what it names, for tests and diagnostics.
std::string HostPathOf(const char* path);

}  // namespace platform
