// The main window's controller on the real layout: status pages, clicks, the run cycle,
// the progress label, the site links, the day count and the repair date.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "main_dlg_fixture.h"
#include "Settings.h"
#ifndef _WIN32
#include "platform_testing.h"
#endif

namespace {

const std::wstring kRepairPrefix = L"正在进行修复：释放";
const std::wstring kRestorePrefix = L"正在进行还原：删除";

TEST(MainDlgFolder, FollowsTheReportedVersion) {
#ifdef _WIN32
    GTEST_SKIP() << "the version is the system's own on Windows; the stand-in's can be set";
#else
    struct Case {
        DWORD major, minor;
        const char* folder;
    } cases[] = {
        {5, 1, "C:\\Documents and Settings\\All Users\\rurez"},
        {6, 0, "C:\\Users\\Public\\rurez"},
        {6, 2, "C:\\Users\\Public\\rurez"},
        {10, 0, "C:\\Users\\Public\\rurez"},
    };
    for (const Case& c : cases) {
        PlatformSetReportedVersion(c.major, c.minor);
        CMainDlg dlg;
        EXPECT_EQ(dlg.PreferredFolder(), c.folder) << c.major << "." << c.minor;
    }
    PlatformSetReportedVersion(6, 2);
#endif
}

TEST_F(MainDlgTest, DetectionPicksTheStatusPage) {
    struct Case {
        int installed;  // codec files present; -1: no folder at all
        int page;
    } cases[] = {{-1, 3}, {12, 1}, {11, 2}, {0, 2}};
    for (const Case& c : cases) {
        RemoveCodecFolder();
        if (c.installed >= 0) InstallCodecs(c.installed);
        Open();
        EXPECT_EQ(Pages(), std::make_pair(c.page, 0)) << c.installed << " files";
        EXPECT_EQ(dlg_->GetWindowClassName(), std::wstring(L"UIMainFrame"));
        Close();
    }
}

// Repair from "not found", restore from "repair finished", repair again from "restore
// finished": every page of the cycle, the files on disk and the repair date.
TEST_F(MainDlgTest, RepairRestoreRepairCycle) {
    Open();
    ASSERT_EQ(Pages(), std::make_pair(3, 0));
    const long long before = std::time(nullptr);

    Click(L"repairbtn");
    EXPECT_EQ(Pages(), std::make_pair(4, 1));
    ASSERT_TRUE(WaitForPages(5, 2));
    ASSERT_TRUE(WaitForRunsToEnd());
    EXPECT_EQ(CodecsOnDisk(), 12);
    EXPECT_EQ(Text(L"repair-progress"), kRepairPrefix + L"Rpl/Codecs/ralf.dll");
    const long long recorded = ReadLastRepairTime();
    EXPECT_GE(recorded, before);
    EXPECT_LE(recorded, static_cast<long long>(std::time(nullptr)));

    ASSERT_TRUE(WriteTimeSetting("LastUpdate", 1234567));
    Click(L"rerestorebtn");
    EXPECT_EQ(Pages(), std::make_pair(6, 3));
    ASSERT_TRUE(WaitForPages(7, 4));
    ASSERT_TRUE(WaitForRunsToEnd());
    EXPECT_EQ(CodecsOnDisk(), 0);
    struct stat info;
    EXPECT_EQ(lstat(CodecFolder().c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(Text(L"restore-progress").rfind(kRestorePrefix + L".\\", 0), 0u);
    EXPECT_EQ(ReadLastRepairTime(), 1234567) << "a restore records no repair";

    Click(L"rerepairbtn");
    EXPECT_EQ(Pages(), std::make_pair(4, 1));
    EXPECT_EQ(Text(L"repair-progress"), L"准备就绪，修复即将开始")
        << "a new run starts from the layout's text";
    ASSERT_TRUE(WaitForPages(5, 2));
    ASSERT_TRUE(WaitForRunsToEnd());
    EXPECT_EQ(CodecsOnDisk(), 12);
}

TEST_F(MainDlgTest, EachStatusPageStartsItsRun) {
    struct Case {
        int installed;
        int statusPage;
        LPCWSTR button;
        std::pair<int, int> running, finished;
        int filesAfter;
    } cases[] = {
        {12, 1, L"restorebtn", {6, 3}, {7, 4}, 0},
        {5, 2, L"reinstallbtn", {4, 1}, {5, 2}, 12},
    };
    for (const Case& c : cases) {
        RemoveCodecFolder();
        InstallCodecs(c.installed);
        Open();
        ASSERT_EQ(Page(L"tab_status"), c.statusPage);
        Click(c.button);
        EXPECT_EQ(Pages(), c.running);
        EXPECT_TRUE(WaitFor([&] { return Pages() == c.finished; }));
        EXPECT_TRUE(WaitForRunsToEnd());
        EXPECT_EQ(CodecsOnDisk(), c.filesAfter);
        Close();
    }
}

// "finishbtn" and "checkbtn" are not in the layout; a layout that had them would send
// their clicks like this.
TEST_F(MainDlgTest, FinishAndCheckButtons) {
    InstallCodecs(12);
    Open();
    CButtonUI finish, check;
    finish.SetName(L"finishbtn");
    check.SetName(L"checkbtn");

    Send(&finish);
    EXPECT_EQ(Pages(), std::make_pair(0, 0));
    Click(L"repairbtn");  // the first one in the layout is page 0's
    EXPECT_EQ(Pages(), std::make_pair(4, 1));
    ASSERT_TRUE(WaitForPages(5, 2));
    ASSERT_TRUE(WaitForRunsToEnd());

    Send(&check);
    EXPECT_EQ(Pages(), std::make_pair(1, 2)) << "detection again; progress stays";
    ::unlink((CodecFolder() + "/pncrt.dll").c_str());
    Send(&check);
    EXPECT_EQ(Pages(), std::make_pair(2, 2));
}

TEST_F(MainDlgTest, OnlyExactClicksOnKnownNamesAct) {
    Open();
    CButtonUI cancel, stranger;
    cancel.SetName(L"cancelbtn");
    stranger.SetName(L"somebtn");
    Send(Find(L"repairbtn"), L"Click");
    Send(Find(L"repairbtn"), L"setfocus");
    Send(nullptr);
    Send(&cancel);
    Send(&stranger);
    CPaintManagerUI::ProcessPendingMessages();
    EXPECT_EQ(Pages(), std::make_pair(3, 0));
    EXPECT_EQ(RunsUnderWayForTesting(), parkedRuns_);
}

// Each end-of-run message moves both tabs one page on, as long as there is a next page.
TEST_F(MainDlgTest, OperationDoneStepsUntilTheLastPages) {
    Open();
    const std::pair<int, int> steps[] = {{4, 1}, {5, 2}, {6, 3}, {7, 4}, {7, 4}, {7, 4}};
    for (const auto& expected : steps) {
        dlg_->PostMessageW(WM_OPERATION_DONE, 0, 0);
        CPaintManagerUI::ProcessPendingMessages();
        EXPECT_EQ(Pages(), expected);
    }
}

TEST_F(MainDlgTest, LabelShowsPrefixAndName) {
    Open();
    struct Case {
        CMainDlg::OperatorType type;
        std::string name;
        LPCWSTR label;
        std::wstring shown;
    } cases[] = {
        {CMainDlg::OPERATOR_REPAIR, "Rpl/Codecs/cook.dll", L"repair-progress",
         kRepairPrefix + L"Rpl/Codecs/cook.dll"},
        {CMainDlg::OPERATOR_REPAIR, "Rpl/", L"repair-progress", kRepairPrefix + L"Rpl/"},
        {CMainDlg::OPERATOR_RESTORE, ".\\Rpl\\Codecs\\cook.dll", L"restore-progress",
         kRestorePrefix + L".\\Rpl\\Codecs\\cook.dll"},
        {CMainDlg::OPERATOR_REPAIR, "", L"repair-progress", kRepairPrefix},
        // 中文解码器.dll in code page 936
        {CMainDlg::OPERATOR_RESTORE, ".\\\xD6\xD0\xCE\xC4\xBD\xE2\xC2\xEB\xC6\xF7.dll",
         L"restore-progress", kRestorePrefix + L".\\中文解码器.dll"},
#ifdef _WIN32
        // Bytes that are no code page 936 text, as the system's own conversion shows them
        // (Wine's): 0xFF as U+F8F5, a lead byte without its trail byte as '?', together with
        // the byte after it.
        {CMainDlg::OPERATOR_REPAIR,
         "a\xFF"
         "b\x81",
         L"repair-progress",
         kRepairPrefix + L"a\xF8F5"
                         L"b?"},
        {CMainDlg::OPERATOR_REPAIR, "\x81\x20x.dll", L"repair-progress", kRepairPrefix + L"?x.dll"},
#else
        // Bytes that are no code page 936 text: each shows as U+FFFD, the rest stays.
        {CMainDlg::OPERATOR_REPAIR,
         "a\xFF"
         "b\x81",
         L"repair-progress",
         kRepairPrefix + L"a\xFFFD"
                         L"b\xFFFD"},
        {CMainDlg::OPERATOR_REPAIR, "\x81\x20x.dll", L"repair-progress",
         kRepairPrefix + L"\xFFFD x.dll"},
#endif
    };
    for (const Case& c : cases) {
        std::thread worker([&] { dlg_->OnProgress(c.type, 1, 5, c.name); });
        worker.join();
        EXPECT_NE(Text(c.label), c.shown) << "set on the UI thread only";
        CPaintManagerUI::ProcessPendingMessages();
        EXPECT_EQ(Text(c.label), c.shown);
    }
    EXPECT_EQ(Pages(), std::make_pair(3, 0)) << "labels change, pages don't";

    // The last call shows nothing and ends the run.
    const std::wstring before = Text(L"repair-progress");
    std::thread last([&] { dlg_->OnProgress(CMainDlg::OPERATOR_REPAIR, 5, 5, "sipr.dll"); });
    last.join();
    CPaintManagerUI::ProcessPendingMessages();
    EXPECT_EQ(Text(L"repair-progress"), before);
    EXPECT_EQ(Pages(), std::make_pair(4, 1));
}

TEST_F(MainDlgTest, OneItemRunChangesNoLabel) {
    InstallCodecs(12);
    Open();
    ASSERT_EQ(Page(L"tab_status"), 1);
    // Leave one item below the folder: the restore makes a single, last call.
    RemoveCodecFolder();
    TempWinePrefix::MakeDirs(CodecFolder());
    TempWinePrefix::WriteFile(CodecFolder() + "/only.dll", "x");
    Click(L"restorebtn");
    ASSERT_TRUE(WaitForPages(7, 4));
    ASSERT_TRUE(WaitForRunsToEnd());
    EXPECT_EQ(Text(L"restore-progress"), L"准备就绪，还原即将开始");
    EXPECT_FALSE(TempWinePrefix::Exists(CodecFolder() + "/only.dll"));
}

// Runs that report nothing bring the window back to the status page by detection.
TEST_F(MainDlgTest, RunWithoutCallsReturnsToStatus) {
    InstallCodecs(12);
    Open();
    ASSERT_EQ(Page(L"tab_status"), 1);
    RemoveCodecFolder();
    TempWinePrefix::MakeDirs(CodecFolder());  // empty: nothing to restore
    Click(L"restorebtn");
    EXPECT_EQ(Pages(), std::make_pair(6, 3));
    EXPECT_TRUE(WaitForPages(2, 0)) << "found but incomplete";
    EXPECT_TRUE(WaitForRunsToEnd());
}

TEST_F(MainDlgTest, RepairWithoutPayloadReturnsToStatus) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a module with the layout but without the payload; on Windows the "
                    "engine's runs without a payload are tested in repair_tests";
#else
    std::vector<ResourceEntry> entries;
    for (size_t i = 0; i < sonvira_executable_resources.count; ++i) {
        const ResourceEntry& e = sonvira_executable_resources.entries[i];
        if (!(e.typeName == nullptr && e.typeId == 10 && e.id == 200)) entries.push_back(e);
    }
    ASSERT_EQ(entries.size() + 1, sonvira_executable_resources.count);
    const ResourceModule withoutPayload{entries.data(), entries.size()};
    UseModule(ModuleFromResources(&withoutPayload));

    Open();
    Click(L"repairbtn");
    EXPECT_EQ(Pages(), std::make_pair(4, 1));
    EXPECT_TRUE(WaitForPages(3, 0));
    EXPECT_TRUE(WaitForRunsToEnd());
    EXPECT_EQ(ReadLastRepairTime(), 0) << "nothing repaired, nothing recorded";
    Close();
    UseModule(ProgramModule());
#endif
}

TEST_F(MainDlgTest, LinksOpenTheSitePages) {
#ifdef _WIN32
    GTEST_SKIP() << "ShellExecuteA opens the system's browser on Windows; the stand-in's "
                    "opener can be replaced";
#else
    const std::string log = prefix_.Root() + "/opened.txt";
    const std::string opener = prefix_.Root() + "/fake-opener";
    TempWinePrefix::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log + "'\n");
    ::chmod(opener.c_str(), 0755);
    PlatformSetOpener(opener.c_str());

    Open();
    const std::string expected[] = {
        std::string("http://") + SITE_HOST + "/help/?software",
        std::string("http://") + SITE_HOST + "/?software",
        std::string("http://") + SITE_HOST + "/support/?software",
    };
    LPCWSTR buttons[] = {L"help", L"official-website", L"support"};
    for (int i = 0; i < 3; ++i) {
        Click(buttons[i]);
        // The opener runs on its own; wait for its line before the next click.
        std::vector<std::string> lines;
        EXPECT_TRUE(WaitFor(
            [&] {
                std::istringstream in(TempWinePrefix::Exists(log) ? TempWinePrefix::ReadFile(log)
                                                                  : "");
                lines.clear();
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                return static_cast<int>(lines.size()) == i + 1;
            },
            5000));
        ASSERT_EQ(static_cast<int>(lines.size()), i + 1);
        EXPECT_EQ(lines[i], expected[i]);
    }
    EXPECT_EQ(Pages(), std::make_pair(3, 0));
    PlatformSetOpener(nullptr);
#endif
}

// Closing while a run is under way: the worker stops at its next call, never reaching the
// deleted window, and touches no more files.
TEST_F(MainDlgTest, CloseDuringRunStopsTheWorker) {
    // A pause far longer than any close may take on a loaded machine: a close that waited
    // for it would show as a wait of tens of seconds, not as a slow machine.
    SetProgressPauseForTesting(20000);
    Open();
    Click(L"repairbtn");
    ASSERT_TRUE(WaitFor([&] { return Text(L"repair-progress") != L"准备就绪，修复即将开始"; }));
    const auto started = std::chrono::steady_clock::now();
    Close();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "the pause doesn't hold the close up";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int written = CodecsOnDisk();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(CodecsOnDisk(), written);
    EXPECT_LT(written, 12);
    EXPECT_EQ(ReadLastRepairTime(), 0);
    // The parked worker keeps its run open for good.
    ++parkedRuns_;
    EXPECT_EQ(RunsUnderWayForTesting(), parkedRuns_);
    SetProgressPauseForTesting(0);
}

}  // namespace
