// The Windows test prefix shares drive C: with every test before it: whatever an earlier
// process left in the program's own folders must not reach the next test.
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_wine_prefix.h"

namespace {

std::string SettingsFolder() {
    return "C:/users/" + TempWinePrefix::LoginName() + "/AppData/Local/sonvira";
}

const char* const kProgramFolders[] = {
    "C:/users/Public/rurez",
    "C:/Program Files/Common Files/rurez",
    "C:/Program Files (x86)/Common Files/rurez",
};

// A program run outside a fixture (the executable started on its own) makes the settings
// folder and leaves it; a later test's repair writes its date into it. Neither may be seen
// by the tests after it.
TEST(TempWinePrefixWindows, EachTestStartsWithoutTheProgramsFolders) {
    TempWinePrefix turn;  // holds drive C: for this test; the leftovers are made under it
    std::vector<std::string> folders(std::begin(kProgramFolders), std::end(kProgramFolders));
    folders.push_back(SettingsFolder());
    for (const std::string& folder : folders) {
        TempWinePrefix::MakeDirs(folder + "/Rpl");
        TempWinePrefix::WriteFile(folder + "/config", "[config]\r\nLastUpdate=1799012819\r\n");
    }
    TempWinePrefix::MakeDirs(SettingsFolder());  // an empty one, too, as the program leaves it
    {
        TempWinePrefix first;
        for (const std::string& folder : folders)
            EXPECT_FALSE(TempWinePrefix::Exists(folder)) << folder << " left from before";
        TempWinePrefix::MakeDirs(SettingsFolder());
        TempWinePrefix::WriteFile(SettingsFolder() + "/config", "[config]\r\nLastUpdate=5\r\n");
    }
    EXPECT_FALSE(TempWinePrefix::Exists(SettingsFolder())) << "the test's own repair date";

    // An empty settings folder left before a test: what the test writes into it goes too.
    TempWinePrefix::MakeDirs(SettingsFolder());
    {
        TempWinePrefix second;
        TempWinePrefix::MakeDirs(SettingsFolder());
        TempWinePrefix::WriteFile(SettingsFolder() + "/config", "[config]\r\nLastUpdate=6\r\n");
    }
    EXPECT_FALSE(TempWinePrefix::Exists(SettingsFolder() + "/config"));
}

}  // namespace
