// The day count on the status line: calendar days between the last repair and today.
#include "MainDlg.h"

#include <cstdint>
#include <ctime>
#include <cwchar>

#include "Settings.h"
#include "wine_prefix.h"

namespace {

// The local midnight that starts the day of `when`; false when the C runtime can't place it.
bool StartOfLocalDay(std::time_t when, std::time_t* midnight) {
    const std::tm* local = std::localtime(&when);
    if (local == nullptr) return false;
    std::tm day = *local;
    day.tm_sec = 0;
    day.tm_min = 0;
    day.tm_hour = 0;
    const std::time_t result = std::mktime(&day);
    if (result == static_cast<std::time_t>(-1)) return false;
    *midnight = result;
    return true;
}

// Days from the stored repair time to now; 0 for nothing stored, a time before 1970 or one
// that has no local date.
int32_t DaysSince(int64_t stored, std::time_t now) {
    if (stored < 0) return 0;
    if (stored == 0) stored = now;
    std::time_t storedDay = 0, today = 0;
    if (!StartOfLocalDay(static_cast<std::time_t>(stored), &storedDay) ||
        !StartOfLocalDay(now, &today))
        return 0;
    const int64_t days = (static_cast<int64_t>(today) - static_cast<int64_t>(storedDay)) / 86400;
    return static_cast<int32_t>(static_cast<uint32_t>(days));
}

}  // namespace

void CMainDlg::ShowDaysSinceRepair() {
    // Even a read makes the settings folder, and a prefix of another user's is left alone.
    const int64_t stored = DriveCPrefixIsMine() ? ReadLastRepairTime() : 0;
    const int32_t days = DaysSince(stored, std::time(nullptr));
    wchar_t text[16];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%d", static_cast<int>(days));
    if (CControlUI* interval = m_PaintManager.FindControl(L"interval")) interval->SetText(text);
}
