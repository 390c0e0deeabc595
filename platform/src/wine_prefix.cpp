/*
 * Finds the Linux side of drive C. The prefix folder is derived from the drive's root, and the
 * state and owner checks stat it afresh on each call.
 */
#include "wine_prefix.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host_path.h"

std::string DriveCPrefixHostPath() {
    // DriveCRoot() has to end in "/drive_c", as the cut goes by length alone.
    const std::string driveC = platform::DriveCRoot();
    const std::string suffix = "/drive_c";
    return driveC.substr(0, driveC.size() - suffix.size());
}

std::string DriveCHostPathOf(const std::string& windowsPath) {
    if (windowsPath.size() < 2 || (windowsPath[0] != 'C' && windowsPath[0] != 'c') ||
        windowsPath[1] != ':')
        return std::string();
    return platform::HostPathOf(windowsPath.c_str());
}

PrefixFolderState DriveCPrefixFolderState() {
    const std::string prefix = DriveCPrefixHostPath();
    struct stat st;
    if (stat(prefix.c_str(), &st) != 0) return PREFIX_FOLDER_MISSING;
    // drive_c is tested first, so a prefix without system.reg still counts as usable.
    if (stat((prefix + "/drive_c").c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return PREFIX_FOLDER_USABLE;
    if (stat((prefix + "/system.reg").c_str(), &st) == 0) return PREFIX_FOLDER_INCOMPLETE;
    return PREFIX_FOLDER_NOT_WINE;
}

bool DriveCPrefixIsMine() {
    // Wine's own test: the prefix folder itself, followed if it is a link, against the real
    // user id.
    struct stat st;
    // A folder that can't be stat'ed counts as one's own.
    if (stat(DriveCPrefixHostPath().c_str(), &st) != 0) return true;
    return st.st_uid == getuid();
}
