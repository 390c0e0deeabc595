// Shell path helpers: relative paths, appending, trailing backslashes, all within MAX_PATH,
// with only "\" as a separator.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "shlwapi.h"
#include "temp_wine_prefix.h"

namespace {

// A MAX_PATH buffer followed by guard bytes that must never change.
struct GuardedPath {
    char text[MAX_PATH];
    char guard[16];
    explicit GuardedPath(const std::string& start = "") {
        memset(this, '#', sizeof *this);
        strcpy(text, start.c_str());
    }
    bool GuardIntact() const {
        for (char c : guard)
            if (c != '#') return false;
        return true;
    }
};

// The tables hold what a Win32 implementation answers.
TEST(ShellPathsTest, RelativePathTo) {
    const DWORD dir = FILE_ATTRIBUTE_DIRECTORY, file = FILE_ATTRIBUTE_ARCHIVE;
    struct Case {
        const char* from;
        DWORD fromAttributes;
        const char* to;
        DWORD toAttributes;
        const char* expected;  // null: the call fails
    } cases[] = {
        {"C:\\Users\\Public\\rurez", dir, "C:\\Users\\Public\\rurez\\Rpl\\Codecs\\cook.dll", dir,
         ".\\Rpl\\Codecs\\cook.dll"},
        {"C:\\Users\\Public\\rurez", dir, "C:\\Users\\Public\\rurez", dir, "."},
        {"C:\\Users\\Public\\rurez\\x.txt", file, "C:\\Users\\Public\\rurez\\y.txt", file,
         ".\\y.txt"},
        {"C:\\a\\b", dir, "C:\\a\\c\\d", file, "..\\c\\d"},
        {"C:\\a\\b\\c", dir, "C:\\a", dir, "..\\.."},
        {"C:\\a", dir, "D:\\a", dir, nullptr},
        {"a\\b", dir, "a\\b\\c", file, ".\\c"},
        {"a\\b", dir, "x\\b\\c", file, nullptr},
        {"\\a\\b", dir, "\\a\\c", file, "..\\c"},
        {"\\a", dir, "\\b", dir, nullptr},
        // A `to` that is a file is named from the folder that holds it.
        {"C:\\a\\b", dir, "C:\\a\\b\\c.txt", file, ".\\c.txt"},
        {"C:\\a\\b", dir, "C:\\a\\b", file, "..\\b"},
        {"C:\\a\\b", dir, "C:\\a\\b", 0, "..\\b"},
        {"C:\\a\\b", file, "C:\\a\\b", file, ".\\b"},
        {"C:\\a\\b", file, "C:\\a\\c", dir, ".\\c"},
        {"C:\\a\\b\\c", dir, "C:\\a", file, "..\\..\\..\\a"},
        {"C:\\a\\b\\c", dir, "C:\\a\\", file, "..\\..\\"},
        {"C:\\a\\b\\c", file, "C:\\a\\x", file, "..\\x"},
        {"C:\\a\\b", dir, "C:\\a\\b\\", file, ".\\"},
        {"C:\\a\\b", dir, "C:\\a\\bc", file, "..\\bc"},
        {"C:\\", dir, "C:\\a", file, ".\\a"},
        {"C:\\a", dir, "C:\\", file, ".."},
        {"C:\\a", file, "C:\\a", file, ".\\a"},
        // A backslash after `from` leaves the result without its leading ".".
        {"c:\\users\\PUBLIC\\Rurez\\", dir, "C:\\Users\\Public\\rurez\\Rpl", file, "\\Rpl"},
        {"C:\\a\\b\\", dir, "C:\\a\\x", dir, "..\\x"},
        // Only "\" separates.
        {"C:/a/b", dir, "C:/a/b/c", dir, nullptr},
        {"C:\\a/b", dir, "C:\\a/b\\c", dir, ".\\c"},
        {"C:\\a", dir, "C:\\a/b", dir, "..\\a/b"},
    };
    for (const auto& c : cases) {
        GuardedPath out("stale");
        BOOL ok = PathRelativePathToA(out.text, c.from, c.fromAttributes, c.to, c.toAttributes);
        EXPECT_EQ(ok != FALSE, c.expected != nullptr) << c.from << " -> " << c.to;
        EXPECT_EQ(std::string(out.text), c.expected ? c.expected : "") << c.from << " -> " << c.to;
    }
    // A result longer than the buffer fails, and nothing is written past it.
    std::string deep = "C:\\a\\" + std::string(200, 'x') + "\\" + std::string(50, 'y');
    std::string up = "C:\\a\\" + std::string(120, 'b') +
                     "\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o"
                     "\\p\\q\\r\\s\\t\\u\\v\\w\\x\\y\\z\\1\\2\\3\\4\\5\\6\\7\\8\\9\\0";
    GuardedPath out;
    EXPECT_FALSE(PathRelativePathToA(out.text, up.c_str(), dir, deep.c_str(), file));
    EXPECT_STREQ(out.text, "");
    EXPECT_TRUE(out.GuardIntact());
    EXPECT_FALSE(PathRelativePathToA(nullptr, "C:\\a", dir, "C:\\a\\b", file));
}

TEST(ShellPathsTest, AppendCanonicalizesAndStaysInsideTheBuffer) {
    struct Case {
        const char* path;
        const char* more;
        const char* expected;
    } cases[] = {
        {"C:\\a", "sonvira", "C:\\a\\sonvira"},
        {"C:\\a\\", "config", "C:\\a\\config"},
        {"C:\\a", "\\b", "C:\\a\\b"},
        {"", "b", "b"},
        {"C:\\a", "", "C:\\a"},
        {"C:\\a", "\\", "C:\\a"},
        {"C:\\a", "D:\\b", "D:\\b"},
        {"C:\\a", "\\\\srv\\x", "\\\\srv\\x"},
        {"C:", "b", "C:\\b"},
        {"C:\\\x81\x5C", "b", "C:\\\x81\x5C\\b"},  // 乗 ends in the byte of "\"
        // "." and ".." are resolved, never above the root.
        {"C:\\a", "..\\b", "C:\\b"},
        {"C:\\a", ".\\x\\y", "C:\\a\\x\\y"},
        {"C:\\a", "b\\..\\c", "C:\\a\\c"},
        {"C:\\a", "b\\.\\c", "C:\\a\\b\\c"},
        {"C:\\a", "..", "C:\\"},
        {"C:\\a\\b", "..", "C:\\a"},
        {"C:\\a", "..\\..\\..\\b", "C:\\b"},
        {"C:\\", "..", "C:\\"},
        {"C:\\a\\b\\c", "..\\..", "C:\\a"},
        {"C:\\a\\b", "..\\", "C:\\a\\"},
        {"C:\\a\\", "..\\b\\", "C:\\b\\"},
        {"C:\\a", ".\\", "C:\\a\\"},
        {"C:\\a\\..\\b", "c", "C:\\b\\c"},
        {"C:\\a\\.\\b", "", "C:\\a\\b"},
        {"C:", "..\\b", "C:\\b"},
        {"\\\\srv\\share", "..\\x", "\\\\srv\\x"},
        {"a\\b", "..\\c", "a\\c"},
        {"..\\a", "..\\b", "..\\b"},
        {"", "..\\b", "..\\b"},
        // What the shell leaves alone.
        {"C:\\a", "b.", "C:\\a\\b."},
        {"C:\\a", "b\\\\c", "C:\\a\\b\\\\c"},
        {"C:\\a\\b", ".", "C:\\a\\b\\."},
        // Only "\" separates.
        {"C:\\a", "b/c", "C:\\a\\b/c"},
        {"C:\\a/", "b", "C:\\a/\\b"},
        {"C:\\a", "/b", "C:\\a\\/b"},
        {"C:\\a/..", "b", "C:\\a/..\\b"},
    };
    for (const auto& c : cases) {
        GuardedPath path(c.path);
        EXPECT_TRUE(PathAppendA(path.text, c.more)) << c.path << " + " << c.more;
        EXPECT_STREQ(path.text, c.expected) << c.path << " + " << c.more;
    }
    std::string full(250, 'a');
    GuardedPath path(full);
    EXPECT_FALSE(PathAppendA(path.text, "0123456789"));
#ifndef _WIN32  // Windows promises only FALSE (Wine empties the buffer); ours keeps it
    EXPECT_EQ(std::string(path.text), full);
#endif
    EXPECT_TRUE(path.GuardIntact());

    GuardedPath plain("C:\\a");
    EXPECT_EQ(PathAddBackslashA(plain.text), plain.text + 5);  // the new end
    EXPECT_STREQ(plain.text, "C:\\a\\");
    EXPECT_EQ(PathAddBackslashA(plain.text), plain.text + 5);  // already there
    GuardedPath slash("C:\\a/");
    EXPECT_EQ(PathAddBackslashA(slash.text), slash.text + 6);
    EXPECT_STREQ(slash.text, "C:\\a/\\");
    GuardedPath dbcs("C:\\\x81\x5C");
    PathAddBackslashA(dbcs.text);
    EXPECT_STREQ(dbcs.text, "C:\\\x81\x5C\\");
#ifndef _WIN32
    // Windows returns NULL when the backslash doesn't fit a MAX_PATH buffer; Wine 8 appends
    // it anyway and writes its terminator past the buffer, so this case holds for ours only.
    GuardedPath longest(std::string(259, 'a'));
    EXPECT_EQ(PathAddBackslashA(longest.text), nullptr);
    EXPECT_EQ(strlen(longest.text), 259u);
    EXPECT_TRUE(longest.GuardIntact());
#endif
}

TEST(ShellPathsTest, FileExistsForFilesAndFolders) {
    TempWinePrefix prefix;
    TempWinePrefix::WriteFile(prefix.HostPath("users/Public/f.dll"), "");
    EXPECT_TRUE(PathFileExistsA("C:\\users\\Public\\F.DLL"));
    EXPECT_TRUE(PathFileExistsA("C:\\Users\\Public"));
    EXPECT_FALSE(PathFileExistsA("C:\\Users\\Public\\none"));
    EXPECT_FALSE(PathFileExistsA(""));
    EXPECT_FALSE(PathFileExistsA(nullptr));
}

}  // namespace
