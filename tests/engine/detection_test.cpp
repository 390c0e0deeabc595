// Detection: which candidate folder is judged, and what counts as an intact decoder file
// (the payload archive's record of it, size and CRC-32, against the file on disk).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Detection.h"
#include "engine_fixture.h"
#include "fixture_calls.h"
#include "shlwapi.h"

// Every existence test the engine makes, in order. This executable is linked with
// --wrap for PathFileExistsA (see CMakeLists.txt), so the engine's calls come here first and
// go on to the platform's real call. On Windows the engine calls shlwapi's PathFileExistsA
// through this program's import table, whose entry is pointed here before the tests run.
static std::vector<std::string> checked;
#ifdef _WIN32
#include <cstring>

// Holds the import entry's original address, which the recorder needs to reach the platform's
// function; it stays null until RouteImportToRecorder finds that entry.
static BOOL(WINAPI* realPathFileExistsA)(LPCSTR) = nullptr;
static BOOL WINAPI RecordPathFileExistsA(LPCSTR path) {
    // Building a std::string from a null pointer is undefined, so a null path is logged as a
    // marker while the real call still gets the null.
    checked.push_back(path ? path : "<null>");
    return realPathFileExistsA(path);
}

// Walks this module's own import table in memory: DOS header, NT headers, import directory, then
// the descriptor of shlwapi.dll and its functions. Returns true as soon as the one entry is
// swapped.
static bool RouteImportToRecorder() {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    // The offsets in these headers are relative to the image base, so each is added to `base`
    // before it is used as a pointer.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The descriptor array carries no count here; an entry whose Name is zero ends it.
    for (auto* dll =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         dll->Name; ++dll) {
        if (_stricmp(reinterpret_cast<const char*>(base + dll->Name), "shlwapi.dll") != 0) continue;
        // The two thunk arrays run in parallel: the first still names the functions, while the
        // loader has filled the second with their addresses. They must advance together, so that
        // the slot reached belongs to the name that matched.
        auto* name = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll->OriginalFirstThunk);
        auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + dll->FirstThunk);
        for (; name->u1.AddressOfData; ++name, ++slot) {
            // An import by ordinal has no name record, so its value must not be followed as an
            // offset to one.
            if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "PathFileExistsA") != 0)
                continue;
            DWORD old = 0;
            // The page holding the import addresses may be read-only, so it is made writable for
            // the swap and given its former protection afterwards.
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old);
            // Saved before the slot is overwritten; in the other order the recorder would end up
            // calling itself.
            realPathFileExistsA = reinterpret_cast<BOOL(WINAPI*)(LPCSTR)>(slot->u1.Function);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(&RecordPathFileExistsA);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}
// Initialising a namespace-scope variable makes the swap run during program start-up, ahead of
// main.
static const bool routed = RouteImportToRecorder();
#else
extern "C" BOOL __real__Z15PathFileExistsAPKc(LPCSTR path);
// With --wrap the linker sends references to the symbol to __wrap_ plus its name, and __real_ plus
// its name reaches the original. The symbol is the mangled C++ name, so extern "C" is needed to
// keep it from being mangled a second time.
extern "C" BOOL __wrap__Z15PathFileExistsAPKc(LPCSTR path) {
    checked.push_back(path ? path : "<null>");
    return __real__Z15PathFileExistsAPKc(path);
}
#endif

