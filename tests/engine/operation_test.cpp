// Worker runs: started on their own detached threads, independent of each other, and a
// thread that can't be made reported as a run that didn't start.
#ifndef _WIN32
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Operation.h"
#include "engine_fixture.h"

namespace {

using namespace std::chrono_literals;

// What the runs report, shared with their threads, which may outlive a failed test.
struct RunLog {
    std::mutex mutex;
    std::condition_variable changed;
    int callsA = 0, callsB = 0;
    bool finishedA = false, finishedB = false;
    bool releaseA = false;
    std::thread::id threadA, threadB;

    template <class Predicate>
    bool WaitFor(Predicate done) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 20s, done);
    }
};

TEST(StartOperationTest, TwoRunsGoOnTheirOwnThreadsWithoutWaitingForEachOther) {
    TempWinePrefix prefix;
    const std::string folderA = "C:\\Users\\Public\\a", folderB = "C:\\Users\\Public\\b";
    for (const char* name : {"a", "b"}) {
        TempWinePrefix::MakeDirs(prefix.HostPath(std::string("users/Public/") + name));
        TempWinePrefix::WriteFile(prefix.HostPath(std::string("users/Public/") + name + "/1"), "");
        TempWinePrefix::WriteFile(prefix.HostPath(std::string("users/Public/") + name + "/2"), "");
    }
    auto log = std::make_shared<RunLog>();
    CHelper engine;

    // Run A holds its first call until released; run B must get through all the same.
    ItemCallback progressA = [log](const ItemOutcome&) {
        std::unique_lock<std::mutex> lock(log->mutex);
        log->threadA = std::this_thread::get_id();
        ++log->callsA;
        log->changed.notify_all();
        log->changed.wait_for(lock, 20s, [&] { return log->releaseA; });
    };
    ItemCallback progressB = [log](const ItemOutcome&) {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->threadB = std::this_thread::get_id();
        ++log->callsB;
    };
    // Each run's last word comes once its operation has returned, with its report judged.
    auto ended = [log](bool RunLog::*finished) {
        return [log, finished](FinishedRun run) {
            std::lock_guard<std::mutex> lock(log->mutex);
            (*log).*finished = run.report.items.size() == 2 && run.report.leftBehind == 0 &&
                               run.outcome.Succeeded();
            log->changed.notify_all();
        };
    };

    ASSERT_TRUE(StartOperation(engine, &CHelper::RestoreWithOutcomes, folderA, PayloadManifest(),
                               progressA, ended(&RunLog::finishedA)));
    ASSERT_TRUE(log->WaitFor([&] { return log->callsA == 1; }));
    ASSERT_TRUE(StartOperation(engine, &CHelper::RestoreWithOutcomes, folderB, PayloadManifest(),
                               progressB, ended(&RunLog::finishedB)));
    EXPECT_TRUE(log->WaitFor([&] { return log->finishedB; })) << "run B waited for run A";
    {
        std::lock_guard<std::mutex> lock(log->mutex);
        EXPECT_EQ(log->callsA, 1);
        log->releaseA = true;
        log->changed.notify_all();
    }
    ASSERT_TRUE(log->WaitFor([&] { return log->finishedA; }));

    std::lock_guard<std::mutex> lock(log->mutex);
    EXPECT_EQ(log->callsA, 2);
    EXPECT_EQ(log->callsB, 2);
    EXPECT_NE(log->threadA, std::this_thread::get_id());
    EXPECT_NE(log->threadB, std::this_thread::get_id());
    EXPECT_NE(log->threadA, log->threadB);
}

// A run ends where it ran: judged against the folder as it is afterwards, and an item
// callback that gives the run up ends it there, the remaining items unhandled.
TEST(RunToEndTest, JudgesTheRunAndEndsOneGivenUpByItsItemCallback) {
    TempWinePrefix prefix;
    const HMODULE executable = GetModuleHandleW(nullptr);
    const PayloadManifest& payload = OwnPayloadManifest();
    const FinishedRun repaired = RunToEnd(
        CHelper(executable), &CHelper::RepairWithOutcomes, kDecoderFolder,
        [](const ItemOutcome&) {}, payload);
    EXPECT_TRUE(repaired.afterwards.complete);
    EXPECT_TRUE(repaired.outcome.Succeeded());

    struct {
        const char* what;
        EngineOperation operation;
    } const cases[] = {
        {"repair", &CHelper::RepairWithOutcomes},
        {"restore", &CHelper::RestoreWithOutcomes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        const FinishedRun run = RunToEnd(
            CHelper(executable), c.operation, kDecoderFolder,
            [&](const ItemOutcome&) {
                ++calls;
                throw RunAbandoned();
            },
            payload);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(run.report.stop, VERDICT_ABANDONED);
        EXPECT_EQ(run.report.folder, kDecoderFolder);
        EXPECT_EQ(run.outcome.verdict, VERDICT_ABANDONED);
        // A repair given up leaves the folder as it was: complete; a restore has removed
        // its first item.
        EXPECT_EQ(run.afterwards.complete, c.operation == &CHelper::RepairWithOutcomes);
    }
}

// In a child process allowed no further threads (RLIMIT_NPROC 0, as an unprivileged user so
// the limit applies), StartOperation must return false, throw nothing and call nothing.
TEST(StartOperationTest, ThreadThatCannotBeCreatedIsReportedAndNothingRuns) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no fork and no limit on a process's threads (setrlimit)";
#else
    TempWinePrefix prefix;
    TempWinePrefix::MakeDirs(prefix.HostPath(kDecoderHostFolder));
    TempWinePrefix::WriteFile(prefix.HostPath(std::string(kDecoderHostFolder) + "/x"), "stays");

    enum { kReported = 0, kStarted = 1, kThrew = 2, kCalled = 3, kNoLimit = 4 };
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(kNoLimit);
        }
        const rlimit none = {0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(kNoLimit);
        bool called = false;
        CHelper engine;
        try {
            bool started = StartOperation(
                engine, &CHelper::RestoreWithOutcomes, kDecoderFolder, PayloadManifest(),
                [&](const ItemOutcome&) { called = true; }, [&](FinishedRun) { called = true; });
            if (started) _exit(kStarted);
        } catch (...) {
            _exit(kThrew);
        }
        _exit(called ? kCalled : kReported);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoLimit) GTEST_SKIP() << "cannot limit threads here";
    EXPECT_EQ(WEXITSTATUS(status), kReported)
        << "1: started anyway, 2: threw, 3: called the callback";
    EXPECT_EQ(TempWinePrefix::ReadFile(prefix.HostPath(std::string(kDecoderHostFolder) + "/x")),
              "stays");
#endif
}

}  // namespace
