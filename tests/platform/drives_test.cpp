// Drive C: and its Wine prefix: whether the drive is there, free space, and whose the
// prefix is. The expected answers are Wine's for the same calls.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "temp_wine_prefix.h"
#include "windows.h"
#include "wine_prefix.h"

namespace {

TEST(DrivesTest, DriveTypeOfARoot) {
    TempWinePrefix prefix;
    const struct {
        const char* root;
        UINT type;
    } cases[] = {
        {"C:\\", DRIVE_FIXED},   {"c:\\", DRIVE_FIXED},  {"C:", DRIVE_FIXED},
        {"C:/", DRIVE_FIXED},    {"Z:\\", DRIVE_FIXED},  {"Q:\\", DRIVE_NO_ROOT_DIR},
        {"", DRIVE_NO_ROOT_DIR}, {nullptr, DRIVE_FIXED},  // the current drive, Z:
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDriveTypeA(c.root), c.type) << (c.root ? c.root : "null");
    }
    // Without drive_c the prefix has no drive C:.
    std::filesystem::remove_all(prefix.DriveC());
    EXPECT_EQ(GetDriveTypeA("C:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    EXPECT_EQ(GetDriveTypeA("Z:\\"), static_cast<UINT>(DRIVE_FIXED));
}

TEST(DrivesTest, FreeSpaceOfAFolder) {
    TempWinePrefix prefix;
    TempWinePrefix::WriteFile(prefix.HostPath("file.txt"), "x");
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\Users\\Public", &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(available.QuadPart, free.QuadPart);
    EXPECT_LE(free.QuadPart, total.QuadPart);
    EXPECT_TRUE(GetDiskFreeSpaceExA("C:\\", nullptr, nullptr, nullptr));

    EXPECT_FALSE(GetDiskFreeSpaceExA("C:\\missing\\", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(GetDiskFreeSpaceExA("C:\\file.txt", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST(DrivesTest, ThePrefixAndWhoseItIs) {
    TempWinePrefix prefix;
    EXPECT_EQ(DriveCPrefixHostPath(), prefix.Root());
    EXPECT_TRUE(DriveCPrefixIsMine());
    std::filesystem::remove_all(prefix.Root());
    EXPECT_TRUE(DriveCPrefixIsMine()) << "a missing prefix belongs to nobody else";
}

TEST(DrivesTest, APrefixOfAnotherUserIsNotMine) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the prefix to another uid";
    TempWinePrefix prefix;
    ASSERT_EQ(chown(prefix.Root().c_str(), 4242, 4242), 0);
    EXPECT_FALSE(DriveCPrefixIsMine());
    // drive_c of another user's doesn't matter; the prefix folder does, as for Wine.
    ASSERT_EQ(chown(prefix.Root().c_str(), 0, 0), 0);
    ASSERT_EQ(chown(prefix.DriveC().c_str(), 4242, 4242), 0);
    EXPECT_TRUE(DriveCPrefixIsMine());
}

}  // namespace
