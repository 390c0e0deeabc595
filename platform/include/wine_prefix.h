// Drive C: as the Wine prefix that holds it, for what no Win32 call answers: whether the
// user running the program owns the prefix, and where it lies on the host. (Whether drive C:
// exists at all is GetDriveTypeA's answer.)
//
// Wine refuses a prefix that the user running it doesn't own, because what it made there
// would belong to the wrong user; the program follows the same rule. On Windows drive C:
// belongs to the system, so these answer "yours" and no host path, and the same code holds.
#pragma once

#include <string>

// What stands where drive C:'s prefix folder should be, for a message that says what is
// wrong when drive C: is missing.
enum PrefixFolderState {
    PREFIX_FOLDER_MISSING,     // nothing there
    PREFIX_FOLDER_NOT_WINE,    // a folder (or a file) that holds neither drive_c nor system.reg
    PREFIX_FOLDER_INCOMPLETE,  // a prefix without drive_c (its system.reg is there)
    PREFIX_FOLDER_USABLE,      // it has drive_c
};

#ifdef _WIN32

inline PrefixFolderState DriveCPrefixFolderState() { return PREFIX_FOLDER_USABLE; }
inline bool DriveCPrefixIsMine() { return true; }
inline std::string DriveCPrefixHostPath() { return std::string(); }
inline std::string DriveCHostPathOf(const std::string&) { return std::string(); }

#else

PrefixFolderState DriveCPrefixFolderState();
// False only when the prefix folder exists and belongs to another user. Looked up again on
// every call.
bool DriveCPrefixIsMine();
// The prefix folder on the host ($WINEPREFIX, else ~/.wine), as drive C: is resolved now.
std::string DriveCPrefixHostPath();
// Where a path on drive C: lies on the host, in UTF-8, its existing folders matched as the
// file calls match them; empty for a path that isn't on drive C:.
std::string DriveCHostPathOf(const std::string& windowsPath);

#endif
