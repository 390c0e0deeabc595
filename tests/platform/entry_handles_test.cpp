// Entries opened as themselves: what each kind answers (attributes, reparse tag, final path)
// and removal through the handle, which takes the link itself and only the entry opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "temp_wine_prefix.h"
#include "windows.h"

namespace {

const DWORD kAsItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

class EntryHandlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempWinePrefix::MakeDirs(Host("rurez/folder"));
        TempWinePrefix::MakeDirs(outside);
        TempWinePrefix::WriteFile(Host("rurez/file.dll"), "mine");
        TempWinePrefix::WriteFile(outside + "/secret.txt", "secret");
        ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), Host("rurez/filelink").c_str()), 0);
        ASSERT_EQ(symlink(outside.c_str(), Host("rurez/folderlink").c_str()), 0);
    }
    std::string Host(const std::string& below) { return prefix.HostPath("users/Public/" + below); }
    static std::string Win(const std::string& below) { return "C:\\users\\Public\\" + below; }
    static HANDLE Open(const std::string& path, DWORD access, DWORD flags = kAsItself) {
        return CreateFileA(path.c_str(), access | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           flags, nullptr);
    }
    static std::string FinalPath(HANDLE handle) {
        char path[MAX_PATH * 2];
        const DWORD n = GetFinalPathNameByHandleA(handle, path, sizeof path, 0);
        return n && n < sizeof path ? std::string(path, n) : std::string();
    }
    static bool Delete(HANDLE handle) {
        FILE_DISPOSITION_INFO disposition = {TRUE};
        const BOOL deleted =
            SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
        CloseHandle(handle);
        return deleted != FALSE;
    }

    TempWinePrefix prefix;
    std::string outside = prefix.Root() + "/outside";
};

