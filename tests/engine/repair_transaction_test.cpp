// Repair as one transaction: a repair that fails before its commit or during it leaves the
// folder exactly as it was; one killed at any moment leaves the old decoders or the new
// ones, never a mix, once the next run has looked; a placeholder build keeps real files.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "DecoderFiles.h"
#include "Detection.h"
#include "Helper.h"
#include "Payload.h"
#include "RepairTransaction.h"
#include "engine_fixture.h"
#include "fixture_calls.h"

namespace {

HMODULE Executable() { return GetModuleHandleW(nullptr); }

std::string Below(const TempWinePrefix& prefix, const std::string& path) {
    return prefix.HostPath(std::string(kDecoderHostFolder) + path);
}

// What an older build left in place of `file`: a placeholder too, with other bytes, so that
// a placeholder build may replace it as a distributor's build may.
std::string OldBytes(const std::string& file) {
    return "Sonvira placeholder for " + file + ", as an older build had it";
}

// An installation a repair replaces: every decoder with other bytes, and a file of the
// user's.
void InstallOld(const TempWinePrefix& prefix) {
    std::filesystem::remove_all(Below(prefix, ""));
    TempWinePrefix::MakeDirs(Below(prefix, "/Rpl/Codecs"));
    for (const std::string& file : DecoderFiles())
        TempWinePrefix::WriteFile(Below(prefix, "/" + file), OldBytes(file));
    TempWinePrefix::WriteFile(Below(prefix, "/Rpl/notes.txt"), "mine");
}

std::string Carried(const std::string& file) {
    return TempWinePrefix::ReadFile(SONVIRA_PAYLOAD_FILES "/" + file);
}

enum Decoders { ALL_OLD, ALL_NEW, MIXED };
const char* const kDecodersNames[] = {"all old", "all new", "a mix"};

Decoders Classify(const TempWinePrefix& prefix) {
    int old = 0, carried = 0;
    for (const std::string& file : DecoderFiles()) {
        const std::string path = Below(prefix, "/" + file);
        if (!TempWinePrefix::Exists(path)) continue;
        const std::string bytes = TempWinePrefix::ReadFile(path);
        old += bytes == OldBytes(file);
        carried += bytes == Carried(file);
    }
    const int all = static_cast<int>(DecoderFiles().size());
    return old == all ? ALL_OLD : carried == all ? ALL_NEW : MIXED;
}

#ifndef _WIN32  // the tests that look for them cut runs short, which needs fork
// The program's own temporary files and commit record left anywhere below the folder.
std::vector<std::string> Leftovers(const TempWinePrefix& prefix) {
    std::vector<std::string> found;
    for (const auto& [path, content] : Snapshot(Below(prefix, ""))) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        if (name.rfind("~sv", 0) == 0) found.push_back(path);
    }
    return found;
}
#endif

RunReport Repair(ItemCallback onItem = [](const ItemOutcome&) {}) {
    return CHelper(Executable()).RepairWithOutcomes(kDecoderFolder, onItem);
}

