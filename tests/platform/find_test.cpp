// Folder listings: every entry, "." and ".." first, sorted case-insensitively, links
// reported and not followed, names in code page 936 or under an alias.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "temp_wine_prefix.h"
#include "test_util.h"
#include "windows.h"

namespace {

// Checks folder listings by building host folders, reading them through the find calls and
// comparing the result with the expected entries. List gathers a whole listing into Entry values,
// which compare by name, attributes and size and print readably when a test fails. The alias tests
// go further and pass the listed names back to the file calls, to see that a name leads to the
// entry it was listed for.
struct Entry {
    std::string name;
    DWORD attributes;
    DWORD size;
    bool operator==(const Entry& other) const {
        return name == other.name && attributes == other.attributes && size == other.size;
    }
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
    // std::hex stays set on a stream, so std::dec has to come back before the size is printed.
    return out << "{" << e.name << ", " << std::hex << e.attributes << ", " << std::dec << e.size
               << "}";
}

// Returns an empty vector when the search can't start, leaving the last error as it was set.
// Otherwise it also checks that the listing ended because the entries ran out and not through some
// other failure; that is read before FindClose, which could change it.
std::vector<Entry> List(const std::string& pattern) {
    std::vector<Entry> entries;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return entries;
    do {
        entries.push_back({data.cFileName, data.dwFileAttributes, data.nFileSizeLow});
    } while (FindNextFileA(find, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    return entries;
}

class FindTest : public ::testing::Test {
protected:
    std::string Host(const std::string& below) { return prefix.HostPath("users/Public/" + below); }
    TempWinePrefix prefix;
};

TEST_F(FindTest, ListsEverythingSortedWithLinksUnfollowed) {
    TempWinePrefix::MakeDirs(Host("rurez/Rpl/Codecs"));
    TempWinePrefix::MakeDirs(Host("rurez/.hidden"));
    TempWinePrefix::WriteFile(Host("rurez/pncrt.dll"), "12345");
    TempWinePrefix::WriteFile(Host("rurez/RevavirOdavIV.dll"), "1");
    TempWinePrefix::WriteFile(Host("rurez/b.txt"), "");
    TempWinePrefix::WriteFile(Host("rurez/_under"), "");
    TempWinePrefix::MakeDirs(prefix.Root() + "/elsewhere/inner");
    // The target folder has an entry called inner. It must not show up: the link is one entry,
    // marked as both link and folder.
    symlink((prefix.Root() + "/elsewhere").c_str(), Host("rurez/alink").c_str());
    const DWORD dir = FILE_ATTRIBUTE_DIRECTORY, file = FILE_ATTRIBUTE_ARCHIVE;
    const std::vector<Entry> expected = {
        {".", dir, 0},
        {"..", dir, 0},
        {".hidden", dir, 0},
        {"alink", FILE_ATTRIBUTE_REPARSE_POINT | dir, 0},
        {"b.txt", file, 0},
        {"pncrt.dll", file, 5},
        {"RevavirOdavIV.dll", file, 1},
        {"Rpl", dir, 0},
        {"_under", file, 0},  // compared upper-cased, as NTFS does: "_" after the letters
    };
    // The pattern mixes both separators, and *.* has to match names without a dot as well, such as
    // Rpl and _under.
    EXPECT_EQ(List("C:\\users\\Public\\rurez/*.*"), expected);
    EXPECT_EQ(List("c:/USERS/public/RUREZ\\*"), expected);
}

// True when a listed name is one Windows allows: no reserved or control character, no
// trailing dot or space.
bool IsValidWindowsName(const std::string& name) {
    // The bytes are taken as unsigned: with a signed char, the bytes of a Chinese name, such as
    // 0xD6, would be negative and be refused as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || std::string("\\/:*?\"<>|").find(static_cast<char>(c)) != std::string::npos)
            return false;
    return !name.empty() && name.back() != '.' && name.back() != ' ';
}

TEST_F(FindTest, NamesComeInCodePage936AndInvalidOnesUnderAliasesThatLeadBack) {
    TempWinePrefix::MakeDirs(Host("names"));
    TempWinePrefix::WriteFile(Host("names/\xE4\xB8\xAD\xE6\x96\x87.dll"), "chinese");  // 中文
    // Names no Windows file can have, each with its own content.
    const std::vector<std::string> invalid = {
        "a\xF0\x9F\x98\x80"
        "b.dll",             // an emoji
        "\xED\x95\x9C.txt",  // Hangul
        "bad\xFF",           // not UTF-8
        "a\\..\\..\\x",
        "a:b",
        "a*b",
        "a?b",
        "a\"b",
        "a<b>",
        "a|b",
        "tab\t",
        "cook.dll.",
        "cook.dll ",
        "...",
    };
    // Each file holds its own host name as content, so reading one through an alias tells which
    // file was really reached.
    for (const std::string& name : invalid) TempWinePrefix::WriteFile(Host("names/" + name), name);
    TempWinePrefix::WriteFile(Host("names/cook.dll"), "the real one");
    TempWinePrefix::MakeDirs(Host("names/.git:x"));

    const std::vector<Entry> first = List("C:\\users\\Public\\names\\*");
    // Aliases have to be stable, or a name taken from one listing might mean another file by the
    // time it is used.
    EXPECT_EQ(List("C:\\users\\Public\\names\\*"), first);  // the same from call to call
    std::vector<std::string> names;
    for (const Entry& e : first) names.push_back(e.name);
    // The two dot entries, the Chinese name, the 14 invalid names, cook.dll and the folder .git:x
    // make 19. No entry may be dropped for having an awkward name.
    ASSERT_EQ(names.size(), 2 + 1 + invalid.size() + 1 + 1);
    EXPECT_NE(std::find(names.begin(), names.end(), "\xD6\xD0\xCE\xC4.dll"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "cook.dll"), names.end());

    // Each name shown is valid, short and unique, and every path call reaches exactly the
    // entry it stands for: reading, then deleting.
    std::set<std::string> seen, contents;
    for (const std::string& name : names) {
        if (name == "." || name == "..") continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsValidWindowsName(name));
        EXPECT_LE(name.size(), 14u);
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // Uniqueness is tested on the upper-cased name, since two names that differ only in case
        // would lead to the same entry.
        EXPECT_TRUE(seen.insert(upper).second);
        const std::string path = "C:\\users\\Public\\names\\" + name;
        if (GetFileAttributesA(path.c_str()) == FILE_ATTRIBUTE_DIRECTORY) {
            EXPECT_EQ(name[0], '.');  // a dot-folder stays one
            EXPECT_TRUE(RemoveDirectoryA(path.c_str()));
            continue;
        }
        // The read uses the upper-cased path and the deletion below the listed spelling, so the
        // alias has to work in either. insert changes upper itself, which is fine only because the
        // uniqueness check is already done.
        HANDLE file = CreateFileA(upper.insert(0, "C:\\users\\Public\\names\\").c_str(),
                                  GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        char buffer[64] = {};
        DWORD count = 0;
        EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
        CloseHandle(file);
        contents.insert(std::string(buffer, count));
        EXPECT_TRUE(DeleteFileA(path.c_str()));
    }
    // 14 invalid names, the Chinese file and cook.dll give 16 different contents. If "cook.dll."
    // were trimmed to cook.dll, for example, one content would be read twice or a file not be
    // found, and the count would fall short.
    EXPECT_EQ(contents.size(), invalid.size() + 2);
    EXPECT_EQ(List("C:\\users\\Public\\names\\*").size(), 2u);
}

TEST_F(FindTest, AnAliasNeverShadowsARealName) {
    TempWinePrefix::MakeDirs(Host("names"));
    TempWinePrefix::WriteFile(Host("names/a:b"), "aliased");
    std::vector<Entry> listed = List("C:\\users\\Public\\names\\*");
    ASSERT_EQ(listed.size(), 3u);
    // The dot entries take the first two places, so index 2 is the only real entry.
    const std::string alias = listed[2].name;

    // A real file takes the alias' name: it keeps it, and the aliased file gets another.
    TempWinePrefix::WriteFile(Host("names/" + alias), "real");
    listed = List("C:\\users\\Public\\names\\*");
    ASSERT_EQ(listed.size(), 4u);
    // The order of the two remaining names depends on how the new alias sorts, so the one that
    // isn't the old alias is picked.
    std::string other = listed[2].name == alias ? listed[3].name : listed[2].name;
    EXPECT_NE(other, alias);
    // After the real file took the old alias, the new one must still lead to a:b. The next two
    // checks show that this file went and the real one stayed.
    EXPECT_TRUE(DeleteFileA(("C:\\users\\Public\\names\\" + other).c_str()));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("names/a:b")));
    EXPECT_EQ(TempWinePrefix::ReadFile(Host("names/" + alias)), "real");

    // A name shaped like an alias that stands for nothing is just missing, and can be made.
    const std::string none = "C:\\users\\Public\\names\\~ZZZZZZZZ.DLL";
    // The alias shape alone must not be an error: with no entry behind it, the name is treated
    // like another missing file, and creating it uses the name literally.
    EXPECT_EQ(GetFileAttributesA(none.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(WriteWholeFile(none.c_str(), "new"));
    EXPECT_EQ(TempWinePrefix::ReadFile(Host("names/~ZZZZZZZZ.DLL")), "new");
}

TEST_F(FindTest, MissingFoldersAndOtherPatterns) {
    WIN32_FIND_DATAA data;
    // A missing folder gives ERROR_PATH_NOT_FOUND, while an existing folder without a match, as at
    // the end of this test, gives ERROR_FILE_NOT_FOUND. Callers can tell the two apart.
    EXPECT_EQ(FindFirstFileA("C:\\users\\Public\\missing\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("C:\\users\\Public\\*.*", nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(FindNextFileA(nullptr, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));

    TempWinePrefix::WriteFile(Host("Config.ini"), "");
    // A pattern without wildcards finds the one entry regardless of case, and the name comes back
    // as spelled on disk, not as asked for.
    std::vector<Entry> one = List("C:\\users\\Public\\config.INI");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "Config.ini");
    EXPECT_EQ(List("C:\\users\\Public\\*.INI").size(), 1u);
    EXPECT_EQ(FindFirstFileA("C:\\users\\Public\\nothing*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
