// Profile files: lookup rules, the buffer rule, robustness, edits that keep every other
// byte, and the write that leaves the old file or the new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform_testing.h"
#include "temp_wine_prefix.h"
#include "test_util.h"
#include "windows.h"

namespace {

const char kFile[] = "C:\\users\\Public\\rurez\\config";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { TempWinePrefix::MakeDirs(prefix.HostPath("users/Public/rurez")); }
    void TearDown() override { PlatformSetBeforeProfileRename(nullptr); }
    std::string Host() { return prefix.HostPath("users/Public/rurez/config"); }
    void Store(const std::string& content) { TempWinePrefix::WriteFile(Host(), content); }
    std::string Stored() { return TempWinePrefix::ReadFile(Host()); }
    std::string Read(const char* section, const char* key, const char* fallback = "dflt",
                     DWORD size = MAX_PATH) {
        char buffer[MAX_PATH + 8];
        memset(buffer, '#', sizeof buffer);
        DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer, size, kFile);
        EXPECT_EQ(buffer[size], '#') << "written past the buffer";
        EXPECT_EQ(n, strlen(buffer));
        return std::string(buffer, n);
    }

    TempWinePrefix prefix;
};

TEST_F(ProfileTest, LooksUpCaseInsensitivelyAndTrims) {
    Store(
        "; settings\r\n[Other]\r\nLastUpdate=1\r\n[CONFIG]\r\n  lastupdate  =  1700000000 \t\r\n"
        "Quoted=\"  spaced  \"\r\nempty=\r\n[config]\r\nLater=2\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"config", "LastUpdate", "1700000000"},
        {"Config", "LASTUPDATE", "1700000000"},
        {"other", "lastUpdate", "1"},
        {"config", "Quoted", "  spaced  "},
        {"config", "empty", ""},
        {"config", "Missing", "dflt"},
        {"nosection", "LastUpdate", "dflt"},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.section, c.key), c.expected) << c.key;
    EXPECT_EQ(Read("config", "Missing", nullptr), "");
    EXPECT_EQ(Read("config", "Missing", "  with blanks "), "  with blanks ");

    char none[8] = "x";
    EXPECT_EQ(GetPrivateProfileStringA("config", "k", "dflt", none, sizeof none,
                                       "C:\\users\\Public\\rurez\\absent"),
              4u);
    EXPECT_STREQ(none, "dflt");
}

