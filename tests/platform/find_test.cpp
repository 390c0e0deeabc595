// Folder listings: every entry, "." and ".." first, sorted case-insensitively, links
// reported and not followed, names in code page 936.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "temp_wine_prefix.h"
#include "test_util.h"
#include "windows.h"

namespace {

struct Entry {
    std::string name;
    DWORD attributes;
    DWORD size;
    bool operator==(const Entry& other) const {
        return name == other.name && attributes == other.attributes && size == other.size;
    }
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.name << ", " << std::hex << e.attributes << ", " << std::dec << e.size
               << "}";
}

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
    EXPECT_EQ(List("C:\\users\\Public\\rurez/*.*"), expected);
    EXPECT_EQ(List("c:/USERS/public/RUREZ\\*"), expected);
}

TEST_F(FindTest, NamesComeInCodePage936WithQuestionMarksForTheRest) {
    TempWinePrefix::MakeDirs(Host("names"));
    TempWinePrefix::WriteFile(Host("names/\xE4\xB8\xAD\xE6\x96\x87.dll"), "");  // 中文
    TempWinePrefix::WriteFile(Host("names/a\xF0\x9F\x98\x80"
                                   "b"),
                              "");                         // an emoji
    TempWinePrefix::WriteFile(Host("names/bad\xFF"), "");  // not UTF-8
    std::vector<std::string> names;
    for (const Entry& e : List("C:\\users\\Public\\names\\*")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a?b", "bad?", "\xD6\xD0\xCE\xC4.dll"}));
}

TEST_F(FindTest, MissingFoldersAndOtherPatterns) {
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA("C:\\users\\Public\\missing\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("C:\\users\\Public\\*.*", nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(FindNextFileA(nullptr, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));

    TempWinePrefix::WriteFile(Host("Config.ini"), "");
    std::vector<Entry> one = List("C:\\users\\Public\\config.INI");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "Config.ini");
    EXPECT_EQ(List("C:\\users\\Public\\*.INI").size(), 1u);
    EXPECT_EQ(FindFirstFileA("C:\\users\\Public\\nothing*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
