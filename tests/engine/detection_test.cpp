// Detection: which candidate folder is judged, and which files are checked in what order.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Detection.h"
#include "engine_fixture.h"
#include "shlwapi.h"

// Every existence test the engine makes, in order. This executable is linked with
// --wrap for PathFileExistsA (see CMakeLists.txt), so the engine's calls come here first and
// go on to the platform's real call. On Windows the engine calls shlwapi's PathFileExistsA
// through this program's import table, whose entry is pointed here before the tests run.
static std::vector<std::string> checked;
#ifdef _WIN32
#include <cstring>

static BOOL(WINAPI* realPathFileExistsA)(LPCSTR) = nullptr;
static BOOL WINAPI RecordPathFileExistsA(LPCSTR path) {
    checked.push_back(path ? path : "<null>");
    return realPathFileExistsA(path);
}

static bool RouteImportToRecorder() {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* dll =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         dll->Name; ++dll) {
        if (_stricmp(reinterpret_cast<const char*>(base + dll->Name), "shlwapi.dll") != 0) continue;
        auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "PathFileExistsA") != 0)
                continue;
            DWORD old = 0;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old);
            realPathFileExistsA = reinterpret_cast<BOOL(WINAPI*)(LPCSTR)>(slot->u1.Function);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(&RecordPathFileExistsA);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}
static const bool routed = RouteImportToRecorder();
#else
extern "C" BOOL __real__Z15PathFileExistsAPKc(LPCSTR path);
extern "C" BOOL __wrap__Z15PathFileExistsAPKc(LPCSTR path) {
    checked.push_back(path ? path : "<null>");
    return __real__Z15PathFileExistsAPKc(path);
}
#endif

namespace {

const char kCommonFiles[] = "C:\\Program Files\\Common Files\\rurez";
const char kCommonFilesX86[] = "C:\\Program Files (x86)\\Common Files\\rurez";

enum class State { kAbsent, kEmpty, kComplete };

struct Case {
    const char* what;
    std::string preferredFolder;
    State preferred, commonFiles, commonFilesX86;
    bool found, complete;
};

void Make(const std::string& host, State state) {
    if (state == State::kEmpty) TempWinePrefix::MakeDirs(host);
    if (state == State::kComplete) InstallDecoders(host);
}

TEST(DetectionTest, JudgesOnlyTheFirstExistingCandidate) {
    using S = State;
    const Case cases[] = {
        {"nothing anywhere", kDecoderFolder, S::kAbsent, S::kAbsent, S::kAbsent, false, false},
        {"preferred complete", kDecoderFolder, S::kComplete, S::kAbsent, S::kAbsent, true, true},
        {"preferred empty beats a complete Common Files", kDecoderFolder, S::kEmpty, S::kComplete,
         S::kAbsent, true, false},
        {"only the x86 Common Files, complete", kDecoderFolder, S::kAbsent, S::kAbsent,
         S::kComplete, true, true},
        {"empty Common Files beats a complete x86 one", kDecoderFolder, S::kAbsent, S::kEmpty,
         S::kComplete, true, false},
        {"empty preferred string counts as missing", "", S::kComplete, S::kComplete, S::kAbsent,
         true, true},
        {"empty preferred string, nothing else", "", S::kComplete, S::kAbsent, S::kAbsent, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWinePrefix prefix;
        Make(prefix.HostPath(kDecoderHostFolder), c.preferred);
        Make(prefix.HostPath("Program Files/Common Files/rurez"), c.commonFiles);
        Make(prefix.HostPath("Program Files (x86)/Common Files/rurez"), c.commonFilesX86);

        DetectionResult result = DetectInstallation(c.preferredFolder);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(result.complete, c.complete);
    }
}

TEST(DetectionTest, TriesTheCandidatesInOrder) {
    TempWinePrefix prefix;
    checked.clear();
    DetectInstallation(kDecoderFolder);
    EXPECT_EQ(checked, (std::vector<std::string>{kDecoderFolder, kCommonFiles, kCommonFilesX86}));
}

// With each decoder file missing in turn (and none missing, last), the files are checked in
// the listed order up to the first missing one, and only a full set is complete.
TEST(DetectionTest, ChecksTheTwelveFilesInOrderUpToTheFirstMissing) {
    std::vector<std::string> inOrder = {kDecoderFolder};
    for (std::string file : DecoderFiles()) {
        for (char& c : file) {
            if (c == '/') c = '\\';
        }
        inOrder.push_back(std::string(kDecoderFolder) + "\\" + file);
    }
    for (size_t missing = 0; missing <= DecoderFiles().size(); ++missing) {
        const bool none = missing == DecoderFiles().size();
        SCOPED_TRACE(none ? "none missing" : DecoderFiles()[missing]);
        TempWinePrefix prefix;
        const std::string host = prefix.HostPath(kDecoderHostFolder);
        InstallDecoders(host);
        if (!none) {
            ASSERT_EQ(remove((host + "/" + DecoderFiles()[missing]).c_str()), 0);
        }

        checked.clear();
        DetectionResult result = DetectInstallation(kDecoderFolder);
        EXPECT_TRUE(result.found);
        EXPECT_EQ(result.complete, none);
        const size_t count = none ? inOrder.size() : missing + 2;  // the folder, then files
        EXPECT_EQ(checked, std::vector<std::string>(inOrder.begin(), inOrder.begin() + count));
    }
}

TEST(DetectionTest, AFolderBearingADecoderNameCountsAsPresent) {
    TempWinePrefix prefix;
    const std::string host = prefix.HostPath(kDecoderHostFolder);
    for (const std::string& file : DecoderFiles()) TempWinePrefix::MakeDirs(host + "/" + file);
    EXPECT_TRUE(IsInstallationComplete(kDecoderFolder));
    EXPECT_FALSE(IsInstallationComplete("C:\\Users\\Public"));
}

}  // namespace
