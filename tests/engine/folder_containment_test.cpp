// The engine's own check that a path to delete lies below its folder.
#include <gtest/gtest.h>

#include <string>

#include "FolderContainment.h"

namespace {

TEST(FolderContainmentTest, OnlyOrdinaryNamesBelowTheFolderPass) {
    const std::string folder = "C:\\Users\\Public\\rurez";
    struct Case {
        std::string path;
        bool below;
    } cases[] = {
        {folder + "\\cook.dll", true},
        {folder + "\\Rpl\\Codecs\\cook.dll", true},
        {folder + "/Rpl/x", true},
        {folder + "\\.hidden", true},
        {folder + "\\a..b", true},
        {folder + "\\\x81\x5C", true},  // its second byte is that of "\"
        {folder + "\\\x81\x5C\\x", true},
        {folder, false},
        {folder + "\\", false},
        {folder + "x\\cook.dll", false},                // a sibling sharing the prefix
        {"C:\\Users\\Public\\RUREZ\\cook.dll", false},  // not built from the folder
        {folder + "\\..\\keep.txt", false},
        {folder + "\\a\\..\\..\\..\\Program Files\\App", false},
        {folder + "\\Rpl/..\\..\\x", false},
        {folder + "\\.", false},
        {folder + "\\...", false},
        {folder + "\\Rpl\\.. ", false},  // Windows drops the space and climbs
        {folder + "\\Rpl\\\\x", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LiesBelowFolder(folder, c.path), c.below) << c.path;

    // A folder given with a trailing separator, and one ending in a double-byte character.
    EXPECT_TRUE(LiesBelowFolder(folder + "\\", folder + "\\\\cook.dll"));
    EXPECT_TRUE(LiesBelowFolder("C:\\\x81\x5C", "C:\\\x81\x5C\\x"));
    EXPECT_FALSE(LiesBelowFolder("C:\\\x81\x5C", "C:\\\x81\x5Cx"));  // a sibling
    EXPECT_FALSE(LiesBelowFolder("", "\\x"));
}

}  // namespace
