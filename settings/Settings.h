// The per-user settings file: section "config" of a private profile file, holding the time of
// the last repair under "LastUpdate".
#pragma once

#include <cstdint>
#include <string>

// The local application data folder's "sonvira\config", the folder made on the way; or
// "C:\Users\Public\rurez\config" when that folder can't be resolved.
std::string GetSettingsFilePath();
// The value of key in section "config" (at most 259 characters), or defaultValue.
std::string ReadSetting(std::string key, std::string defaultValue);
// Stores value under key in section "config"; false when the file can't be written.
bool WriteSetting(std::string key, std::string value);
// The stored "LastUpdate" time in seconds since 1970 UTC; 0 when nothing usable is stored.
int64_t ReadLastRepairTime();
// Stores time (seconds since 1970 UTC) as decimal text under key.
bool WriteTimeSetting(std::string key, int64_t time);
// Stores the present time as that of the last repair; false when the file can't be written.
bool RecordRepairDate();
