// FlushFileBuffers: a writing handle is flushed, a reading one and a stale one are refused
// with the errors Windows gives.
#include <gtest/gtest.h>

#include "temp_wine_prefix.h"
#include "windows.h"

namespace {

TEST(FlushFileBuffersTest, OnlyAWritingHandleIsFlushed) {
    TempWinePrefix prefix;
    TempWinePrefix::MakeDirs(prefix.HostPath("rurez"));
    const char path[] = "C:\\rurez\\flushed.bin";
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "data", 4, &written, nullptr));
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(file));
}

}  // namespace
