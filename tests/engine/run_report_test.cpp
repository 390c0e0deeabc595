// Run reports: what a repair or restore says it did, item by item, and the verdict on it,
// on setups where the work can't be done as well as where it can.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Detection.h"
#include "Helper.h"
#include "engine_fixture.h"
#include "fixture_calls.h"
#include "repair_obstacles.h"
#include "scoped_mount.h"

namespace {

// The module that carries the program's resources: the test program itself.
HMODULE Executable() { return GetModuleHandleW(nullptr); }

// Report and outcome travel together because outcome.failedItem is an index into report.items; on
// its own the outcome could not name the item.
struct Judged {
    RunReport report;
    RunOutcome outcome;
    int calls = 0;
};

// Detection runs after the repair has finished, so the verdict weighs what the report says against
// the state the folder was really left in.
Judged RepairAndJudge() {
    Judged run;
    run.report =
        CHelper(Executable()).RepairWithOutcomes(kDecoderFolder, [&](const ItemOutcome& item) {
            // Counted before the comparison, so item.current is expected to start at 1 and rise by
            // one per call, with no item skipped or reported twice.
            ++run.calls;
            EXPECT_EQ(item.current, run.calls);
        });
    run.outcome = JudgeRun(run.report, DetectInstallation(kDecoderFolder));
    return run;
}

Judged RestoreAndJudge() {
    Judged run;
    run.report =
        CHelper().RestoreWithOutcomes(kDecoderFolder, [&](const ItemOutcome&) { ++run.calls; });
    // The detection result is a fixed value here, not a look at the folder, so the differences
    // between two restores' verdicts come from their reports.
    run.outcome = JudgeRun(run.report, DetectionResult{true, false});
    return run;
}

// A negative failedItem means that no item failed; the empty string then stands for it, and items
// is not indexed.
std::string ItemName(const Judged& run) {
    return run.outcome.failedItem < 0 ? "" : run.report.items[run.outcome.failedItem].name;
}

TEST(RunReportTest, RepairIntoAFreshFolderSucceeds) {
    TempWinePrefix prefix;
    const Judged run = RepairAndJudge();
    EXPECT_EQ(run.report.stop, VERDICT_SUCCEEDED);
    ASSERT_EQ(run.report.items.size(), 14u);
    for (const ItemOutcome& item : run.report.items) EXPECT_EQ(item.result, ITEM_DONE) << item.name;
    EXPECT_EQ(run.calls, 14);
    EXPECT_TRUE(run.outcome.Succeeded());
    EXPECT_EQ(run.outcome.failedItem, -1);
}

// Each setup in which a repair can't do its work ends with the reason, never with success.
TEST(RunReportTest, RepairThatCannotWriteSaysWhy) {
    struct Expected {
        RunVerdict verdict;
        int calls;  // -1: up to the item that failed, where the run stops
        std::string failedItem;
    };
    const std::map<RepairObstacleKind, Expected> expected = {
        {OBSTACLE_NO_PREFIX, {VERDICT_NO_DRIVE_C, 0, ""}},
        {OBSTACLE_ONLY_DRIVE_C, {VERDICT_FOLDER_UNUSABLE, 0, ""}},
        {OBSTACLE_NO_USER_FOLDER, {VERDICT_LOCK_UNAVAILABLE, 0, ""}},  // the lock's place
        {OBSTACLE_FOLDER_A_FILE, {VERDICT_FOLDER_UNUSABLE, 0, ""}},
        {OBSTACLE_FOLDER_A_LINK, {VERDICT_FOLDER_UNUSABLE, 0, ""}},
        {OBSTACLE_RPL_A_FILE, {VERDICT_ITEM_FAILED, 3, "Rpl/"}},
        {OBSTACLE_PUBLIC_READ_ONLY, {VERDICT_FOLDER_UNUSABLE, 0, ""}},
        {OBSTACLE_DISK_FILLS_UP, {VERDICT_DISK_FULL, -1, ""}},
    };
    for (const RepairObstacle& obstacle : RepairObstacles()) {
        SCOPED_TRACE(obstacle.what);
        const Expected& c = expected.at(obstacle.kind);
        TempWinePrefix prefix;
        std::unique_ptr<ScopedTmpfs> mount;
        if (!SetUpObstacle(obstacle, prefix, mount)) continue;
        const Judged run = RepairAndJudge();
        EXPECT_EQ(run.outcome.verdict, c.verdict);
        EXPECT_FALSE(run.outcome.Succeeded());
        const int calls = c.calls >= 0 ? c.calls : run.outcome.failedItem + 1;
        EXPECT_EQ(run.calls, calls);
        EXPECT_EQ(static_cast<int>(run.report.items.size()), calls);
        if (!c.failedItem.empty()) {
            EXPECT_EQ(ItemName(run), c.failedItem);
        }
        if (c.verdict == VERDICT_DISK_FULL) {
            // Entries are staged several at a time, so any of them may be the one that
            // finds the disk full.
            ASSERT_GE(run.outcome.failedItem, 0);
            EXPECT_EQ(run.report.items[run.outcome.failedItem].result, ITEM_DISK_FULL);
        }
        if (c.verdict == VERDICT_NO_DRIVE_C) {
            EXPECT_EQ(run.report.prefixHostPath, prefix.Root());
            EXPECT_FALSE(TempWinePrefix::Exists(prefix.Root())) << "nothing made";
        }
        mount.reset();
    }
}

// Entries listed under aliases (names no Windows file can have) are reported as what became
// of them: what couldn't go is "not deleted", however its alias reads afterwards.
TEST(RunReportTest, RestoreReportsAliasedItemsThatStayed) {
#ifdef _WIN32
    GTEST_SKIP() << "such names can only be made from the Linux side, not by a Windows program";
#endif
    TempWinePrefix prefix;
    const std::string folder = prefix.HostPath(kDecoderHostFolder);
    TempWinePrefix::MakeDirs(folder + "/dir?x");
    TempWinePrefix::WriteFile(folder + "/dir?x/a*b.dll", "read-only, aliased");
    TempWinePrefix::WriteFile(folder + "/c|d.dll", "aliased");
    ASSERT_EQ(chmod((folder + "/dir?x/a*b.dll").c_str(), 0444), 0);

    Judged run = RestoreAndJudge();
    ASSERT_EQ(run.report.items.size(), 3u);
    int stayed = 0;
    for (const ItemOutcome& item : run.report.items)
        if (item.result == ITEM_NOT_DELETED) ++stayed;
    EXPECT_EQ(stayed, 2) << "the read-only file and the folder that holds it";
    EXPECT_EQ(run.report.leftBehind, 2);
    EXPECT_TRUE(TempWinePrefix::Exists(folder + "/dir?x/a*b.dll"));
    EXPECT_FALSE(TempWinePrefix::Exists(folder + "/c|d.dll"));

    ASSERT_EQ(chmod((folder + "/dir?x/a*b.dll").c_str(), 0644), 0);
    run = RestoreAndJudge();
    ASSERT_EQ(run.report.items.size(), 2u);
    for (const ItemOutcome& item : run.report.items) EXPECT_EQ(item.result, ITEM_DONE) << item.name;
    EXPECT_EQ(run.report.leftBehind, 0);
}

TEST(RunReportTest, RestoreCountsWhatStayed) {
    TempWinePrefix prefix;
    InstallDecoders(prefix.HostPath(kDecoderHostFolder));
    TempWinePrefix::MakeDirs(prefix.HostPath(std::string(kDecoderHostFolder) + "/.keep/inner"));
    ASSERT_EQ(
        chmod(prefix.HostPath(std::string(kDecoderHostFolder) + "/Rpl/Codecs/cook.dll").c_str(),
              0444),
        0);
    Judged run = RestoreAndJudge();
    EXPECT_EQ(run.outcome.verdict, VERDICT_LEFT_BEHIND);
    EXPECT_EQ(run.outcome.leftCount, 3) << "cook.dll, Rpl\\Codecs and Rpl";
    EXPECT_EQ(run.calls, 14);
    // The failed item is the file that refused to go, not one of the two folders it keeps from
    // being empty. Restore names items with backslashes, repair with forward slashes.
    EXPECT_EQ(ItemName(run), ".\\Rpl\\Codecs\\cook.dll");

    // Once the file may go, a second restore empties the folder; the dot-folder stays by
    // design and doesn't count.
    ASSERT_EQ(
        chmod(prefix.HostPath(std::string(kDecoderHostFolder) + "/Rpl/Codecs/cook.dll").c_str(),
              0644),
        0);
    run = RestoreAndJudge();
    EXPECT_TRUE(run.outcome.Succeeded());
    // Just the three leftovers of the first run are visited: 14 calls then, 3 now.
    EXPECT_EQ(run.calls, 3);
    EXPECT_TRUE(
        TempWinePrefix::Exists(prefix.HostPath(std::string(kDecoderHostFolder) + "/.keep/inner")));
}

// Wine's rule: a prefix that belongs to another user is not ours to change. Neither run
// touches anything in it, and each says why.
TEST(RunReportTest, APrefixOwnedByAnotherUserIsLeftAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows drive C: is the system's, with no Wine prefix to own";
#else
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the prefix to another uid";
    TempWinePrefix prefix;
    InstallDecoders(prefix.HostPath(kDecoderHostFolder));
    TempWinePrefix::WriteFile(prefix.HostPath(std::string(kDecoderHostFolder) + "/Rpl/extra"), "x");
    const auto before = Snapshot(prefix.Root());
    ASSERT_EQ(chown(prefix.Root().c_str(), 4242, 4242), 0);

    for (const Judged& run : {RepairAndJudge(), RestoreAndJudge()}) {
        EXPECT_EQ(run.report.stop, VERDICT_PREFIX_NOT_MINE);
        EXPECT_EQ(run.outcome.verdict, VERDICT_PREFIX_NOT_MINE);
        EXPECT_EQ(run.calls, 0);
        EXPECT_EQ(run.report.prefixHostPath, prefix.Root());
    }
    EXPECT_EQ(Snapshot(prefix.Root()), before);
    ASSERT_EQ(chown(prefix.Root().c_str(), 0, 0), 0);
#endif
}

}  // namespace
