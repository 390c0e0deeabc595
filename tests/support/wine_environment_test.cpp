// The Windows suite's assumptions about the throw-away prefix run-under-wine gives it: the
// ANSI code page is 936 (Chinese, PRC), the local time is UTC+8 for Win32 and the C runtime
// alike, and the layout's font 微软雅黑 is replaced by one that is installed.
#include <windows.h>

#include <ctime>

#include <gtest/gtest.h>

TEST(WineEnvironment, ChineseCodePageTimeZoneAndFont) {
    EXPECT_EQ(GetACP(), 936u);

    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    EXPECT_EQ(zone.Bias, -480);
    const time_t epoch = 0;
    EXPECT_EQ(std::localtime(&epoch)->tm_hour, 8);

    wchar_t face[64] = L"";
    DWORD size = sizeof face;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements",
                           L"\u5FAE\u8F6F\u96C5\u9ED1", RRF_RT_REG_SZ, nullptr, face, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(face, L"WenQuanYi Micro Hei");
}
