// Files and folders: dispositions, read-only semantics (also as root), links never followed
// or written through, removal rules, handles.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "temp_wine_prefix.h"
#include "test_util.h"
#include "windows.h"

namespace {

// Exercises the Win32 file calls against a throwaway Wine prefix and checks their effects from the
// host side. Each test starts with an empty `rurez` folder below users/Public and a folder
// `outside` below the prefix root holding a file that no test may change. Calls take paths built
// by `Win`, while set-up and checks take paths built by `Host`, so a wrong result of the calls is
// not hidden by reading it back through the same calls. Error codes are read with GetLastError
// straight after the call they belong to, as a later call may replace them.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempWinePrefix::MakeDirs(Host("rurez"));
        TempWinePrefix::MakeDirs(outside);
        TempWinePrefix::WriteFile(outside + "/cook.dll", "victim");
    }
    // `Host` and `Win` name the same file when given the same tail in their own separators:
    // Host("rurez/a.bin") and Win("rurez\\a.bin"). `Host` needs the prefix of the running test,
    // whereas the drive path is the same for all of them.
    std::string Host(const std::string& below) { return prefix.HostPath("users/Public/" + below); }
    static std::string Win(const std::string& below) { return "C:\\users\\Public\\" + below; }
    // Returns the raw handle, or INVALID_HANDLE_VALUE with the last error left for the caller to
    // check. The caller closes what it gets.
    HANDLE Open(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
        return CreateFileA(path.c_str(), access, 0, nullptr, disposition, flags, nullptr);
    }

    // Must stay declared before `outside`: members are initialised in declaration order, and the
    // initialiser of `outside` calls prefix.Root().
    TempWinePrefix prefix;
    std::string outside = prefix.Root() + "/outside";
};

