// Repair over the payload resource built into the executable: the calls it makes, what it
// leaves in the folder, and the runs that end before any call.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

#include "Detection.h"
#include "Helper.h"
#include "temp_wine_prefix.h"
#include "zip_builder.h"
#ifndef _WIN32
#include "resource_module.h"
#endif

namespace {

typedef std::tuple<int, int, std::string> Call;

std::vector<Call> ExpectedCalls() {
    std::vector<Call> calls;
    for (int i = 0; i < 14; ++i) calls.emplace_back(i + 1, 14, kPayloadEntryNames[i]);
    return calls;
}

std::vector<Call> RunRepair(HMODULE module, const std::string& folder) {
    std::vector<Call> calls;
    CHelper helper(module);
    helper.Repair(folder, [&](int current, int total, std::string name) {
        calls.emplace_back(current, total, name);
    });
    return calls;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
HMODULE Executable() { return GetModuleHandleW(nullptr); }

// A resource-only module built beside this program (see CMakeLists.txt), loaded as data.
HMODULE Beside(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}
#else
HMODULE Executable() { return ModuleFromResources(&sonvira_executable_resources); }
#endif

TEST(RepairTest, FreshFolderGetsEveryEntryInOrder) {
    // Both spellings of the folder end up in the same place, with a single separator.
    for (const char* folder : {"C:\\Users\\Public\\rurez", "C:\\Users\\Public\\rurez\\"}) {
        TempWinePrefix prefix;
        EXPECT_EQ(ExpectedCalls(), RunRepair(Executable(), folder)) << folder;
        DetectionResult detected = DetectInstallation("C:\\Users\\Public\\rurez");
        EXPECT_TRUE(detected.found);
        EXPECT_TRUE(detected.complete);
        std::string cook = prefix.HostPath("users/Public/rurez/Rpl/Codecs/cook.dll");
        EXPECT_EQ(ReadWhole(SONVIRA_PAYLOAD_FILES "/Rpl/Codecs/cook.dll"), ReadWhole(cook));
    }
}

TEST(RepairTest, RepairOverAnInstallationReplacesItsFiles) {
    TempWinePrefix prefix;
    RunRepair(Executable(), "C:\\Users\\Public\\rurez");
    std::string cook = prefix.HostPath("users/Public/rurez/Rpl/Codecs/cook.dll");
    // A placeholder cut short: a build of placeholders replaces it as any build does.
    TempWinePrefix::WriteFile(cook, "Sonvira placeholder for Rpl/Codecs/cook.dll. Th");
    EXPECT_EQ(ExpectedCalls(), RunRepair(Executable(), "C:\\Users\\Public\\rurez"));
    EXPECT_EQ(ReadWhole(SONVIRA_PAYLOAD_FILES "/Rpl/Codecs/cook.dll"), ReadWhole(cook));
}

TEST(RepairTest, FolderThatCannotBeMadeEndsBeforeAnyCall) {
    TempWinePrefix prefix;
    // The parent is missing, so the folder can't be made: the run ends at once.
    EXPECT_TRUE(RunRepair(Executable(), "C:\\missing\\parent\\rurez").empty());
    EXPECT_FALSE(TempWinePrefix::Exists(prefix.HostPath("missing")));
}

TEST(RepairTest, NoPayloadNoCall) {
    TempWinePrefix prefix;
#ifdef _WIN32
    // Modules without the payload, with a payload that is no archive, with an empty one.
    for (const wchar_t* name :
         {L"repair_no_payload.dll", L"repair_garbage_payload.dll", L"repair_empty_payload.dll"}) {
        HMODULE module = Beside(name);
        ASSERT_NE(module, nullptr) << "cannot load " << name;
        EXPECT_TRUE(RunRepair(module, "C:\\Users\\Public\\rurez").empty());
        FreeLibrary(module);
    }
#else
    static const ResourceModule empty = {nullptr, 0};
    static const unsigned char notZip[] = "this is not a zip archive";
    static const ResourceEntry garbageEntry[] = {
        {nullptr, 10, 200, 2052, notZip, notZip + sizeof notZip}};
    static const ResourceModule garbage = {garbageEntry, 1};
    static const ResourceEntry emptyEntry[] = {{nullptr, 10, 200, 2052, notZip, notZip}};
    static const ResourceModule zeroSize = {emptyEntry, 1};
    for (const ResourceModule* module : {&empty, &garbage, &zeroSize}) {
        EXPECT_TRUE(RunRepair(ModuleFromResources(module), "C:\\Users\\Public\\rurez").empty());
    }
#endif
    EXPECT_FALSE(TempWinePrefix::Exists(prefix.HostPath("users/Public/rurez")));
}

}  // namespace
