// One run per decoder folder: a run that finds another on its folder ends at once and says
// so, or waits for it with waitForOtherRun; other folders are not held up.
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Helper.h"
#include "RunLock.h"
#include "engine_fixture.h"

namespace {

using namespace std::chrono_literals;

HMODULE Executable() { return GetModuleHandleW(nullptr); }

TEST(RunLockTest, OneHolderAtATimeForEverySpellingOfAFolder) {
    TempWinePrefix prefix;
    const std::string path = RunLockPath(kDecoderFolder);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(RunLockPath("c:/users/public/RUREZ\\"), path);
    EXPECT_NE(RunLockPath("C:\\Users\\Public\\other"), path);
    {
        RunLock first, second;
        EXPECT_EQ(first.Take(path, false), RunLock::LOCK_TAKEN);
        EXPECT_EQ(second.Take(path, false), RunLock::LOCK_HELD_ELSEWHERE);
    }
    // Let go with its holder; the file stays for the next run.
    RunLock again;
    EXPECT_EQ(again.Take(path, false), RunLock::LOCK_TAKEN);
    EXPECT_EQ(RunLock().Take(prefix.HostPath("no/such/folder/run.lock"), false),
              RunLock::LOCK_UNAVAILABLE);
}

TEST(RunLockTest, ConcurrentRunsOnOneFolderRunOneAtATime) {
    TempWinePrefix prefix;
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false, release = false;
    // Run A holds its first item until released.
    auto first = std::async(std::launch::async, [&] {
        return CHelper(Executable()).RepairWithOutcomes(kDecoderFolder, [&](const ItemOutcome&) {
            std::unique_lock<std::mutex> lock(mutex);
            holding = true;
            changed.notify_all();
            changed.wait_for(lock, 20s, [&] { return release; });
        });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return holding; }));
    }
    // Two more on the same folder, a repair and a restore: each ends at once, touching
    // nothing, and says why.
    int calls = 0;
    auto count = [&](const ItemOutcome&) { ++calls; };
    for (const RunReport& other : {CHelper(Executable()).RepairWithOutcomes(kDecoderFolder, count),
                                   CHelper().RestoreWithOutcomes(kDecoderFolder, count)}) {
        EXPECT_EQ(other.stop, RUN_LOCKED);
        EXPECT_EQ(JudgeRun(other, DetectionResult()).verdict, VERDICT_LOCKED);
    }
    EXPECT_EQ(calls, 0);
    // One that waits starts once A has ended.
    CHelper patient(Executable());
    patient.waitForOtherRun = true;
    auto waiting = std::async(std::launch::async, [&] {
        return patient.RepairWithOutcomes(kDecoderFolder, [](const ItemOutcome&) {});
    });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout) << "it didn't wait";
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    const RunReport firstReport = first.get(), waitedReport = waiting.get();
    const DetectionResult afterwards = DetectInstallation(kDecoderFolder);
    EXPECT_TRUE(JudgeRun(firstReport, afterwards).Succeeded());
    EXPECT_TRUE(JudgeRun(waitedReport, afterwards).Succeeded());
}

}  // namespace