TEST_F(FilesTest, WritesReadsAndSetsTimes) {
    HANDLE file = Open(Win("rurez\\a.bin"), GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD count = 0;
    ASSERT_TRUE(WriteFile(file, "hello", 5, &count, nullptr));
    EXPECT_EQ(count, 5u);
    // 2001-09-09 01:46:40 UTC is 1000000000 s after 1970.
    ULONGLONG ticks = (1000000000ULL + 11644473600ULL) * 10000000ULL;
    // A FILETIME counts 100 ns ticks from 1601, low half first. Here 12644473600 s make
    // 126444736000000000 ticks, split into low 1157595136 and high 29440209.
    FILETIME when = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // Set after the write, because writing moves the modification time on and would undo it.
    EXPECT_TRUE(SetFileTime(file, &when, &when, &when));
    EXPECT_TRUE(CloseHandle(file));
    struct stat st;
    ASSERT_EQ(stat(Host("rurez/a.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);

    // The file was created in lower case, so on a case-sensitive host this opens only if the
    // lookup ignores case.
    file = Open(Win("RUREZ\\A.BIN"), GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
    // A read that meets the end of the file succeeds with a short count: 5 of the 16 bytes asked
    // for.
    EXPECT_EQ(std::string(buffer, count), "hello");
    EXPECT_FALSE(WriteFile(file, "x", 1, &count, nullptr));  // opened for reading only
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FilesTest, DispositionsAndTheirErrors) {
    TempWinePrefix::WriteFile(Host("rurez/old.txt"), "old");
    // One row is one CreateFileA call for writing. `error` is checked for successful opens too:
    // OPEN_ALWAYS and CREATE_ALWAYS give a valid handle and still report ERROR_ALREADY_EXISTS when
    // the file was there, and ERROR_SUCCESS has to replace the error of the row before.
    struct Case {
        const char* name;
        DWORD disposition;
        bool opens;
        DWORD error;
        const char* contentAfter;  // null: no file afterwards
    } cases[] = {
        {"old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        {"old.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
        {"old.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {"old.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"new1.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"new2.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"new3.txt", CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"new4.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"missing\\new5.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
    };
    for (const auto& c : cases) {
        HANDLE file = Open(Win("rurez\\") + c.name, GENERIC_WRITE, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.disposition;
        // Read before CloseHandle, which may set an error of its own.
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        std::string host = Host(std::string("rurez/") + c.name);
        // A row may name a file in a subfolder with a Windows separator, so `missing\new5.txt`
        // becomes `missing/new5.txt` for the host check.
        for (char& ch : host)
            if (ch == '\\') ch = '/';
        // Nothing is written through the handle, so the content shows what the disposition alone
        // did: "old" if it was kept, empty if the file was cut or newly made.
        if (c.contentAfter) {
            EXPECT_EQ(TempWinePrefix::ReadFile(host), c.contentAfter) << c.name;
        } else {
            EXPECT_FALSE(TempWinePrefix::Exists(host)) << c.name;
        }
        // Puts the content back, so that every old.txt row starts from "old" whatever the row
        // before it did.
        if (std::string(c.name) == "old.txt") TempWinePrefix::WriteFile(host, "old");
    }
    EXPECT_EQ(Open(Win("rurez"), GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));  // a folder
}

TEST_F(FilesTest, ReadOnlyFilesRefuseChangesEvenForRoot) {
    const std::string host = Host("rurez/ro.dll");
    TempWinePrefix::WriteFile(host, "keep");
    // Root passes the host's permission checks, so the refusals below have to come from looking at
    // the mode bits and not from a failing open.
    chmod(host.c_str(), 0444);
    TempWinePrefix::WriteFile(Host("rurez/other.dll"), "other");

    EXPECT_EQ(GetFileAttributesA(Win("rurez\\ro.dll").c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // CREATE_NEW is left out, since it fails on an existing file whether or not that file is
    // read-only.
    for (DWORD disposition : {OPEN_EXISTING, CREATE_ALWAYS, OPEN_ALWAYS, TRUNCATE_EXISTING}) {
        EXPECT_EQ(Open(Win("rurez\\ro.dll"), GENERIC_WRITE, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << disposition;
    }
    // On the host, deleting or replacing a file needs write permission on its folder only. The
    // read-only rule for DeleteFileA and for the target of MoveFileExA must therefore be applied
    // separately.
    EXPECT_FALSE(DeleteFileA(Win("rurez\\ro.dll").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(MoveFileExA(Win("rurez\\other.dll").c_str(), Win("rurez\\ro.dll").c_str(),
                             MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Also shows that CREATE_ALWAYS and TRUNCATE_EXISTING were refused before they could empty the
    // file.
    EXPECT_EQ(TempWinePrefix::ReadFile(host), "keep");

    // Reading is fine, and giving write permission back makes it writable again.
    HANDLE reader = Open(Win("rurez\\ro.dll"), GENERIC_READ, OPEN_EXISTING);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    chmod(host.c_str(), 0644);
    EXPECT_EQ(GetFileAttributesA(Win("rurez\\ro.dll").c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileA(Win("rurez\\ro.dll").c_str()));
}

TEST_F(FilesTest, ReadOnlyAttributeOnCreationLeavesTheHandleWritable) {
    const DWORD flags = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                        FILE_ATTRIBUTE_ARCHIVE;
    // The attribute takes effect for later opens only: the handle that creates the file must still
    // accept the data, or a read-only file could never be filled.
    ASSERT_TRUE(WriteWholeFile(Win("rurez\\new.dll").c_str(), "data", flags));
    EXPECT_EQ(TempWinePrefix::ReadFile(Host("rurez/new.dll")), "data");
    // No write bit is left for owner, group or others. Of the four attributes given, read-only and
    // archive come back below, hidden and system do not.
    EXPECT_EQ(ModeOf(Host("rurez/new.dll")) & 0222, 0u);
    EXPECT_EQ(GetFileAttributesA(Win("rurez\\new.dll").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_FALSE(WriteWholeFile(Win("rurez\\new.dll").c_str(), "again"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, LinksAreReportedAndNeverFollowedForChanges) {
    // Three kinds of link: to a folder, to a file and to nothing. The first reports the directory
    // attribute as well, and that decides below which call removes it.
    symlink(outside.c_str(), Host("rurez/dirlink").c_str());
    symlink((outside + "/cook.dll").c_str(), Host("rurez/filelink").c_str());
    symlink("/nonexistent", Host("rurez/dangling").c_str());

    EXPECT_EQ(GetFileAttributesA(Win("rurez\\dirlink").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA(Win("rurez\\filelink").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_EQ(GetFileAttributesA(Win("rurez\\dangling").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));

    // Nothing is written, created or deleted through a link, final or on the way.
    for (DWORD access : {GENERIC_READ, GENERIC_WRITE}) {
        EXPECT_EQ(Open(Win("rurez\\filelink"), access, OPEN_EXISTING), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // A plain host open that creates files would follow the dangling link and make /nonexistent,
    // whose absence is checked further down.
    EXPECT_EQ(Open(Win("rurez\\dangling"), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteWholeFile(Win("rurez\\dirlink\\cook.dll").c_str(), "evil"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The link is spelled in another case, so it has to be recognised after the case-insensitive
    // match as well.
    EXPECT_FALSE(WriteWholeFile(Win("rurez\\DIRLINK\\new.dll").c_str(), "evil"));
    EXPECT_FALSE(CreateDirectoryA(Win("rurez\\dirlink\\sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileA(Win("rurez\\dirlink\\cook.dll").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(MoveFileExA(Win("rurez\\dirlink\\cook.dll").c_str(), Win("rurez\\x").c_str(), 0));
    EXPECT_EQ(TempWinePrefix::ReadFile(outside + "/cook.dll"), "victim");
    EXPECT_FALSE(TempWinePrefix::Exists(outside + "/new.dll"));
    EXPECT_FALSE(TempWinePrefix::Exists(outside + "/sub"));
    EXPECT_FALSE(TempWinePrefix::Exists("/nonexistent"));

    // Removing a link removes the link itself.
    EXPECT_TRUE(DeleteFileA(Win("rurez\\filelink").c_str()));
    // A dangling link counts as a file, so RemoveDirectoryA refuses it and DeleteFileA takes it.
    // The refusal is tried first, while the link still exists.
    EXPECT_FALSE(RemoveDirectoryA(Win("rurez\\dangling").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_TRUE(DeleteFileA(Win("rurez\\dangling").c_str()));
    EXPECT_TRUE(RemoveDirectoryA(Win("rurez\\dirlink").c_str()));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("rurez/filelink")));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("rurez/dirlink")));
    EXPECT_EQ(TempWinePrefix::ReadFile(outside + "/cook.dll"), "victim");
}

TEST_F(FilesTest, FolderSwappedForALinkAfterListingIsNotEnteredByDeletion) {
    TempWinePrefix::MakeDirs(Host("rurez/Rpl"));
    TempWinePrefix::WriteFile(Host("rurez/Rpl/cook.dll"), "codec");
    // Stands for the listing step: the path is seen as a real folder once, and that finding must
    // not be relied on later.
    EXPECT_EQ(GetFileAttributesA(Win("rurez\\Rpl").c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

    // Between the listing and the deletions, Rpl becomes a link to a folder elsewhere.
    unlink(Host("rurez/Rpl/cook.dll").c_str());
    rmdir(Host("rurez/Rpl").c_str());
    // The link target holds a cook.dll too, so a deletion that followed the link would succeed and
    // destroy the victim file.
    ASSERT_EQ(symlink(outside.c_str(), Host("rurez/Rpl").c_str()), 0);

    EXPECT_FALSE(DeleteFileA(Win("rurez\\Rpl\\cook.dll").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(RemoveDirectoryA(Win("rurez\\Rpl").c_str()));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("rurez/Rpl")));
    EXPECT_EQ(TempWinePrefix::ReadFile(outside + "/cook.dll"), "victim");
}

// A call resolves below the folder of the last walk while that folder still stands where
// the walk found it: every change on the way sends the next call on a walk of its own.
TEST_F(FilesTest, TheFolderOfTheLastWalkIsLeftWhenThePathToItChanges) {
    const std::string rpl = Host("rurez/Rpl");
    const std::string codecs = rpl + "/Codecs";
    const std::string deleted = Win("rurez\\Rpl\\Codecs\\a.dll");
    const std::string next = Win("rurez\\Rpl\\Codecs\\b.dll");
    struct Case {
        const char* change;
        // The second argument is the case's own folder, outside/0 to outside/2, not the fixture's
        // `outside`; `stays` is relative to it too. The function returns void because a failing
        // ASSERT returns from it, and only from it.
        void (*apply)(const std::string& rpl, const std::string& outside);
        bool deletes;       // the next deletion goes ahead, in the folder the path names now
        DWORD error;        // else its error
        const char* stays;  // below `outside`: what must be left as it was
    };
    const Case cases[] = {
        {"Rpl swapped for a link to a folder elsewhere",
         [](const std::string& r, const std::string& o) {
             // The moved folder stays reachable under the old path with the same content, so only
             // noticing the link on the way can stop the deletion.
             ASSERT_EQ(rename(r.c_str(), (o + "/Rpl").c_str()), 0);
             ASSERT_EQ(symlink((o + "/Rpl").c_str(), r.c_str()), 0);
         },
         false, ERROR_ACCESS_DENIED, "Rpl/Codecs/b.dll"},
        {"Codecs moved out of the decoder folder",
         [](const std::string& r, const std::string& o) {
             // The path now names nothing, but a remembered folder would still lead to b.dll in
             // its new place.
             ASSERT_EQ(rename((r + "/Codecs").c_str(), (o + "/Codecs").c_str()), 0);
         },
         false, ERROR_PATH_NOT_FOUND, "Codecs/b.dll"},
        {"Codecs removed and made again",
         [](const std::string& r, const std::string& o) {
             // Both folders hold a b.dll. The new one must go, and the moved one, with content
             // "b", must stay.
             ASSERT_EQ(rename((r + "/Codecs").c_str(), (o + "/Codecs").c_str()), 0);
             TempWinePrefix::MakeDirs(r + "/Codecs");
             TempWinePrefix::WriteFile(r + "/Codecs/b.dll", "new");
         },
         true, 0, "Codecs/b.dll"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.change);
        TempWinePrefix::MakeDirs(codecs);
        TempWinePrefix::WriteFile(codecs + "/a.dll", "a");
        TempWinePrefix::WriteFile(codecs + "/b.dll", "b");
        // The pointer difference is the index of the row. It works because `test` is a reference
        // into `cases`; a copy would have an unrelated address.
        const std::string elsewhere = outside + "/" + std::to_string(&test - cases);
        TempWinePrefix::MakeDirs(elsewhere);
        // This deletion walks to Codecs and makes it the folder of the last walk, so it has to
        // come before the change.
        ASSERT_TRUE(DeleteFileA(deleted.c_str()));
        test.apply(rpl, elsewhere);
        // Clears the error, so that one left by an earlier call cannot pass for the expected one.
        SetLastError(0);
        EXPECT_EQ(DeleteFileA(next.c_str()) != FALSE, test.deletes);
        if (test.deletes) {
            EXPECT_FALSE(TempWinePrefix::Exists(codecs + "/b.dll"));
        } else {
            EXPECT_EQ(GetLastError(), test.error);
        }
        EXPECT_EQ(TempWinePrefix::ReadFile(elsewhere + "/" + test.stays), "b");
        // Back to a plain folder for the next case.
        unlink(rpl.c_str());
        // The unlink above removes the link of the first case and fails without effect on a real
        // folder. The calls here may likewise find nothing to do, so their results are not
        // checked; b.dll goes before Codecs because rmdir takes empty folders only.
        TempWinePrefix::MakeDirs(rpl);
        unlink((codecs + "/b.dll").c_str());
        rmdir(codecs.c_str());
    }
}

// The same when the drive itself is another folder now, or, for a folder found by another
// spelling, when one of the spelling asked for has come.
TEST_F(FilesTest, TheFolderOfTheLastWalkIsLeftForANewDriveOrABetterMatch) {
    const std::string drive = prefix.DriveC();
    TempWinePrefix::MakeDirs(drive + "/users/Public/rurez/Rpl");
    TempWinePrefix::WriteFile(drive + "/users/Public/rurez/Rpl/a.dll", "a");
    TempWinePrefix::WriteFile(drive + "/users/Public/rurez/Rpl/b.dll", "b");
    TempWinePrefix::WriteFile(drive + "/users/Public/rurez/Rpl/c.dll", "c");
    sleep(2);  // only a settled folder's match by another spelling is trusted

    // "Users" is found as "users"; then a folder of that very name comes, and wins.
    ASSERT_TRUE(DeleteFileA("C:\\Users\\Public\\rurez\\Rpl\\a.dll"));
    // `Users` and `users` now stand side by side, which needs a case-sensitive host. The b.dll
    // files differ in content, so the checks tell which one was deleted.
    TempWinePrefix::MakeDirs(drive + "/Users/Public/rurez/Rpl");
    TempWinePrefix::WriteFile(drive + "/Users/Public/rurez/Rpl/b.dll", "exact");
    EXPECT_TRUE(DeleteFileA("C:\\Users\\Public\\rurez\\Rpl\\b.dll"));
    EXPECT_FALSE(TempWinePrefix::Exists(drive + "/Users/Public/rurez/Rpl/b.dll"));
    EXPECT_EQ(TempWinePrefix::ReadFile(drive + "/users/Public/rurez/Rpl/b.dll"), "b");

    // drive_c swapped for another folder of the same layout.
    ASSERT_TRUE(DeleteFileA("C:\\users\\Public\\rurez\\Rpl\\b.dll"));
    // The deletion just above made the `users` folder of this drive the last one walked to. The
    // rename keeps that folder alive under drive_c.old, where a remembered folder would wrongly
    // delete the c.dll holding "c".
    ASSERT_EQ(rename(drive.c_str(), (drive + ".old").c_str()), 0);
    TempWinePrefix::MakeDirs(drive + "/users/Public/rurez/Rpl");
    TempWinePrefix::WriteFile(drive + "/users/Public/rurez/Rpl/c.dll", "new");
    EXPECT_TRUE(DeleteFileA("C:\\users\\Public\\rurez\\Rpl\\c.dll"));
    EXPECT_FALSE(TempWinePrefix::Exists(drive + "/users/Public/rurez/Rpl/c.dll"));
    EXPECT_EQ(TempWinePrefix::ReadFile(drive + ".old/users/Public/rurez/Rpl/c.dll"), "c");
}

TEST_F(FilesTest, RemovalAndRenamingRules) {
    TempWinePrefix::MakeDirs(Host("rurez/full"));
    TempWinePrefix::WriteFile(Host("rurez/full/f"), "f");
    TempWinePrefix::MakeDirs(Host("rurez/empty"));
    TempWinePrefix::WriteFile(Host("rurez/a"), "a");
    TempWinePrefix::WriteFile(Host("rurez/b"), "b");

    EXPECT_FALSE(RemoveDirectoryA(Win("rurez\\full").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryA(Win("rurez\\a").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileA(Win("rurez\\empty").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileA(Win("rurez\\none").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectoryA(Win("rurez\\EMPTY").c_str()));
    EXPECT_FALSE(TempWinePrefix::Exists(Host("rurez/empty")));

    // `B` matches the existing `b`, so without the replace flag the move is refused, although the
    // host would see two different names.
    EXPECT_FALSE(MoveFileExA(Win("rurez\\a").c_str(), Win("rurez\\B").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(MoveFileExA(Win("rurez\\a").c_str(), Win("rurez\\B").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    // The replaced file keeps its existing spelling `b`; the `B` in the call does not rename it.
    EXPECT_EQ(TempWinePrefix::ReadFile(Host("rurez/b")), "a");
    // Source and target are the same file here, so the move needs no replace flag and changes only
    // the case of the stored name.
    EXPECT_TRUE(MoveFileExA(Win("rurez\\b").c_str(), Win("rurez\\B").c_str(), 0));  // respell
    EXPECT_EQ(TempWinePrefix::ReadFile(Host("rurez/B")), "a");
    EXPECT_FALSE(TempWinePrefix::Exists(Host("rurez/b")));
}

TEST_F(FilesTest, BadHandlesAndArgumentsAreRefused) {
    // Starts at a value other than 0, so that the check for 0 shows a refused write resetting the
    // count.
    DWORD count = 7;
    char byte = 0;
    // The last of the three is a valid address that no open has returned, so a handle must be
    // checked against known ones and not merely for null.
    for (HANDLE bad :
         {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, static_cast<HANDLE>(&byte)}) {
        EXPECT_FALSE(WriteFile(bad, "x", 1, &count, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(ReadFile(bad, &byte, 1, &count, nullptr));
        EXPECT_FALSE(SetFileTime(bad, nullptr, nullptr, nullptr));
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    HANDLE file = Open(Win("rurez\\h"), GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The handle is good this time, so the error must name the parameter: a null buffer with one
    // byte to write.
    EXPECT_FALSE(WriteFile(file, nullptr, 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(CloseHandle(file));
    // The second close has to be recognised from the handle value alone, as the first one has
    // already ended its use.
    EXPECT_FALSE(CloseHandle(file));  // closed twice
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
