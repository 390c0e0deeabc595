/*
 * Translates Linux stat data into Win32 attributes and converts times between timespec and
 * FILETIME. The attribute functions work on an entry the caller has already examined without
 * following links; AttributesOf looks through a link just to learn whether it leads to a folder,
 * so a dangling link is a plain reparse point.
 */
#include "file_attributes.h"

#include <fcntl.h>

namespace platform {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

}  // namespace

bool IsReadOnlyFile(const struct stat& entry) {
    return S_ISREG(entry.st_mode) && !(entry.st_mode & S_IWUSR);
}

DWORD AttributesOf(int folder, const std::string& name, const struct stat& entry) {
    if (S_ISLNK(entry.st_mode)) {
        struct stat target;
        bool toFolder = fstatat(folder, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
        return FILE_ATTRIBUTE_REPARSE_POINT | (toFolder ? FILE_ATTRIBUTE_DIRECTORY : 0);
    }
    if (S_ISDIR(entry.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return FILE_ATTRIBUTE_ARCHIVE | (IsReadOnlyFile(entry) ? FILE_ATTRIBUTE_READONLY : 0);
}

FILETIME FileTimeFromTimespec(const struct timespec& time) {
    // FILETIME counts 100 ns ticks from 1601, so 1970-01-01 becomes 11644473600 * 10000000 =
    // 116444736000000000. Nanoseconds below 100 are dropped, and times before 1601 become 0.
    int64_t ticks = (static_cast<int64_t>(time.tv_sec) + kSecondsFrom1601To1970) * kTicksPerSecond +
                    time.tv_nsec / 100;
    if (ticks < 0) ticks = 0;
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks));
    result.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return result;
}

struct timespec TimespecFromFileTime(const FILETIME& time) {
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    struct timespec result;
    result.tv_sec =
        static_cast<time_t>(static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970);
    result.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
    return result;
}

}  // namespace platform
