// The day count on the status line: calendar days between the last repair and today.
#include "MainDlg.h"

#include <cstdint>
#include <cwchar>

#include "Clock.h"
#include "Settings.h"
#include "wine_prefix.h"

namespace {

// Days from the stored repair time to now; 0 for nothing stored, a time before 1970 or one
// that has no local date.
int32_t DaysSince(int64_t stored, int64_t now) {
    if (stored < 0) return 0;
    if (stored == 0) stored = now;
    int64_t storedDay = 0, today = 0;
    if (!StartOfLocalDay(stored, &storedDay) || !StartOfLocalDay(now, &today)) return 0;
    const int64_t days = (today - storedDay) / 86400;
    return static_cast<int32_t>(static_cast<uint32_t>(days));
}

}  // namespace

void CMainDlg::ShowDaysSinceRepair() {
    // Even a read makes the settings folder, and a prefix of another user's is left alone.
    const int64_t stored = DriveCPrefixIsMine() ? ReadLastRepairTime() : 0;
    const int32_t days = DaysSince(stored, CurrentTime());
    wchar_t text[16];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%d", static_cast<int>(days));
    if (CControlUI* interval = m_PaintManager.FindControl(L"interval")) interval->SetText(text);
}