TEST_F(ProfileTest, CopiesAtMostSizeMinusOneCharacters) {
    Store("[config]\nKey=0123456789\n");
    EXPECT_EQ(Read("config", "Key", "", 5), "0123");
    EXPECT_EQ(Read("config", "Key", "", 1), "");
    EXPECT_EQ(Read("config", "Missing", "abcdef", 4), "abc");
    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(GetPrivateProfileStringA("config", "Key", "", buffer, 0, kFile), 0u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(GetPrivateProfileStringA("config", "Key", "", nullptr, 4, kFile), 0u);
}

TEST_F(ProfileTest, GarbageBinaryAndLongLinesReadSafely) {
    using namespace std::string_literals;
    std::string garbage = "\xFF\xFE[co\0nfig]\n=\n[[[\n]]]\n==x==\n[config\nKey=v\n"s;
    garbage += "Key2=" + std::string(100000, 'v') + "\n";
    garbage += std::string(200000, 'L') + "\n";
    for (int i = 0; i < 256; ++i) garbage += static_cast<char>(i);
    Store(garbage);
    EXPECT_EQ(Read("config", "Key"), "v");  // "[config" without "]" still opens a section
    EXPECT_EQ(Read("config", "Key2"), std::string(MAX_PATH - 1, 'v'));
    EXPECT_EQ(Read("config", "Nope"), "dflt");
    // A write keeps all of it except the changed line.
    ASSERT_TRUE(WritePrivateProfileStringA("config", "Key", "w", kFile));
    std::string expected = garbage;
    expected.replace(expected.find("Key=v\n"), 6, "Key=w\n");
    EXPECT_EQ(Stored(), expected);
}

TEST_F(ProfileTest, WritesCreateWhatIsMissingAndKeepEveryOtherByte) {
    ASSERT_TRUE(WritePrivateProfileStringA("config", "LastUpdate", "100", kFile));
    EXPECT_EQ(Stored(), "[config]\r\nLastUpdate=100\r\n");
    EXPECT_TRUE(WritePrivateProfileStringA("CONFIG", "lastupdate", "200", kFile));
    EXPECT_EQ(Stored(), "[config]\r\nLastUpdate=200\r\n");

    const std::string before = "# top\n[a]\n  x = 1 ; keep\n\n[config]\nOther = 5\n\n[z]\ny=2";
    Store(before);
    ASSERT_TRUE(WritePrivateProfileStringA("config", "LastUpdate", "-5", kFile));
    EXPECT_EQ(Stored(),
              "# top\n[a]\n  x = 1 ; keep\n\n[config]\nOther = 5\nLastUpdate=-5\n\n[z]\ny=2");
    ASSERT_TRUE(WritePrivateProfileStringA("new", "k", "v", kFile));
    EXPECT_EQ(Stored(),
              "# top\n[a]\n  x = 1 ; keep\n\n[config]\nOther = 5\nLastUpdate=-5\n\n[z]\n"
              "y=2\n[new]\nk=v\n");
    ASSERT_TRUE(WritePrivateProfileStringA("config", "other", nullptr, kFile));  // removes a key
    ASSERT_TRUE(WritePrivateProfileStringA("z", nullptr, nullptr, kFile));       // and a section
    EXPECT_EQ(Stored(), "# top\n[a]\n  x = 1 ; keep\n\n[config]\nLastUpdate=-5\n\n[new]\nk=v\n");
    EXPECT_EQ(Read("config", "LastUpdate"), "-5");
}

TEST_F(ProfileTest, RefusedWritesChangeNothing) {
    EXPECT_FALSE(WritePrivateProfileStringA("config", "k", "v", "C:\\users\\Public\\none\\config"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    Store("[config]\nk=old\n");
    chmod(Host().c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileStringA("config", "k", "new", kFile));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    chmod(Host().c_str(), 0644);

    // A profile file that is a link is not written through, nor replaced.
    std::string target = prefix.Root() + "/target.ini";
    TempWinePrefix::WriteFile(target, "[config]\nk=outside\n");
    unlink(Host().c_str());
    symlink(target.c_str(), Host().c_str());
    EXPECT_FALSE(WritePrivateProfileStringA("config", "k", "new", kFile));
    EXPECT_EQ(TempWinePrefix::ReadFile(target), "[config]\nk=outside\n");
    EXPECT_TRUE(IsLink(Host()));
}

bool FailRename() { return false; }
bool KillBeforeRename() {
    raise(SIGKILL);
    return true;
}

TEST_F(ProfileTest, InterruptedWritesLeaveTheOldFile) {
    const std::string old = "[config]\r\nLastUpdate=1\r\n";
    Store(old);
    PlatformSetBeforeProfileRename(FailRename);
    EXPECT_FALSE(WritePrivateProfileStringA("config", "LastUpdate", "2", kFile));
    EXPECT_EQ(Stored(), old);

    // Killed after the new file is written and flushed, before the rename.
    PlatformSetBeforeProfileRename(KillBeforeRename);
    pid_t child = fork();
    if (child == 0) {
        WritePrivateProfileStringA("config", "LastUpdate", "3", kFile);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Stored(), old);
    EXPECT_EQ(Read("config", "LastUpdate"), "1");

    PlatformSetBeforeProfileRename(nullptr);
    EXPECT_TRUE(WritePrivateProfileStringA("config", "LastUpdate", "4", kFile));
    EXPECT_EQ(Stored(), "[config]\r\nLastUpdate=4\r\n");
}

}  // namespace