// Deletes the file staged for sipr.dll (the last entry), known by its bytes. Its flush may
// still hold it open for a moment, which on Windows keeps it from being read or removed.
void DeleteStagedSipr(const TempWinePrefix& prefix) {
    const std::string codecs = Below(prefix, "/Rpl/Codecs");
    const std::string sipr = Carried("Rpl/Codecs/sipr.dll");
    for (int attempt = 0; attempt < 300; ++attempt) {
        for (const TempWinePrefix::Entry& entry : TempWinePrefix::List(codecs)) {
            if (entry.name.rfind("~sv", 0) != 0) continue;
            const std::string path = codecs + "/" + entry.name;
            std::error_code error;
            if (TempWinePrefix::ReadFile(path) == sipr && std::filesystem::remove(path, error))
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "no staged sipr.dll to delete";
}

TEST(RepairTransactionTest, AFailureAtAnyStageLeavesTheFolderAsItWas) {
    struct Case {
        const char* what;
        const char* readOnly;  // made read-only before the run: its entry can't be staged
        bool breakCommit;      // a staged file goes missing just before the commit
        int calls;
        const char* failed;
    };
    const Case cases[] = {
        {"the first entry can't be staged", "RevavirOdavIV.dll", false, 1, "RevavirOdavIV.dll"},
        {"the last entry can't be staged", "Rpl/Codecs/sipr.dll", false, 14, "Rpl/Codecs/sipr.dll"},
        {"the commit's last move is refused", nullptr, true, 14, "Rpl/Codecs/sipr.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempWinePrefix prefix;
        InstallOld(prefix);
        const std::string readOnly = c.readOnly ? Below(prefix, std::string("/") + c.readOnly) : "";
        if (c.readOnly) {
            ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
        }
        const auto before = Snapshot(prefix.Root());

        int calls = 0;
        const RunReport report = Repair([&](const ItemOutcome& item) {
            ++calls;
            if (c.breakCommit && item.current == item.total) DeleteStagedSipr(prefix);
        });
        const RunOutcome outcome = JudgeRun(report, DetectInstallation(kDecoderFolder));
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(report.committed);
        EXPECT_EQ(outcome.verdict, VERDICT_ITEM_FAILED);
        ASSERT_GE(outcome.failedItem, 0);
        EXPECT_EQ(report.items[outcome.failedItem].name, c.failed);
        for (const ItemOutcome& item : report.items) {
            if (item.name != c.failed) {
                EXPECT_EQ(item.result, ITEM_UNDONE) << item.name;
            }
        }
        EXPECT_EQ(Snapshot(prefix.Root()), before) << "byte for byte as before";
        if (c.readOnly) chmod(readOnly.c_str(), 0644);
    }
}

TEST(RepairTransactionTest, AFailedRepairIntoNoFolderLeavesNoFolder) {
    TempWinePrefix prefix;
    const auto before = Snapshot(prefix.Root());
    const RunReport report = Repair([&](const ItemOutcome& item) {
        if (item.current == item.total) DeleteStagedSipr(prefix);
    });
    EXPECT_FALSE(report.committed);
    EXPECT_EQ(Snapshot(prefix.Root()), before) << "the folders it made went again";
}

#ifndef _WIN32
// A repair in a child process of its own, which `prepare` readies first.
pid_t RepairInChild(void (*prepare)() = nullptr) {
    const pid_t child = fork();
    if (child == 0) {
        if (prepare) prepare();
        Repair();
        _exit(0);
    }
    return child;
}

int dieAtStep = -1;
void DieAtStep(int step) {
    if (step == dieAtStep) raise(SIGKILL);
}
#endif

// Cut short between any two of its steps, a commit leaves the old decoders, the new ones, or
// its record; the next run's look at the folder puts the old ones back from the record.
TEST(RepairTransactionTest, ACommitCutShortAtAnyStepIsPutBackByTheNextRun) {
#ifdef _WIN32
    GTEST_SKIP() << "no fork here: the Windows suite kills Sonvira.exe under Wine instead "
                    "(tests/cli-windows)";
#else
    TempWinePrefix prefix;
    // Counted on a whole run: the record, each old file moved aside and each new one moved
    // in, the record's removal, and the old files' removal.
    InstallOld(prefix);
    static int steps;
    SetCommitStepHookForTesting([](int step) { steps = step + 1; });
    Repair();
    SetCommitStepHookForTesting(nullptr);
    ASSERT_EQ(steps, 1 + 12 + 12 + 1 + 1);
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE("cut before step " + std::to_string(step));
        InstallOld(prefix);
        dieAtStep = step;
        int status = 0;
        waitpid(RepairInChild([] { SetCommitStepHookForTesting(DieAtStep); }), &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const Decoders cut = Classify(prefix);
        const bool recorded =
            TempWinePrefix::Exists(Below(prefix, std::string("/") + kCommitJournalName));
        EXPECT_TRUE(cut != MIXED || recorded) << "a mix with no record of it";
        RecoverInterruptedRepair(kDecoderFolder, PayloadEntryNames());
        // Until the record is gone the repair didn't happen; from then on it did.
        EXPECT_EQ(Classify(prefix), step < steps - 1 ? ALL_OLD : ALL_NEW);
        EXPECT_TRUE(Leftovers(prefix).empty());
        EXPECT_EQ(TempWinePrefix::ReadFile(Below(prefix, "/Rpl/notes.txt")), "mine");
    }
#endif
}

// Killed from outside at random moments (the commit among them), a repair never leaves a
// mix of old and new decoders once the next run has looked.
TEST(RepairTransactionTest, AKillAtARandomMomentNeverLeavesAMix) {
#ifdef _WIN32
    GTEST_SKIP() << "no fork here: the Windows suite kills Sonvira.exe under Wine instead "
                    "(tests/cli-windows)";
#else
    TempWinePrefix prefix;
    auto runInChild = [] { return RepairInChild(); };
    // How long a whole run takes here, to spread the kills over it.
    InstallOld(prefix);
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(runInChild(), &status, 0);
    const auto whole = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(Classify(prefix), ALL_NEW);

    std::mt19937 random(20);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 11 / 10);
    int seen[3] = {0, 0, 0}, cutCommits = 0;
    const int kTrials = 60;
    for (int trial = 0; trial < kTrials; ++trial) {
        InstallOld(prefix);
        const pid_t child = runInChild();
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        const Decoders cut = Classify(prefix);
        const bool recorded =
            TempWinePrefix::Exists(Below(prefix, std::string("/") + kCommitJournalName));
        ++seen[cut];
        cutCommits += recorded;
        EXPECT_TRUE(cut != MIXED || recorded) << "trial " << trial << ": a mix, no record";
        RecoverInterruptedRepair(kDecoderFolder, PayloadEntryNames());
        EXPECT_NE(Classify(prefix), MIXED) << "trial " << trial;
        EXPECT_TRUE(Leftovers(prefix).empty()) << "trial " << trial;
    }
    std::printf("%d kills: %d left the old decoders, %d the new, %d a commit to undo\n", kTrials,
                seen[ALL_OLD], seen[ALL_NEW], cutCommits);
#endif
}

// A build of placeholders never puts one over a file that isn't one of its own: a real
// decoder stays, reported as kept, and the run says it is incomplete. An empty file and a
// placeholder cut short are its own to replace.
TEST(RepairTransactionTest, APlaceholderBuildKeepsARealDecoder) {
    if (!OwnPayloadManifest().placeholder)
        GTEST_SKIP() << "this build carries a distributor's decoders, not placeholders";
    TempWinePrefix prefix;
    TempWinePrefix::MakeDirs(Below(prefix, "/Rpl/Codecs"));
    const std::string real = std::string("MZ\x90\0\3\0\0\0", 8) + "a real decoder";
    TempWinePrefix::WriteFile(Below(prefix, "/Rpl/Codecs/cook.dll"), real);
    TempWinePrefix::WriteFile(Below(prefix, "/Rpl/Codecs/sipr.dll"), "");
    TempWinePrefix::WriteFile(Below(prefix, "/pncrt.dll"), Carried("pncrt.dll").substr(0, 30));

    const RunReport report = Repair();
    const RunOutcome outcome = JudgeRun(report, DetectInstallation(kDecoderFolder));
    EXPECT_TRUE(report.placeholderPayload);
    EXPECT_TRUE(report.committed);
    EXPECT_EQ(outcome.verdict, VERDICT_KEPT);
    EXPECT_EQ(outcome.keptCount, 1);
    for (const ItemOutcome& item : report.items)
        EXPECT_EQ(item.result, item.name == "Rpl/Codecs/cook.dll" ? ITEM_KEPT : ITEM_DONE)
            << item.name;
    EXPECT_EQ(TempWinePrefix::ReadFile(Below(prefix, "/Rpl/Codecs/cook.dll")), real);
    EXPECT_EQ(TempWinePrefix::ReadFile(Below(prefix, "/Rpl/Codecs/sipr.dll")),
              Carried("Rpl/Codecs/sipr.dll"));
    EXPECT_EQ(TempWinePrefix::ReadFile(Below(prefix, "/pncrt.dll")), Carried("pncrt.dll"));
}

// The commit record lies in a folder others can write to: one that names places outside the
// folder, or isn't a record at all, leads no file anywhere, and is only removed.
TEST(RepairTransactionTest, AForgedCommitRecordMovesNothing) {
    TempWinePrefix prefix;
    InstallOld(prefix);
    TempWinePrefix::WriteFile(prefix.HostPath("users/Public/outside.txt"), "canary");
    TempWinePrefix::WriteFile(Below(prefix, "/~sv00000001.tmp"), "staged?");
    const char* const forged[] = {
        "sonvira commit 1\n~sv00000001.tmp\t\t..\\outside.txt\n",
        "sonvira commit 1\n~sv00000001.tmp\t..\\x\tRevavirOdavIV.dll\n",
        "sonvira commit 1\n~sv00000001.tmp\t\tC:\\Users\\Public\\outside.txt\n",
        "not a record at all",
    };
    for (const char* text : forged) {
        SCOPED_TRACE(text);
        TempWinePrefix::WriteFile(Below(prefix, std::string("/") + kCommitJournalName), text);
        const auto before = Snapshot(prefix.HostPath("users/Public"));
        RecoverInterruptedRepair(kDecoderFolder, PayloadEntryNames());
        auto after = Snapshot(prefix.HostPath("users/Public"));
        EXPECT_EQ(TempWinePrefix::ReadFile(prefix.HostPath("users/Public/outside.txt")), "canary");
        EXPECT_EQ(Classify(prefix), ALL_OLD);
        EXPECT_FALSE(TempWinePrefix::Exists(Below(prefix, std::string("/") + kCommitJournalName)));
        TempWinePrefix::WriteFile(Below(prefix, "/~sv00000001.tmp"), "staged?");
    }
}

}  // namespace
