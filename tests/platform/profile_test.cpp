// Profile files: lookup rules, the buffer rule, defaults, Unicode files and line ends as
// Windows has them, robustness, edits that keep every other byte, the write that leaves the
// old file or the new one, and the tidying up after killed writes.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform_testing.h"
#include "temp_wine_prefix.h"
#include "test_util.h"
#include "windows.h"

namespace {

const char kFile[] = "C:\\users\\Public\\rurez\\config";

enum class Encoding { kUtf16Le, kUtf16Be };

// The bytes of a UTF-16 profile file, with its byte-order mark.
std::string Encode(Encoding encoding, const std::u16string& text) {
    std::string out;
    const bool big = encoding == Encoding::kUtf16Be;
    for (char16_t c : u"\xFEFF" + text) {
        out += static_cast<char>(big ? c >> 8 : c & 0xFF);
        out += static_cast<char>(big ? c & 0xFF : c >> 8);
    }
    return out;
}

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
        EXPECT_LT(n, size);
        EXPECT_EQ(buffer[n], '\0');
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

    // A double-byte character whose second byte is "]" belongs to the section's name.
    Store("[\x81]]\r\nk=1\r\n[\xD6\xD0]\r\nk=2\r\n");
    EXPECT_EQ(Read(nullptr, nullptr), std::string("\x81]\0\xD6\xD0\0", 6));
    EXPECT_EQ(Read("\x81]", "k"), "1");
    EXPECT_EQ(Read("\xD6\xD0", "k"), "2");
    EXPECT_EQ(Read("\x81", "k"), "dflt");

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

// What Windows gives back for a default: without one pair of enclosing quotes, and for a
// missing key first without its trailing spaces (never its first character).
TEST_F(ProfileTest, DefaultsComeBackAsWindowsGivesThem) {
    struct Case {
        const char* fallback;
        const char* expected;
    } missingKey[] = {
        {"  a b  ", "  a b"}, {"a\t", "a\t"},   {"a \t ", "a \t"},    {"   ", " "},
        {"\"a \"", "a "},     {"'abc'", "abc"}, {"\"abc\"  ", "abc"}, {" \"abc\" ", " \"abc\""},
        {"\"\"", ""},         {"\"", "\""},     {"'a\"", "'a\""},     {"", ""},
    };
    for (const Case& c : missingKey) {
        EXPECT_EQ(Read("config", "Missing", c.fallback), c.expected) << "no file: " << c.fallback;
    }
    Store("[config]\r\nKey=1\r\n[empty]\r\n; no keys\r\n");
    for (const Case& c : missingKey) {
        EXPECT_EQ(Read("config", "Missing", c.fallback), c.expected) << "no key: " << c.fallback;
        EXPECT_EQ(Read("nosection", "Key", c.fallback), c.expected) << "no section: " << c.fallback;
    }
    EXPECT_EQ(Read("config", "Missing", "abcdef  ", 4), "abc");

    // A key list of a missing section, or of one without keys, is the default with its
    // trailing spaces but without enclosing quotes.
    EXPECT_EQ(Read("nosection", nullptr, "abc  "), "abc  ");
    EXPECT_EQ(Read("empty", nullptr, "\"ab\""), "ab");
    EXPECT_EQ(Read("nosection", nullptr, "'ab'"), "ab");
    EXPECT_EQ(Read("nosection", nullptr, "\"ab\"  "), "\"ab\"  ");
    EXPECT_EQ(Read("empty", nullptr, nullptr), "");
    EXPECT_EQ(Read("nosection", nullptr, "abcdef", 4), "abc");
}

TEST_F(ProfileTest, GarbageBinaryAndLongLinesReadSafely) {
    using namespace std::string_literals;
    std::string garbage = "\x80\xFE[co\0nfig]\n=\n[[[\n]]]\n==x==\n[config\nKey=v\n"s;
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

// A file that starts with a UTF-16 byte-order mark is read and written in UTF-16; an edit
// keeps every other line as it stands.
TEST_F(ProfileTest, UnicodeFilesAreReadAndWrittenInTheirEncoding) {
    for (Encoding encoding : {Encoding::kUtf16Le, Encoding::kUtf16Be}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        Store(Encode(encoding, u"[s]\r\nk=v\r\n  k2 = \"q\" \r\nw=中\r\n[t]\r\na=1\r\n"));
        EXPECT_EQ(Read("s", "k"), "v");
        EXPECT_EQ(Read("S", "K2"), "q");
        EXPECT_EQ(Read("s", "w"), "\xD6\xD0");  // code page 936
        EXPECT_EQ(Read("t", "a"), "1");
        EXPECT_EQ(Read("t", "b"), "dflt");
        EXPECT_EQ(Read(nullptr, nullptr), std::string("s\0t\0", 4));
        EXPECT_EQ(Read("s", nullptr), std::string("k\0k2\0w\0", 7));

        struct Step {
            const char* section;
            const char* key;
            const char* value;
            const char16_t* after;
        } steps[] = {
            {"s", "k", "new", u"[s]\r\nk=new\r\n  k2 = \"q\" \r\nw=中\r\n[t]\r\na=1\r\n"},
            {"s", "k3", "\xCE\xC4",
             u"[s]\r\nk=new\r\n  k2 = \"q\" \r\nw=中\r\nk3=文\r\n[t]\r\na=1\r\n"},
            {"u", "y", "z",
             u"[s]\r\nk=new\r\n  k2 = \"q\" \r\nw=中\r\nk3=文\r\n[t]\r\na=1\r\n[u]\r\ny=z\r\n"},
            {"t", nullptr, nullptr,
             u"[s]\r\nk=new\r\n  k2 = \"q\" \r\nw=中\r\nk3=文\r\n[u]\r\ny=z\r\n"},
            {"s", "k2", nullptr, u"[s]\r\nk=new\r\nw=中\r\nk3=文\r\n[u]\r\ny=z\r\n"},
        };
        for (const Step& step : steps) {
            ASSERT_TRUE(WritePrivateProfileStringA(step.section, step.key, step.value, kFile));
            EXPECT_EQ(Stored(), Encode(encoding, step.after)) << step.section << " " << step.key;
        }
        EXPECT_EQ(Read("s", "k3"), "\xCE\xC4");

        // A file of nothing but the mark gets its first lines in the same encoding.
        Store(Encode(encoding, u""));
        ASSERT_TRUE(WritePrivateProfileStringA("config", "LastUpdate", "7", kFile));
        EXPECT_EQ(Stored(), Encode(encoding, u"[config]\r\nLastUpdate=7\r\n"));
    }

    // UTF-16 without a mark is not recognised, nor is a UTF-8 mark, as on Windows; half a
    // code unit at the end stays the last byte of the file.
    Store(Encode(Encoding::kUtf16Le, u"[s]\r\nk=v\r\n").substr(2));
    EXPECT_EQ(Read("s", "k"), "dflt");
    Store("\xEF\xBB\xBF[s]\r\nk=v\r\n[t]\r\na=\xD6\xD0\r\n");
    EXPECT_EQ(Read("s", "k"), "dflt");
    EXPECT_EQ(Read("t", "a"), "\xD6\xD0");
    Store(Encode(Encoding::kUtf16Le, u"[s]\r\nk=v") + "A");
    EXPECT_EQ(Read("s", "k"), "v");
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k2", "w", kFile));
    EXPECT_EQ(Stored(), Encode(Encoding::kUtf16Le, u"[s]\r\nk=v\r\nk2=w\r\n") + "A");
}

// Lines end in CR LF, LF or a lone CR, in any mixture; new lines take the first line's end.
TEST_F(ProfileTest, EveryLineEndSeparatesLines) {
    Store("[s]\rk=v\rk2=w\r[t]\ra=1\r");
    EXPECT_EQ(Read("s", "k"), "v");
    EXPECT_EQ(Read("s", "k2"), "w");
    EXPECT_EQ(Read("t", "a"), "1");
    EXPECT_EQ(Read(nullptr, nullptr), std::string("s\0t\0", 4));
    EXPECT_EQ(Read("s", nullptr), std::string("k\0k2\0", 5));
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "new", kFile));
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k3", "x", kFile));
    ASSERT_TRUE(WritePrivateProfileStringA("u", "y", "z", kFile));
    EXPECT_EQ(Stored(), "[s]\rk=new\rk2=w\rk3=x\r[t]\ra=1\r[u]\ry=z\r");