TEST_F(EntryHandlesTest, EachKindAnswersAsItself) {
    struct Case {
        const char* name;
        DWORD flags;
        DWORD attributes;
        DWORD tag;
        std::string final;
    } cases[] = {
        {"file.dll", kAsItself, FILE_ATTRIBUTE_ARCHIVE, 0, "\\\\?\\C:\\users\\Public\\rurez\\file.dll"},
        {"folder", kAsItself, FILE_ATTRIBUTE_DIRECTORY, 0, "\\\\?\\C:\\users\\Public\\rurez\\folder"},
        {"filelink", kAsItself, FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK,
         "\\\\?\\C:\\users\\Public\\rurez\\filelink"},
        {"folderlink", kAsItself, FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY,
         IO_REPARSE_TAG_SYMLINK, "\\\\?\\C:\\users\\Public\\rurez\\folderlink"},
        // Followed, a link stands for its target, which lies on Z:.
        {"filelink", FILE_FLAG_BACKUP_SEMANTICS, FILE_ATTRIBUTE_ARCHIVE, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.flags == kAsItself ? "" : " followed"));
        HANDLE entry = Open(Win(std::string("rurez\\") + c.name), 0, c.flags);
        ASSERT_NE(entry, INVALID_HANDLE_VALUE);
        FILE_ATTRIBUTE_TAG_INFO tag = {};
        ASSERT_TRUE(GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag));
        EXPECT_EQ(tag.FileAttributes, c.attributes);
        EXPECT_EQ(tag.ReparseTag, c.tag);
        if (!c.final.empty()) {
            EXPECT_EQ(FinalPath(entry), c.final);
        } else {
            EXPECT_EQ(FinalPath(entry).rfind("\\\\?\\Z:\\", 0), 0u) << FinalPath(entry);
        }
        EXPECT_TRUE(CloseHandle(entry));
    }
    // A folder needs FILE_FLAG_BACKUP_SEMANTICS; a missing entry is reported as such.
    EXPECT_EQ(Open(Win("rurez\\folder"), 0, FILE_FLAG_OPEN_REPARSE_POINT), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Open(Win("rurez\\none"), 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(EntryHandlesTest, RemovalTakesTheEntryOpenedAndNothingElse) {
    // Links go as links; their targets stay.
    EXPECT_TRUE(Delete(Open(Win("rurez\\filelink"), DELETE)));
    EXPECT_TRUE(Delete(Open(Win("rurez\\folderlink"), DELETE)));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("rurez/filelink")));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("rurez/folderlink")));
    EXPECT_EQ(TempWinePrefix::ReadFile(outside + "/secret.txt"), "secret");

    // A folder that isn't empty stays; a handle without DELETE removes nothing.
    TempWinePrefix::WriteFile(Host("rurez/folder/x"), "x");
    EXPECT_FALSE(Delete(Open(Win("rurez\\folder"), DELETE)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(Delete(Open(Win("rurez\\file.dll"), 0)));
    EXPECT_TRUE(TempWinePrefix::Exists(Host("rurez/file.dll")));

    // An entry put in the opened one's place meanwhile is not the one opened.
    HANDLE opened = Open(Win("rurez\\file.dll"), DELETE);
    ASSERT_NE(opened, INVALID_HANDLE_VALUE);
    ASSERT_EQ(rename(Host("rurez/file.dll").c_str(), Host("rurez/moved.dll").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/secret.txt").c_str(), Host("rurez/file.dll").c_str()), 0);
    EXPECT_FALSE(Delete(opened));
    EXPECT_TRUE(TempWinePrefix::Exists(Host("rurez/file.dll")));
    EXPECT_EQ(TempWinePrefix::ReadFile(outside + "/secret.txt"), "secret");

    // Nothing is removed through a link on the way.
    ASSERT_EQ(symlink(outside.c_str(), Host("rurez/way").c_str()), 0);
    EXPECT_EQ(Open(Win("rurez\\way\\secret.txt"), DELETE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(TempWinePrefix::ReadFile(outside + "/secret.txt"), "secret");
}

// FILE_FLAG_POSIX_SEMANTICS takes the last name only as a listing spells it: that very name,
// or the entry its alias stands for, never one in another case. Final paths name folders
// under their aliases too, whichever folder was asked about before.
TEST_F(EntryHandlesTest, AsSpelledTakesTheListedSpellingOnly) {
    TempWinePrefix::WriteFile(Host("rurez/a*b.dll"), "aliased");
    TempWinePrefix::MakeDirs(Host("rurez/d|r"));
    TempWinePrefix::WriteFile(Host("rurez/d|r/x.dll"), "in an aliased folder");
    std::string fileAlias, folderAlias;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Win("rurez\\~*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        (std::strchr(found.cFileName, '.') ? fileAlias : folderAlias) = found.cFileName;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    ASSERT_FALSE(fileAlias.empty());
    ASSERT_FALSE(folderAlias.empty());

    const DWORD asSpelled = kAsItself | FILE_FLAG_POSIX_SEMANTICS;
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {Win("rurez\\file.dll"), ERROR_SUCCESS},
        {Win("rurez\\" + fileAlias), ERROR_SUCCESS},
        {Win("rurez\\FILE.DLL"), ERROR_FILE_NOT_FOUND},
        {Win("rurez\\none.dll"), ERROR_FILE_NOT_FOUND},
        {Win("rurez\\none\\file.dll"), ERROR_PATH_NOT_FOUND},
        {Win("RUREZ\\file.dll"), ERROR_SUCCESS},  // the folders on the way match as ever
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HANDLE entry = Open(c.path, 0, asSpelled);
        EXPECT_EQ(entry == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS, c.error);
        if (entry != INVALID_HANDLE_VALUE) CloseHandle(entry);
    }
    // Without the flag another case is matched.
    HANDLE other = Open(Win("rurez\\FILE.DLL"), 0);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    CloseHandle(other);

    const std::string base = "\\\\?\\C:\\users\\Public\\rurez\\";
    for (const auto& [path, final] : {
             std::pair<std::string, std::string>{"file.dll", base + "file.dll"},
             {folderAlias + "\\x.dll", base + folderAlias + "\\x.dll"},
             {"folder", base + "folder"},
             {fileAlias, base + fileAlias},
         }) {
        HANDLE entry = Open(Win("rurez\\" + path), 0);
        ASSERT_NE(entry, INVALID_HANDLE_VALUE) << path;
        EXPECT_EQ(FinalPath(entry), final);
        CloseHandle(entry);
    }

    // Removed through its alias, the entry is gone by that spelling.
    EXPECT_TRUE(Delete(Open(Win("rurez\\" + fileAlias), DELETE)));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("rurez/a*b.dll")));
    EXPECT_EQ(Open(Win("rurez\\" + fileAlias), 0, asSpelled), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(EntryHandlesTest, TimesPast2038AndYear3000HaveDates) {
    for (long long seconds : {2200000000LL, 99999999999LL}) {
        const unsigned long long ticks = (seconds + 11644473600ULL) * 10000000ULL;
        const FILETIME file = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        SYSTEMTIME utc, local, back;
        ASSERT_TRUE(FileTimeToSystemTime(&file, &utc)) << seconds;
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
        ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &back));
        FILETIME again;
        ASSERT_TRUE(SystemTimeToFileTime(&back, &again));
        EXPECT_EQ(again.dwLowDateTime, file.dwLowDateTime);
        EXPECT_EQ(again.dwHighDateTime, file.dwHighDateTime);
    }
    const FILETIME past = {0, 0x7FFFFFFFu};  // beyond year 30827
    SYSTEMTIME none;
    EXPECT_FALSE(FileTimeToSystemTime(&past, &none));
}

}  // namespace
