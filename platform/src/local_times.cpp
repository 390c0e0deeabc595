// Times: the present time, FILETIME to calendar dates, and UTC to local time and back by the
// time zone's rules for the date (the C library's, from TZ).
#include <time.h>

#include <cstdint>

#include "windows.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
// The last FILETIME second Windows converts: 30827-12-31 23:59:59 UTC.
constexpr int64_t kLastSecond = 910692730085LL - kSecondsFrom1601To1970;

BOOL Invalid() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

bool ToBrokenDown(const struct tm& tm, int milliseconds, LPSYSTEMTIME out) {
    if (tm.tm_year + 1900 < 1601 || tm.tm_year + 1900 > 30827) return false;
    out->wYear = static_cast<WORD>(tm.tm_year + 1900);
    out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out->wDay = static_cast<WORD>(tm.tm_mday);
    out->wHour = static_cast<WORD>(tm.tm_hour);
    out->wMinute = static_cast<WORD>(tm.tm_min);
    out->wSecond = static_cast<WORD>(tm.tm_sec);
    out->wMilliseconds = static_cast<WORD>(milliseconds);
    return true;
}

struct tm FromBrokenDown(const SYSTEMTIME& t) {
    struct tm tm {};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_isdst = -1;
    return tm;
}

// Seconds since 1970 of a valid SYSTEMTIME taken as UTC.
bool SecondsOf(const SYSTEMTIME& t, int64_t* seconds) {
    FILETIME file;
    if (!SystemTimeToFileTime(&t, &file)) return false;
    const uint64_t ticks = (static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
    *seconds = static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
    return true;
}

}  // namespace

void GetSystemTimeAsFileTime(LPFILETIME fileTime) {
    if (!fileTime) return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const uint64_t ticks =
        static_cast<uint64_t>(now.tv_sec + kSecondsFrom1601To1970) * kTicksPerSecond +
        static_cast<uint64_t>(now.tv_nsec / 100);
    fileTime->dwLowDateTime = static_cast<DWORD>(ticks);
    fileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime) {
    if (!fileTime || !systemTime) return Invalid();
    const uint64_t ticks =
        (static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
    if (ticks > static_cast<uint64_t>(INT64_MAX)) return Invalid();
    const time_t seconds = static_cast<time_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
    struct tm utc;
    if (!gmtime_r(&seconds, &utc)) return Invalid();
    const int milliseconds = static_cast<int>(ticks % kTicksPerSecond / 10000);
    return ToBrokenDown(utc, milliseconds, systemTime) ? TRUE : Invalid();
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* timeZone,
                                     const SYSTEMTIME* universalTime, LPSYSTEMTIME localTime) {
    int64_t seconds = 0;
    if (timeZone || !universalTime || !localTime || !SecondsOf(*universalTime, &seconds))
        return Invalid();
    tzset();
    const time_t when = static_cast<time_t>(seconds);
    struct tm local;
    if (!localtime_r(&when, &local)) return Invalid();
    return ToBrokenDown(local, universalTime->wMilliseconds, localTime) ? TRUE : Invalid();
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* timeZone,
                                     const SYSTEMTIME* localTime, LPSYSTEMTIME universalTime) {
    int64_t check = 0;
    if (timeZone || !localTime || !universalTime || !SecondsOf(*localTime, &check))
        return Invalid();
    tzset();
    struct tm local = FromBrokenDown(*localTime);
    const time_t when = mktime(&local);
    if (when == static_cast<time_t>(-1) && local.tm_year + 1900 != 1969) return Invalid();
    if (when > kLastSecond || when < -kSecondsFrom1601To1970) return Invalid();
    struct tm utc;
    if (!gmtime_r(&when, &utc)) return Invalid();
    return ToBrokenDown(utc, localTime->wMilliseconds, universalTime) ? TRUE : Invalid();
}
