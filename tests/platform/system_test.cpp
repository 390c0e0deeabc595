// Version, times, the local application data folder and COM's count.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform_testing.h"
#include "shlobj.h"
#include "temp_wine_prefix.h"
#include "windows.h"

namespace {

// Checks the system calls against fixed values: the reported version, conversions between
// SYSTEMTIME, local and UTC file times, the folder for local application data, and COM's
// initialization count. File times are compared as one 64-bit number of 100 ns ticks, joined here
// from the two 32-bit halves. Several tests change state that outlives them, such as the reported
// version and the TZ variable, and put it back before they end.
ULONGLONG Ticks(const FILETIME& t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

TEST(SystemTest, VersionIs62UnlessTheHookSaysOtherwise) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 2u);
    PlatformSetReportedVersion(5, 1);
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    // The hook's version stays in force after the call, so 6.2 is restored for the tests that
    // follow.
    PlatformSetReportedVersion(6, 2);

    OSVERSIONINFOA wrongSize = {};
    wrongSize.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&wrongSize));
    EXPECT_EQ(wrongSize.dwMajorVersion, 0u);
    EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST(SystemTest, SystemTimeToFileTimeChecksTheDate) {
    struct Case {
        // The fields run year, month, day of week, day. 2024-02-29 was a Thursday but has 0 as its
        // weekday and must still convert, so the weekday plays no part in the check.
        SYSTEMTIME time;
        ULONGLONG ticks;  // 0: invalid
    } cases[] = {
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2024, 2, 0, 29, 23, 59, 58, 999}, 133537247989990000ULL},
        {{2023, 2, 0, 29, 0, 0, 0, 0}, 0},
        {{2024, 13, 0, 1, 0, 0, 0, 0}, 0},
        {{2024, 4, 0, 31, 0, 0, 0, 0}, 0},
        {{2024, 1, 0, 0, 0, 0, 0, 0}, 0},
        {{2024, 1, 0, 1, 24, 0, 0, 0}, 0},
        {{2024, 1, 0, 1, 0, 60, 0, 0}, 0},
        {{2024, 1, 0, 1, 0, 0, 60, 0}, 0},
        {{2024, 1, 0, 1, 0, 0, 0, 1000}, 0},
        {{1600, 12, 0, 31, 0, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        FILETIME out = {7, 7};
        BOOL ok = SystemTimeToFileTime(&c.time, &out);
        EXPECT_EQ(ok != FALSE, c.ticks != 0) << c.time.wYear << "-" << c.time.wMonth;
        if (ok) {
            EXPECT_EQ(Ticks(out), c.ticks);
        }
    }
    // The first moment of 1601 is valid and gives 0 ticks, which the table above uses to mean
    // invalid, so it is checked apart.
    const SYSTEMTIME epoch = {1601, 1, 1, 1, 0, 0, 0, 0};
    FILETIME out = {7, 7};
    EXPECT_TRUE(SystemTimeToFileTime(&epoch, &out));
    EXPECT_EQ(Ticks(out), 0u);
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, &out));
}

TEST(SystemTest, LocalFileTimeUsesThePresentOffset) {
    const char* old = getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    const ULONGLONG local = 133537247989990000ULL;
    const FILETIME in = {static_cast<DWORD>(local), static_cast<DWORD>(local >> 32)};
    struct Case {
        const char* tz;
        // TZ strings count the other way, as hours to add to reach UTC: "CST-8" is 8 hours ahead,
        // so 28800 seconds, or 288000000000 ticks, are taken off the local time.
        LONGLONG offsetSeconds;  // local minus UTC
    } cases[] = {{"UTC0", 0}, {"CST-8", 8 * 3600}, {"EST+5", -5 * 3600}};
    for (const auto& c : cases) {
        setenv("TZ", c.tz, 1);
        FILETIME out;
        ASSERT_TRUE(LocalFileTimeToFileTime(&in, &out));
        EXPECT_EQ(static_cast<LONGLONG>(Ticks(out)),
                  static_cast<LONGLONG>(local) - c.offsetSeconds * 10000000LL)
            << c.tz;
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library drop the last zone of the loop and read the restored TZ.
    tzset();
}

TEST(SystemTest, LocalAppDataIsTheLoginsFolderWhileItExists) {
    TempWinePrefix prefix;
    const std::string login = TempWinePrefix::LoginName();
    LPITEMIDLIST list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list), S_OK);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListA(list, path));
    // The list was allocated for the caller, who has to free it. The pointer keeps its old value
    // here, so the null check after the next call shows that a failing call clears it.
    CoTaskMemFree(list);
    EXPECT_EQ(std::string(path), "C:\\users\\" + login + "\\AppData\\Local");
    EXPECT_EQ(PlatformHostPath(path), prefix.HostPath("users/" + login + "/AppData/Local"));

    rmdir(prefix.HostPath("users/" + login + "/AppData/Local").c_str());
    EXPECT_TRUE(FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list)));
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
    EXPECT_TRUE(FAILED(SHGetSpecialFolderLocation(nullptr, 0x1a, &list)));  // another folder
}

TEST(SystemTest, ComCountsPerThread) {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success and adds to the count, so it needs its own CoUninitialize. Once
    // both are undone, the next call is a first one again and gives S_OK.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

}  // namespace
