// An executable that links no resource list.
#include <gtest/gtest.h>

#include "resource_module.h"
#include "windows.h"

// Checks that the program's own module handle is real yet counts zero resources, and that looking
// one up fails because its type is missing.
TEST(NoResourcesTest, TheModuleExistsAndHoldsNothing) {
    HMODULE module = GetModuleHandleW(nullptr);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(reinterpret_cast<const ResourceModule*>(module)->count, 0u);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(200), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
}
