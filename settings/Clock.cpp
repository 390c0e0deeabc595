/*
 * Converts between seconds since 1970 and FILETIME's 100-nanosecond ticks since 1601, leaving
 * calendar and time zone rules to Windows.
 */
#include "Clock.h"

namespace {

const int64_t kTicksPerSecond = 10000000;
const int64_t kSecondsFrom1601To1970 = 11644473600LL;
// FILETIME values past 0x7FFFFFFFFFFFFFFF are refused by the conversions.
const int64_t kLastSecond = INT64_MAX / kTicksPerSecond - kSecondsFrom1601To1970;

bool ToFileTime(int64_t seconds, FILETIME* file) {
    // Both bounds are checked before the arithmetic: the sum can't be negative and the product
    // fits 63 bits. Second 0 becomes 116444736000000000 ticks.
    if (seconds < -kSecondsFrom1601To1970 || seconds > kLastSecond) return false;
    const uint64_t ticks = static_cast<uint64_t>(seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
    file->dwLowDateTime = static_cast<DWORD>(ticks);
    file->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

int64_t SecondsOf(const FILETIME& file) {
    const uint64_t ticks = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    // Dividing before the shift to 1970 rounds down for earlier times too: half a second before
    // 1970 gives -1, not 0.
    return static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
}

}  // namespace

int64_t CurrentTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return SecondsOf(now);
}

bool UtcCalendar(int64_t seconds, SYSTEMTIME* utc) {
    FILETIME file;
    return ToFileTime(seconds, &file) && FileTimeToSystemTime(&file, utc);
}

bool StartOfLocalDay(int64_t seconds, int64_t* midnight) {
    SYSTEMTIME utc, local, start;
    if (!UtcCalendar(seconds, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return false;
    // The zeroed local time is converted back by the zone's rules; subtracting the time of day
    // would miss midnight on days when the clocks change.
    local.wHour = local.wMinute = local.wSecond = local.wMilliseconds = 0;
    FILETIME file;
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &start) ||
        !SystemTimeToFileTime(&start, &file))
        return false;
    *midnight = SecondsOf(file);
    return true;
}