namespace {

// The Windows spelling of the host folders that the table test fills below;
// TriesTheCandidatesInOrder compares these strings exactly.
const char kCommonFiles[] = "C:\\Program Files\\Common Files\\rurez";
const char kCommonFilesX86[] = "C:\\Program Files (x86)\\Common Files\\rurez";

// The decoders the executable carries, as the build packed them.
void InstallRealDecoders(const std::string& host) {
    // Copies the real bytes, unlike InstallDecoders in the fixture, whose placeholder text would
    // fail the size and CRC-32 comparison. Parent folders are made for each file, since some lie
    // in Rpl/Codecs and others directly in the host folder.
    for (const std::string& file : DecoderFiles()) {
        std::filesystem::create_directories(std::filesystem::path(host + "/" + file).parent_path());
        std::filesystem::copy_file(SONVIRA_PAYLOAD_FILES "/" + file, host + "/" + file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

enum class State { kAbsent, kEmpty, kComplete };

// kAbsent creates nothing, so the candidate folder itself doesn't exist; kEmpty creates the folder
// without decoders.
void Make(const std::string& host, State state) {
    if (state == State::kEmpty) TempWinePrefix::MakeDirs(host);
    if (state == State::kComplete) InstallRealDecoders(host);
}

// Sets up the three candidate folders for each row and checks that the first existing one settles
// the result, even when a later one is complete. In the last two rows the preferred folder is
// complete on disk but its string is empty, so it must not be found.
TEST(DetectionTest, JudgesOnlyTheFirstExistingCandidate) {
    struct Case {
        const char* what;
        std::string preferredFolder;
        State preferred, commonFiles, commonFilesX86;
        bool found, complete;
    };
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
        // A new prefix for each row keeps folders of an earlier row from being detected.
        TempWinePrefix prefix;
        Make(prefix.HostPath(kDecoderHostFolder), c.preferred);
        Make(prefix.HostPath("Program Files/Common Files/rurez"), c.commonFiles);
        Make(prefix.HostPath("Program Files (x86)/Common Files/rurez"), c.commonFilesX86);

        DetectionResult result = DetectInstallation(c.preferredFolder);
        EXPECT_EQ(result.found, c.found);
        EXPECT_EQ(result.complete, c.complete);

        // The report form must agree with the plain call, and it lists all twelve decoders even
        // when no folder was found.
        const DetectionReport report =
            DetectInstallationReport(c.preferredFolder, OwnPayloadManifest());
        EXPECT_EQ(report.result.found, c.found);
        EXPECT_EQ(report.result.complete, c.complete);
        ASSERT_EQ(report.decoders.size(), 12u);
        for (const DecoderCheck& check : report.decoders) {
            // Rows with a folder that is found but incomplete are checked only through the flags
            // above, not file by file.
            if (c.complete || !c.found) {
                EXPECT_EQ(check.state, c.complete ? DECODER_OK : DECODER_MISSING) << check.file;
            }
        }
    }
}

TEST(DetectionTest, TriesTheCandidatesInOrder) {
    TempWinePrefix prefix;
    // The log is shared by the whole program, so calls recorded by earlier tests are dropped
    // first.
    checked.clear();
    DetectInstallation(kDecoderFolder);
    // No candidate exists in the new prefix, so the search runs through all three. Comparing the
    // whole list also catches an extra or repeated existence test.
    EXPECT_EQ(checked, (std::vector<std::string>{kDecoderFolder, kCommonFiles, kCommonFilesX86}));
}

// One decoder spoilt in each way in turn: only the untouched set is complete, and the report
// tells a missing file from one that is something else.
TEST(DetectionTest, ADecoderCountsOnlyAsTheFileThePayloadHolds) {
    const std::string victim = "Rpl/Codecs/cook.dll";
    struct Case {
        const char* what;
        void (*spoil)(const std::string& path);
        DecoderState state;
    } cases[] = {
        {"untouched", [](const std::string&) {}, DECODER_OK},
        {"missing", [](const std::string& p) { ASSERT_EQ(unlink(p.c_str()), 0); }, DECODER_MISSING},
        {"0 bytes", [](const std::string& p) { ASSERT_EQ(truncate(p.c_str(), 0), 0); },
         DECODER_DAMAGED},
        {"same size, other bytes",
         [](const std::string& p) {
             std::string data = TempWinePrefix::ReadFile(p);
             data[data.size() / 2] ^= 0x5a;
             TempWinePrefix::WriteFile(p, data);
         },
         DECODER_DAMAGED},
        {"one byte more",
         [](const std::string& p) {
             TempWinePrefix::WriteFile(p, TempWinePrefix::ReadFile(p) + "x");
         },
         DECODER_DAMAGED},
        {"a folder in its place",
         [](const std::string& p) {
             ASSERT_EQ(unlink(p.c_str()), 0);
             TempWinePrefix::MakeDirs(p);
         },
         DECODER_DAMAGED},
        {"a link to the right bytes",
         [](const std::string& p) {
             ASSERT_EQ(rename(p.c_str(), (p + ".real").c_str()), 0);
             ASSERT_EQ(symlink((p + ".real").c_str(), p.c_str()), 0);
         },
         DECODER_DAMAGED},
#ifndef _WIN32  // no mode that keeps a file from being read under Wine
        {"unreadable", [](const std::string& p) { ASSERT_EQ(chmod(p.c_str(), 0), 0); },
         geteuid() == 0 ? DECODER_OK : DECODER_DAMAGED},  // root reads it all the same
#endif
    };
    const PayloadManifest payload = ReadPayloadManifest(GetModuleHandleW(nullptr));
    ASSERT_TRUE(payload.readable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWinePrefix prefix;
        const std::string host = prefix.HostPath(kDecoderHostFolder);
        InstallRealDecoders(host);
        c.spoil(host + "/" + victim);

        const DetectionReport report = DetectInstallationReport(kDecoderFolder, payload);
        EXPECT_TRUE(report.result.found);
        EXPECT_EQ(report.result.complete, c.state == DECODER_OK);
        EXPECT_EQ(report.folder, kDecoderFolder);
        ASSERT_EQ(report.decoders.size(), 12u);
        for (const DecoderCheck& check : report.decoders) {
            EXPECT_EQ(check.state, check.file == victim ? c.state : DECODER_OK) << check.file;
        }
        EXPECT_EQ(DetectInstallation(kDecoderFolder, payload).complete, c.state == DECODER_OK);
        EXPECT_EQ(IsInstallationComplete(kDecoderFolder), c.state == DECODER_OK);
    }
}

// Without readable records nothing can be confirmed, so nothing counts as complete.
TEST(DetectionTest, NoPayloadConfirmsNothing) {
    TempWinePrefix prefix;
    InstallRealDecoders(prefix.HostPath(kDecoderHostFolder));
    const char notAnArchive[] = "not a zip archive";
    // Covers a manifest that was never read and one read from bytes that aren't an archive; sizeof
    // counts the closing zero too, making 18 bytes.
    for (const PayloadManifest& payload :
         {PayloadManifest(), ReadPayloadManifest(notAnArchive, sizeof notAnArchive)}) {
        EXPECT_FALSE(payload.readable);
        const DetectionResult result = DetectInstallation(kDecoderFolder, payload);
        // Being found depends on the folder alone, so it holds even though no file can be
        // confirmed.
        EXPECT_TRUE(result.found);
        EXPECT_FALSE(result.complete);
    }
}

TEST(DetectionTest, ThePayloadRecordsEveryEntryInOrder) {
    const PayloadManifest payload = ReadPayloadManifest(GetModuleHandleW(nullptr));
    ASSERT_TRUE(payload.readable);
    std::vector<std::string> names;
    for (const PayloadRecord& record : payload.records) names.push_back(record.name);
    // Comparing whole lists makes a missing, extra, repeated or misplaced entry fail.
    EXPECT_EQ(names, PayloadEntryNames());
    const PayloadRecord* cook = payload.Find("Rpl/Codecs/cook.dll");
    ASSERT_NE(cook, nullptr);
    // The recorded size has to be that of the unpacked file, as that is what lies on disk when a
    // decoder is judged.
    EXPECT_EQ(cook->size, std::filesystem::file_size(SONVIRA_PAYLOAD_FILES "/Rpl/Codecs/cook.dll"));
}

}  // namespace