    Store("[s]\n\rk=v\n\rk2=w\r\n\r\n[t]\ra=1");
    EXPECT_EQ(Read("s", "k"), "v");
    EXPECT_EQ(Read("s", "k2"), "w");
    EXPECT_EQ(Read("t", "a"), "1");
    ASSERT_TRUE(WritePrivateProfileStringA("t", "b", "2", kFile));
    EXPECT_EQ(Stored(), "[s]\n\rk=v\n\rk2=w\r\n\r\n[t]\ra=1\nb=2\n");

    // A lone CR that an edit puts before an empty LF line becomes a CR LF, so that the empty
    // line stays a line of its own (found by fuzzing).
    Store("[s]\rk=1\n\nk2=2\r");
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", nullptr, kFile));
    EXPECT_EQ(Stored(), "[s]\r\n\nk2=2\r");
    Store("[s]\ra=1\n\n[t]\rb=2\r");
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "v", kFile));
    EXPECT_EQ(Stored(), "[s]\ra=1\nk=v\r\n\n[t]\rb=2\r");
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

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' || entry->d_name[1] > '.') names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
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

// A killed write leaves its temporary file; the next write removes such leftovers: regular
// files of exactly the temporary pattern that no writer holds, and nothing else.
TEST_F(ProfileTest, NextWriteRemovesLeftoversOfKilledWrites) {
    const std::string folder = prefix.HostPath("users/Public/rurez");
    Store("[config]\r\nLastUpdate=1\r\n");
    PlatformSetBeforeProfileRename(KillBeforeRename);
    for (int i = 0; i < 3; ++i) {
        pid_t child = fork();
        if (child == 0) {
            WritePrivateProfileStringA("config", "LastUpdate", "3", kFile);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    PlatformSetBeforeProfileRename(nullptr);
    // Each write tidied the leftover of the one before; the last one's stays.
    std::set<std::string> names = Names(folder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names.count("config"), 1u);

    const std::string outside = prefix.Root() + "/outside.tmp";
    TempWinePrefix::WriteFile(outside, "keep");
    TempWinePrefix::WriteFile(folder + "/.~profile-abcd1234.tmp", "leftover");
    const std::set<std::string> kept = {
        "config",
        ".~profile-held0000.tmp",  // a writer at work holds it
        ".~profile-link0000.tmp",  // links, folders and pipes are not ours
        ".~profile-fold0000.tmp",
        ".~profile-fifo0000.tmp",
        ".~profile-abc1234.tmp",  // not exactly the pattern
        ".~profile-ABCD1234.tmp",
        ".~profile-abcd1234.tmp~",
        ".~profile-abcd1234.TMP",
        "x.~profile-abcd1234.tmp",
        ".~profile-abcd-234.tmp",
    };
    for (const std::string& name : kept)
        if (name != "config") TempWinePrefix::WriteFile(folder + "/" + name, "other");
    for (const char* name :
         {".~profile-link0000.tmp", ".~profile-fold0000.tmp", ".~profile-fifo0000.tmp"})
        unlink((folder + "/" + name).c_str());
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/.~profile-link0000.tmp").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "/.~profile-fold0000.tmp").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((folder + "/.~profile-fifo0000.tmp").c_str(), 0644), 0);
    int held = open((folder + "/.~profile-held0000.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    ASSERT_TRUE(WritePrivateProfileStringA("config", "LastUpdate", "2", kFile));
    close(held);
    EXPECT_EQ(Names(folder), kept);
    EXPECT_EQ(TempWinePrefix::ReadFile(outside), "keep");
    EXPECT_EQ(Stored(), "[config]\r\nLastUpdate=2\r\n");
}

}  // namespace
