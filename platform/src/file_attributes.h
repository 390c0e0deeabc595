// Win32 attributes of a Linux directory entry, as the listing and GetFileAttributesA report
// them: a link is a reparse point (a folder as well when it points to one) and is not
// followed; a file without owner write permission is read-only.
#pragma once

#include <sys/stat.h>

#include <string>

#include "windows.h"

namespace platform {

DWORD AttributesOf(int folder, const std::string& name, const struct stat& entry);
bool IsReadOnlyFile(const struct stat& entry);

FILETIME FileTimeFromTimespec(const struct timespec& time);
struct timespec TimespecFromFileTime(const FILETIME& time);

}  // namespace platform
