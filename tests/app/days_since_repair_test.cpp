// The day count shown on start, from the stored repair time, counted in local calendar days.
#include <cstdlib>
#include <cwchar>
#include <ctime>
#include <string>

#include "fixture_calls.h"
#include "main_dlg_fixture.h"
#include "Settings.h"

namespace {

class DayCountTest : public MainDlgTest {
protected:
    void SetUp() override {
        MainDlgTest::SetUp();
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) oldTz_ = tz;
    }
    void TearDown() override {
        MainDlgTest::TearDown();
        if (hadTz_)
            setenv("TZ", oldTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static long long LocalMidnightToday() {
        std::time_t now = std::time(nullptr);
        std::tm local = *std::localtime(&now);  // the test's only thread
        local.tm_hour = local.tm_min = local.tm_sec = 0;
        return std::mktime(&local);
    }
    std::wstring ShownWith(const std::string& stored) {
        if (!stored.empty()) {
            EXPECT_TRUE(WriteSetting("LastUpdate", stored));
        }
        Open();
        std::wstring shown = Text(L"interval");
        Close();
        return shown;
    }

private:
    bool hadTz_ = false;
    std::string oldTz_;
};

TEST_F(DayCountTest, CountsCalendarDays) {
    // One zone without daylight saving, one with it. On Windows the count follows the
    // system's zone, which the test prefix sets to UTC+8 (TZ only sets the C runtime's, which
    // gives the expected values here).
#ifdef _WIN32
    for (const char* tz : {"CST-8"}) {
#else
    for (const char* tz : {"CST-8", "EST5EDT,M3.2.0,M11.1.0"}) {
#endif
        setenv("TZ", tz, 1);
        tzset();
        const long long now = std::time(nullptr);
        const long long midnight = LocalMidnightToday();
        struct Case {
            std::string stored;  // empty: nothing written yet
            LPCWSTR shown;
        } cases[] = {
            {"", L"0"},                             // no repair recorded
            {std::to_string(midnight - 60), L"1"},  // yesterday 23:59
            {std::to_string(midnight), L"0"},       // today 00:00
            {std::to_string(now), L"0"},            // just now
            {std::to_string(midnight - 6 * 86400 - 43200), L"7"},
            {std::to_string(now + 3 * 86400), L"-3"},  // clock set back
            {"-5", L"0"},                              // before 1970
            {"abc", L"0"},                             // not a number
            {"9223372036854775807", L"0"},             // no local date for it
            {"99999999999", nullptr},                  // 5138: a date all the same
            {"0", L"0"},
        };
        for (const Case& c : cases) {
            const std::wstring shown = ShownWith(c.stored);
            if (c.shown) {
                EXPECT_EQ(shown, c.shown) << tz << " stored '" << c.stored << "'";
            } else {
                // Past 2038 and past the C runtime's year 3000 as well: about -1.1 million
                // days, on both builds.
                const long long days = std::wcstoll(shown.c_str(), nullptr, 10);
                EXPECT_LT(days, -1130000) << tz;
                EXPECT_GT(days, -1140000) << tz;
            }
        }
        RemoveSettings();
    }
}

}  // namespace
