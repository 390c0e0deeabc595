// Times in 64-bit seconds since 1970-01-01 UTC on every build: the present, and the calendar
// dates of a time. They go through FILETIME, which holds 1601 to 30827, never through the C
// runtime's time_t, which is 32 bits on 32-bit Windows and ends in 2038.
#pragma once

#include <cstdint>

#include "windows.h"

int64_t CurrentTime();
// The UTC calendar time of `seconds`; false when FILETIME can't hold it.
bool UtcCalendar(int64_t seconds, SYSTEMTIME* utc);
// The local midnight that starts the day of `seconds`, by the time zone's rules for that day;
// false when it has no local date.
bool StartOfLocalDay(int64_t seconds, int64_t* midnight);
