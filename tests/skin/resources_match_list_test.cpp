// The Windows program file carries every resource of the resource list, under its type,
// number and language, byte for byte the file the list names (what the Linux build embeds),
// and nothing else.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "resource_view.h"

namespace {

struct Listed {
    std::string type, path;
    int number = 0, language = 0;
};

// The list's lines as cmake/SonviraResources.cmake reads them: TYPE NUMBER LANGUAGE FILE.
std::vector<Listed> ReadList() {
    std::ifstream in(SONVIRA_RESOURCE_LIST);
    // Keeps the trailing slash. Without any slash, npos + 1 wraps to 0 and the folder is empty,
    // leaving paths relative to the working directory.
    const std::string folder =
        std::string(SONVIRA_RESOURCE_LIST)
            .substr(0, std::string(SONVIRA_RESOURCE_LIST).find_last_of('/') + 1);
    std::vector<Listed> out;
    for (std::string line; std::getline(in, line);) {
        // Cuts a comment off; with no '#', find gives npos and the whole line stays.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        Listed entry;
        // Blank lines, and lines without four readable fields, are skipped silently.
        if (!(fields >> entry.type >> entry.number >> entry.language >> entry.path)) continue;
        // Generated files lie in the build folder, others beside the list. The prefix is 8
        // characters, hence substr(8).
        if (entry.path.rfind("@BUILD@/", 0) == 0)
            entry.path = SONVIRA_BUILD_DIR "/" + entry.path.substr(8);
        else
            entry.path = folder + entry.path;
        out.push_back(entry);
    }
    return out;
}

// Widens char by char, which is right for ASCII only.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// For a custom type the result points into named, so the caller must keep that string alive and
// unchanged while using it.
LPCWSTR TypeOf(const std::string& type, std::wstring& named) {
    if (type == "RCDATA") return RT_RCDATA;
    if (type == "ICON") return RT_ICON;
    if (type == "GROUP_ICON") return RT_GROUP_ICON;
    if (type == "VERSION") return RT_VERSION;
    if (type == "MANIFEST") return RT_MANIFEST;
    named = Wide(type);
    return named.c_str();
}

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Hands the same counter on to CountName, so names add up across types; TRUE keeps the enumeration
// going.
BOOL CALLBACK CountType(HMODULE module, LPWSTR type, LONG_PTR count) {
    EnumResourceNamesW(module, type, CountName, count);
    return TRUE;
}

TEST(WindowsResources, AreTheListedFilesByteForByte) {
    const std::vector<Listed> listed = ReadList();
    // Keeps an unreadable or nearly empty list from passing with hardly any comparison made.
    ASSERT_GE(listed.size(), 30u) << SONVIRA_RESOURCE_LIST;
    HMODULE module = GetModuleHandleW(nullptr);
    for (const Listed& entry : listed) {
        SCOPED_TRACE(entry.type + " " + std::to_string(entry.number));
        std::wstring named;
        HRSRC found =
            FindResourceExW(module, TypeOf(entry.type, named), MAKEINTRESOURCEW(entry.number),
                            static_cast<WORD>(entry.language));
        ASSERT_NE(found, nullptr) << "missing in this language";
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        // Built with a length, so zero bytes within the data are compared too.
        const std::string carried(data, SizeofResource(module, found));
        std::ifstream file(entry.path, std::ios::binary);
        ASSERT_TRUE(file) << entry.path;
        const std::string expected{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
        EXPECT_EQ(carried.size(), expected.size());
        // A plain truth check, so a failure prints the path and not both files' contents.
        EXPECT_TRUE(carried == expected) << "differs from " << entry.path;
    }
    int count = 0;
    EnumResourceTypesW(module, CountType, reinterpret_cast<LONG_PTR>(&count));
    // The loop has found each listed resource, so an unlisted one pushes the count above the
    // list's size. A line listed twice fails as well.
    EXPECT_EQ(count, static_cast<int>(listed.size())) << "resources beyond the list";
}

}  // namespace
