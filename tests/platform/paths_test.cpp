// How Windows paths meet Linux: drives, separators, case, code page 936, trailing dots,
// length.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <string>

#include "platform_testing.h"
#include "temp_wine_prefix.h"
#include "test_util.h"
#include "windows.h"

namespace {

// 中文 and 乗 in code page 936; the second byte of 乗 is a backslash.
const char kChineseNarrow[] = "\xD6\xD0\xCE\xC4";
// The same two characters in UTF-8, three bytes each, as the name must appear on the Linux disk.
const char kChineseUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";
const char kBackslashTrailNarrow[] = "\x81\x5C";
const char kBackslashTrailUtf8[] = "\xE4\xB9\x97";

// Googletest builds a new fixture for each test, so each one starts with its own prefix and sees
// no files from another. The prefix already holds users/Public, which the tests use without making
// it.
class PathsTest : public ::testing::Test {
protected:
    TempWinePrefix prefix;
};

// An empty host path means that the name has no place on Linux, as for an unmapped drive or a
// network share. ".." stops at the drive's root, so three of them after "users" still end in
// drive_c. A path with a leading separator but no drive goes to the Linux root, and a relative one
// is put after the working folder.
TEST_F(PathsTest, MapsDrivesAndSeparators) {
    std::string cwd = CurrentFolder();
    struct Case {
        const char* windows;
        std::string host;
    } cases[] = {
        {"C:\\users\\Public", prefix.HostPath("users/Public")},
        {"c:/USERS/public", prefix.HostPath("users/Public")},
        {"C:\\Users/Public\\\\rurez\\", prefix.HostPath("users/Public/rurez")},
        {"C:\\users\\..\\..\\..\\users\\.\\Public", prefix.HostPath("users/Public")},
        {"Z:\\tmp", "/tmp"},
        {"z:/", "/"},
        {"\\tmp", "/tmp"},
        {"some\\where", cwd + "/some/where"},
        {"D:\\anything", ""},
        {"\\\\server\\share", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PlatformHostPath(c.windows), c.host) << c.windows;
}

TEST_F(PathsTest, DriveCFollowsTheEnvironmentOnEveryCall) {
    TempWinePrefix other;
    // Constructing `other` has already pointed the environment at it, so the same Windows path
    // must now give the newer prefix. A root cached from an earlier call would fail here.
    EXPECT_EQ(PlatformHostPath("C:\\users"), other.HostPath("users"));
    setenv("WINEPREFIX", prefix.Root().c_str(), 1);
    EXPECT_EQ(PlatformHostPath("C:\\users"), prefix.HostPath("users"));
    unsetenv("WINEPREFIX");  // then ~/.wine; HOME is the newest prefix folder here
    EXPECT_EQ(PlatformHostPath("C:\\x"), other.Root() + "/.wine/drive_c/x");
    // Undoes the unset above, so that drive C is the newer prefix again when the test ends.
    setenv("WINEPREFIX", other.Root().c_str(), 1);
}

TEST_F(PathsTest, UnknownDrivesAndBadNamesFail) {
    struct Case {
        const char* path;
        DWORD error;
    } cases[] = {
        {"D:\\x", ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
        {"C:\\users\\a*b", ERROR_INVALID_NAME},
        {"C:\\users\\\x81", ERROR_INVALID_NAME},  // a lead byte without its second byte
        {"C:\\no\\such\\folder\\file", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Two neighbouring cases expect the same error. Without the reset, the second could pass
        // on the code that the first one left behind.
        SetLastError(0);
        EXPECT_FALSE(CreateDirectoryA(c.path, nullptr)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    SetLastError(0);
    // A null path is told apart from an empty one: null is an invalid parameter, while "" in the
    // table above is a path not found.
    EXPECT_EQ(GetFileAttributesA(nullptr), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(PathsTest, MatchesExistingComponentsAndCreatesAsSpelled) {
    // The folders that exist are matched whatever their case, so this lands in users/Public. Only
    // the new last part keeps the caller's spelling, RuRez.
    ASSERT_TRUE(CreateDirectoryA("C:\\USERS\\public\\RuRez", nullptr));
    EXPECT_TRUE(TempWinePrefix::Exists(prefix.HostPath("users/Public/RuRez")));
    ASSERT_TRUE(WriteWholeFile("c:\\users\\PUBLIC\\rurez\\Cook.DLL", "x"));
    EXPECT_EQ(TempWinePrefix::ReadFile(prefix.HostPath("users/Public/RuRez/Cook.DLL")), "x");

    // Writing again under another spelling replaces the same file.
    ASSERT_TRUE(WriteWholeFile("C:\\Users\\Public\\rurez\\cook.dll", "yy"));
    EXPECT_EQ(TempWinePrefix::ReadFile(prefix.HostPath("users/Public/RuRez/Cook.DLL")), "yy");
    // Linux would allow both spellings side by side, so the new content alone does not prove that
    // no second file was made.
    EXPECT_FALSE(TempWinePrefix::Exists(prefix.HostPath("users/Public/RuRez/cook.dll")));
    EXPECT_FALSE(CreateDirectoryA("C:\\users\\public\\RUREZ", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    // When Linux holds names that differ only in case, the exact one wins.
    TempWinePrefix::WriteFile(prefix.HostPath("users/Public/RuRez/cook.dll"), "lower");
    // Both cook.dll and Cook.DLL now exist, so each spelling must lead to its own file and not to
    // whichever the folder listing gives first.
    EXPECT_EQ(PlatformHostPath("C:\\users\\Public\\RuRez\\cook.dll"),
              prefix.HostPath("users/Public/RuRez/cook.dll"));
    EXPECT_EQ(PlatformHostPath("C:\\users\\Public\\RuRez\\Cook.DLL"),
              prefix.HostPath("users/Public/RuRez/Cook.DLL"));
}

// A case match is remembered for a folder that has been left alone for a while; the
// folder's next change must end it, so that the exact name wins again.
TEST_F(PathsTest, ARememberedCaseMatchEndsWhenItsFolderChanges) {
    TempWinePrefix::WriteFile(prefix.HostPath("users/Public/a.dll"), "case match");
    sleep(3);  // long enough for drive_c to count as settled
    auto read = [](const char* path) {
        HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        char buffer[32] = {};
        DWORD count = 0;
        if (file == INVALID_HANDLE_VALUE) return std::string("<none>");
        ReadFile(file, buffer, sizeof buffer, &count, nullptr);
        CloseHandle(file);
        return std::string(buffer, count);
    };
    // Only "users" exists on disk at first, so the part "USERS" is found by a case match in
    // drive_c. That match is the one that must later be dropped.
    const char* path = "C:\\USERS\\Public\\a.dll";
    EXPECT_EQ(read(path), "case match");
    EXPECT_EQ(read(path), "case match");  // now from memory

    // Adds an exact "USERS" beside "users", which changes drive_c. A match that was still
    // remembered would go on reading "case match".
    TempWinePrefix::MakeDirs(prefix.HostPath("USERS/Public"));
    TempWinePrefix::WriteFile(prefix.HostPath("USERS/Public/a.dll"), "exact");
    EXPECT_EQ(read(path), "exact");
    // With "USERS" renamed away, the lookup has to fall back to "users". The next rename takes
    // that away too, and then nothing matches.
    rename(prefix.HostPath("USERS").c_str(), prefix.HostPath("x").c_str());
    EXPECT_EQ(read(path), "case match");
    rename(prefix.HostPath("users").c_str(), prefix.HostPath("y").c_str());
    EXPECT_EQ(read(path), "<none>");
}

TEST_F(PathsTest, CodePage936NamesBecomeUtf8OnDisk) {
    std::string chinese = std::string("C:\\users\\Public\\") + kChineseNarrow;
    ASSERT_TRUE(CreateDirectoryA(chinese.c_str(), nullptr));
    EXPECT_TRUE(
        TempWinePrefix::Exists(prefix.HostPath(std::string("users/Public/") + kChineseUtf8)));

    // A second byte equal to "\" does not split the name.
    std::string trail = chinese + "\\" + kBackslashTrailNarrow + ".txt";
    // The name's bytes are 81 5C followed by ".txt". A split at each 5C byte would look for a
    // folder named by the lone byte 81 with a file ".txt" in it.
    ASSERT_TRUE(WriteWholeFile(trail.c_str(), "z"));
    EXPECT_EQ(TempWinePrefix::ReadFile(prefix.HostPath(std::string("users/Public/") + kChineseUtf8 +
                                                       "/" + kBackslashTrailUtf8 + ".txt")),
              "z");
    EXPECT_NE(GetFileAttributesA(trail.c_str()), INVALID_FILE_ATTRIBUTES);
}

// What Windows makes of trailing dots and spaces, and of a separator after a file's name,
// as a Win32 implementation answers for a file f.txt and a folder dir.
TEST_F(PathsTest, TrailingDotsSpacesAndSeparatorsAsWindowsReadsThem) {
    // Also makes the parent t, which the cases reach through ".." and through names that shrink to
    // nothing.
    TempWinePrefix::MakeDirs(prefix.HostPath("t/dir"));
    TempWinePrefix::WriteFile(prefix.HostPath("t/f.txt"), "f");
    const DWORD file = FILE_ATTRIBUTE_ARCHIVE, dir = FILE_ATTRIBUTE_DIRECTORY;
    // Only the last component loses all its trailing dots and spaces; an earlier one loses a
    // single dot. So "dir..\" becomes "dir." and isn't found, while "dir...\." first drops its
    // final "." and then strips "dir..." down to "dir". A separator after an existing file gives a
    // path error, but after a missing name a file error.
    struct Case {
        const char* path;
        DWORD attributes;  // INVALID_FILE_ATTRIBUTES: fails with `error`
        DWORD error;
    } cases[] = {
        {"C:\\t\\f.txt.", file, 0},
        {"C:\\t\\f.txt..", file, 0},
        {"C:\\t\\f.txt . .", file, 0},
        {"C:\\t\\f.txt ", file, 0},
        {"C:\\t\\f.txt\\.", file, 0},
        {"C:\\t\\f.txt\\..", dir, 0},
        {"C:\\t\\f.txt\\", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"C:\\t\\f.txt/", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"C:\\t\\f.txt.\\", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"C:\\t\\dir\\", dir, 0},
        {"C:\\t\\dir.", dir, 0},
        {"C:\\t\\dir .", dir, 0},
        {"C:\\t\\dir.\\", dir, 0},  // one trailing dot leaves any component
        {"C:\\t\\dir.\\..\\f.txt", file, 0},
        {"C:\\t\\dir...\\.", dir, 0},
        {"C:\\t\\dir\\. ", dir, 0},
        {"C:\\t\\dir..\\", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"C:\\t\\dir. \\", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"C:\\t\\nothing\\", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // The rows that succeed expect error 0, so this also checks that a successful query leaves
        // the last error alone.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA(c.path), c.attributes) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }

    struct Open {
        const char* path;
        DWORD disposition;
        DWORD error;  // ERROR_SUCCESS: opens
    } opens[] = {
        {"C:\\t\\f.txt.", OPEN_EXISTING, ERROR_SUCCESS},
        {"C:\\t\\f.txt\\", OPEN_EXISTING, ERROR_INVALID_NAME},
        {"C:\\t\\f.txt\\", CREATE_ALWAYS, ERROR_INVALID_NAME},
        {"C:\\t\\new.txt\\", CREATE_ALWAYS, ERROR_INVALID_NAME},
        {"C:\\t\\new.txt\\", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"C:\\t\\g.txt..", CREATE_ALWAYS, ERROR_SUCCESS},  // makes g.txt
        {"C:\\t\\h.txt  ", CREATE_ALWAYS, ERROR_SUCCESS},  // makes h.txt
        {"C:\\t\\dir.\\i.txt", CREATE_ALWAYS, ERROR_SUCCESS},
        {"C:\\t\\dir \\j.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"C:\\t\\...", CREATE_ALWAYS, ERROR_ACCESS_DENIED},  // the folder t itself
        {"C:\\t\\ ", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
    };
    // The error isn't reset here, so a successful open must clear it itself. The first row starts
    // with the ERROR_FILE_NOT_FOUND that the last attribute case left.
    for (const Open& o : opens) {
        HANDLE h = CreateFileA(o.path, GENERIC_WRITE, 0, nullptr, o.disposition, 0, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, o.error == ERROR_SUCCESS) << o.path;
        // CREATE_ALWAYS reports ERROR_ALREADY_EXISTS even when it succeeds in replacing a file, so
        // that code counts as success.
        EXPECT_EQ(GetLastError() == ERROR_ALREADY_EXISTS ? 0u : GetLastError(), o.error) << o.path;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    // Makes nd, nd2 and nd3 from three different endings. For a folder, unlike a file, a separator
    // at the end is accepted, both here and when it is removed.
    EXPECT_TRUE(CreateDirectoryA("C:\\t\\nd.", nullptr));
    EXPECT_TRUE(CreateDirectoryA("C:\\t\\nd2 .", nullptr));
    EXPECT_TRUE(CreateDirectoryA("C:\\t\\nd3\\", nullptr));
    EXPECT_FALSE(DeleteFileA("C:\\t\\f.txt\\"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_TRUE(DeleteFileA("C:\\t\\g.txt "));
    EXPECT_TRUE(RemoveDirectoryA("C:\\t\\nd2\\"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\t\\nd3.."));

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("C:\\t\\f.txt.", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // The search reports the name as it is on disk, without the dot that the caller added.
    EXPECT_STREQ(data.cFileName, "f.txt");
    FindClose(find);
    EXPECT_EQ(FindFirstFileA("C:\\t\\f.txt\\", &data), INVALID_HANDLE_VALUE);
    // The same path with a separator at its end gives a third answer here: the attribute query
    // reported ERROR_PATH_NOT_FOUND and the open ERROR_INVALID_NAME.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Looks at the Linux side directly, so a wrongly stripped name can't hide behind a lookup that
    // strips it the same way. An empty value means that the name is absent.
    std::map<std::string, std::string> left;
    for (const char* name : {"dir", "dir/i.txt", "f.txt", "h.txt", "nd", "nd2", "nd3", "g.txt"})
        left[name] = TempWinePrefix::Exists(prefix.HostPath(std::string("t/") + name)) ? "y" : "";
    // f.txt is still there after the refused delete, and i.txt went into dir although its path
    // said "dir.". The missing names are the ones removed above.
    EXPECT_EQ(left, (std::map<std::string, std::string>{{"dir", "y"},
                                                        {"dir/i.txt", "y"},
                                                        {"f.txt", "y"},
                                                        {"h.txt", "y"},
                                                        {"nd", "y"},
                                                        {"nd2", ""},
                                                        {"nd3", ""},
                                                        {"g.txt", ""}}));
}

TEST_F(PathsTest, PathsOver259CharactersFail) {
    std::string base = "C:\\users\\Public\\";
    // The base has 16 characters, so 243 letters fill the path up to 259. With the terminator that
    // is MAX_PATH, 260. The last name also stays under the usual Linux limit of 255 bytes.
    std::string fits = base + std::string(259 - base.size(), 'a');
    std::string tooLong = fits + "a";
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_TRUE(CreateDirectoryA(fits.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(tooLong.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    // Opening and querying must refuse the long path with the same error as creating a folder, and
    // not report it as merely missing.
    EXPECT_EQ(CreateFileA(tooLong.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(GetFileAttributesA(tooLong.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(PathsTest, CurrentDirectoryIsAZPathThatMustFit) {
    std::string cwd = CurrentFolder();
    // Z: stands for the Linux root, so the drive is put before the whole path and the separators
    // are turned: /tmp would become Z:\tmp.
    std::string expected = "Z:" + cwd;
    for (char& c : expected)
        if (c == '/') c = '\\';
    char buffer[MAX_PATH];
    // On success the count leaves out the terminator: 6 for Z:\tmp, where a buffer that is too
    // small would get 7.
    EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);

    // Too small: the size needed (with the terminator) comes back and nothing is written.
    char small[4] = {'#', '#', '#', '#'};
    // Four bytes are too few unless the tests run in the root folder, since "Z:\" and its
    // terminator need exactly four.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), expected.size() + 1);
    // The length is given because the untouched buffer has no terminator.
    EXPECT_EQ(std::string(small, 4), "####");
}

}  // namespace
