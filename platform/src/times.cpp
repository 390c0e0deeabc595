// Times: calendar dates to FILETIME, and local FILETIME to UTC with the present offset.
#include <time.h>

#include "windows.h"

namespace {

// A FILETIME tick is 100 ns.
constexpr int64_t kTicksPerSecond = 10000000;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since it indexes the table directly.
int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysSince1601(int year, int month, int day) {
    // Years are counted from March, so that a leap day falls at the end; January and February
    // belong to the year before.
    int64_t y = year - (month <= 2 ? 1 : 0);
    // Division rounds toward zero, so this holds only for years that aren't negative; the caller
    // admits none before 1601.
    int64_t era = y / 400;
    int64_t yearOfEra = y - era * 400;
    // March counts as month 0 and February as 11. The fraction yields the days before the month:
    // April 1 gives (153 + 2) / 5 = 31.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days. For 1601-01-01, y is 1600, era 4 and dayOfYear 306, so 4 *
    // 146097 + 306 = 584694 and the function returns 0.
    int64_t daysSince0000March1 = era * 146097 + dayOfEra;
    // 1601-01-01 is day 584694 after 0000-03-01.
    return daysSince0000March1 - 584694;
}

void Store(uint64_t ticks, LPFILETIME out) {
    out->dwLowDateTime = static_cast<DWORD>(ticks);
    out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

}  // namespace

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime) {
    if (!systemTime || !fileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SYSTEMTIME& t = *systemTime;
    // The month is tested before DaysInMonth uses it as an index. The upper year limit keeps the
    // tick count within int64_t. wDayOfWeek is not looked at.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 ||
        t.wSecond > 59 || t.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t seconds =
        ((DaysSince1601(t.wYear, t.wMonth, t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 +
        t.wSecond;
    Store(static_cast<uint64_t>(seconds * kTicksPerSecond + t.wMilliseconds * 10000LL), fileTime);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime) {
    if (!localFileTime || !fileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The offset in force now, whatever the date converted: TZ is read again on every call.
    tzset();
    time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A value with its top bit set becomes negative here and is refused below.
    int64_t ticks =
        static_cast<int64_t>((static_cast<uint64_t>(localFileTime->dwHighDateTime) << 32) |
                             localFileTime->dwLowDateTime);
    // tm_gmtoff is positive east of Greenwich, so UTC is local time minus the offset: UTC+8 gives
    // 28800 s, or 288000000000 ticks to take off.
    int64_t offset = static_cast<int64_t>(local.tm_gmtoff) * kTicksPerSecond;
    if (ticks < 0 || ticks - offset < 0 || (offset < 0 && ticks > INT64_MAX + offset)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Store(static_cast<uint64_t>(ticks - offset), fileTime);
    return TRUE;
}
