// The settings file: where it lives, what a write leaves in it, and how stored text reads.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Settings.h"
#include "temp_wine_prefix.h"
#ifdef _WIN32
#include <windows.h>
#else
#include "platform_testing.h"
#endif

namespace {

#ifdef _WIN32
// On Windows a path names the file itself (drive C: of the throw-away prefix).
std::string PlatformHostPath(const char* windowsPath) {
    std::string path = windowsPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}
#endif

class SettingsTest : public ::testing::Test {
protected:
    // The Linux path of the settings file. Resolving it makes the "sonvira" folder, as any
    // settings operation does.
    std::string HostFile() const { return PlatformHostPath(GetSettingsFilePath().c_str()); }
    void Store(const std::string& content) const {
        const std::string file = HostFile();
        TempWinePrefix::WriteFile(file, content);
    }

    TempWinePrefix prefix_;
};

// The lines of a file, without line ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST_F(SettingsTest, LivesInLocalAppDataAndNoFileReadsAsNoRepair) {
    const std::string path = GetSettingsFilePath();
    EXPECT_EQ(path.substr(0, 3), "C:\\");
    EXPECT_EQ(path.substr(path.size() - 15), "\\sonvira\\config");

    const std::string file = HostFile();
    EXPECT_EQ(file.rfind(prefix_.DriveC() + "/", 0), 0u) << file;
    EXPECT_NE(file.find("/AppData/Local/sonvira/config"), std::string::npos) << file;

    EXPECT_EQ(ReadLastRepairTime(), 0);
    EXPECT_TRUE(TempWinePrefix::Exists(file.substr(0, file.size() - 7)));  // ".../sonvira"
    EXPECT_FALSE(TempWinePrefix::Exists(file));
}

// Inside the 32-bit range the text is the plain 32-bit decimal; past it (after 2038, or
// before 1901) the whole 64-bit value is kept, and every time reads back as itself.
TEST_F(SettingsTest, WrittenTimesReadBackAsTheyWere) {
    struct Case {
        int64_t time;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-5, "-5"},
        {1797552000, "1797552000"},  // 2026-12-18
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {int64_t{INT32_MAX} + 1, "2147483648"},  // 2038-01-19 03:14:08
        {4102444800, "4102444800"},              // 2100-01-01
        {int64_t{INT32_MIN} - 1, "-2147483649"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(WriteTimeSetting("LastUpdate", c.time));
        const std::vector<std::string> lines = Lines(TempWinePrefix::ReadFile(HostFile()));
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"[config]", std::string("LastUpdate=") + c.text}));
        EXPECT_EQ(ReadLastRepairTime(), c.time);
        EXPECT_EQ(ReadSetting("LastUpdate", "none"), c.text);
    }
}

TEST_F(SettingsTest, StoredTextReadsAsItsLeadingNumber) {
    struct Case {
        const char* stored;
        int64_t time;
    };
    const Case cases[] = {
        {"abc", 0},
        {"123abc", 123},
        {"-5", -5},
        {"+7", 7},
        {"", 0},
        {"-", 0},
        {"2147483647", INT32_MAX},
        // What a post-2038 write stores reads back as 64 bits, not clipped to 2038.
        {"2147483648", 2147483648},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Store(std::string("[config]\r\nLastUpdate=") + c.stored + "\r\n");
        EXPECT_EQ(ReadLastRepairTime(), c.time);
    }
}

// A damaged or foreign file reads as no repair recorded, and the next write adds the
// setting while keeping every line that was there. Windows writes the file back as it
// understood it: a line's surrounding blanks go, and bytes that aren't text in the code
// page don't survive (checked under Wine), so there a binary file's lines aren't compared.
TEST_F(SettingsTest, DamagedFilesReadAsNoRepairAndKeepTheirLinesOnWrite) {
    struct Case {
        const char* what;
        std::string content;
    };
    const auto trimmed = [](const std::string& line) {
        const size_t first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    };
#ifdef _WIN32
    const bool linesOfBinaryKept = false;
#else
    const bool linesOfBinaryKept = true;
#endif
    static const char binary[] = "\x01\x02\xff\xfe\0\0[config]\0LastUpdate=99\n\x80\x81\n";
    const Case cases[] = {
        {"garbage", "%%%% not a profile\n=== \n]config[\n"},
        {"binary", std::string(binary, sizeof binary - 1)},
        {"very long line", "[config]\n" + std::string(100000, 'x') + "\nOther=1\n"},
        {"no config section", "[other]\nLastUpdate=12345\nKey=value\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.content);
        EXPECT_EQ(ReadLastRepairTime(), 0);

        ASSERT_TRUE(WriteTimeSetting("LastUpdate", 1797552000));
        EXPECT_EQ(ReadLastRepairTime(), 1797552000);
        const std::string after = TempWinePrefix::ReadFile(HostFile());
        if (std::string(c.what) == "binary" && !linesOfBinaryKept) continue;
        for (const std::string& line : Lines(c.content)) {
            EXPECT_NE(after.find(trimmed(line)), std::string::npos)
                << "lost line: " << line.substr(0, 80);
        }
    }
}

TEST_F(SettingsTest, MissingKeysGiveTheDefaultAndOtherKeysStay) {
    const std::string longDefault(300, 'd');
    for (const std::string& fallback : {std::string(""), std::string("0"), std::string("a b")}) {
        EXPECT_EQ(ReadSetting("Missing", fallback), fallback) << "no file";
    }
    EXPECT_EQ(ReadSetting("Missing", longDefault), longDefault.substr(0, 259));

    ASSERT_TRUE(WriteSetting("Other", "kept"));
    ASSERT_TRUE(WriteTimeSetting("LastUpdate", 42));
    EXPECT_EQ(ReadSetting("Other", ""), "kept");
    EXPECT_EQ(ReadSetting("Missing", "a b"), "a b") << "file without the key";
    EXPECT_EQ(ReadLastRepairTime(), 42);
}

// Without a local application data folder the file moves to the decoder folder, which is
// not made for it: writes fail until the folder exists.
TEST_F(SettingsTest, FallsBackToTheDecoderFolderWhenLocalAppDataIsMissing) {
    const std::string file = HostFile();
    const std::string local = file.substr(0, file.size() - std::string("/sonvira/config").size());
    ASSERT_EQ(rmdir((local + "/sonvira").c_str()), 0);
#ifdef _WIN32
    // Wine keeps its own folders (Temp) in there: the folder is moved aside for the test.
    struct MovedAside {
        std::string from, to;
        ~MovedAside() { MoveFileA(to.c_str(), from.c_str()); }
    } aside{local, local + ".aside"};
    ASSERT_TRUE(MoveFileA(local.c_str(), aside.to.c_str()));
#else
    ASSERT_EQ(rmdir(local.c_str()), 0);
#endif

    EXPECT_EQ(GetSettingsFilePath(), "C:\\Users\\Public\\rurez\\config");
    EXPECT_FALSE(WriteTimeSetting("LastUpdate", 1797552000));
    EXPECT_EQ(ReadLastRepairTime(), 0);
    const std::string decoders = prefix_.HostPath("users/Public/rurez");
    EXPECT_FALSE(TempWinePrefix::Exists(decoders));
    EXPECT_FALSE(TempWinePrefix::Exists(local));

    TempWinePrefix::MakeDirs(decoders);
    EXPECT_TRUE(WriteTimeSetting("LastUpdate", 1797552000));
    EXPECT_EQ(ReadLastRepairTime(), 1797552000);
    EXPECT_TRUE(TempWinePrefix::Exists(decoders + "/config"));
}

}  // namespace
