// The main window's controller on the real layout: status pages, clicks, the run cycle,
// the progress label, the site links, the day count and the repair date.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include <functional>
#include <map>

#include "RunLock.h"
#include "RunOutcomeText.h"
#include "fixture_calls.h"
#include "main_dlg_fixture.h"
#include "repair_obstacles.h"
#include "scoped_mount.h"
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
        int installed;   // codec files present; -1: no folder at all
        bool emptyCook;  // cook.dll there but 0 bytes
        int page;
    } cases[] = {{-1, false, 3}, {12, false, 1}, {11, false, 2}, {0, false, 2}, {12, true, 2}};
    for (const Case& c : cases) {
        RemoveCodecFolder();
        if (c.installed >= 0) InstallCodecs(c.installed);
        if (c.emptyCook) TempWinePrefix::WriteFile(CodecFolder() + "/Rpl/Codecs/cook.dll", "");
        Open();
        EXPECT_EQ(Pages(), std::make_pair(c.page, 0))
            << c.installed << " files" << (c.emptyCook ? ", cook.dll empty" : "");
        EXPECT_EQ(dlg_->GetWindowClassName(), std::wstring(L"UIMainFrame"));
        Close();
    }
}

// The status circle says what a press does, what is wrong with the folder where it offers a
// repair, and which folder the window works on: its Windows path and, under Wine, where that
// lies on the host.
TEST_F(MainDlgTest, StatusCircleSaysWhatAPressDoes) {
#ifdef _WIN32
    // Drive C: is the system's own there: the folder has no other place to name.
    const std::wstring folder = L"C:\\Users\\Public\\rurez";
#else
    const std::wstring folder =
        L"C:\\Users\\Public\\rurez\n" + toolkit::Utf8ToWide(CodecFolder().c_str());
#endif
    // A build of placeholders says so there too.
    const std::wstring placeholder =
        OwnPayloadManifest().placeholder ? L"\n" + std::wstring(kPlaceholderBuildLine) : L"";
    struct Case {
        int installed;  // -1: no folder
        bool emptyCook;
        std::wstring lines;
    } cases[] = {
        {12, false, L"点击还原：删除解码器文件夹里的全部文件\n"},
        {-1, false, L"点击安装：新建解码器文件夹并写入全部文件\n"},
        {9, false,
         L"点击修复：重新写入全部解码器文件\n缺少 3 个文件：Rpl\\Codecs\\raac.dll、"
         L"Rpl\\Codecs\\ralf.dll、Rpl\\Codecs\\sipr.dll\n"},
        {12, true, L"点击修复：重新写入全部解码器文件\n已损坏 1 个文件：Rpl\\Codecs\\cook.dll\n"},
        {0, false,
         L"点击修复：重新写入全部解码器文件\n缺少 12 个文件：RevavirOdavIV.dll、pncrt.dll、"
         L"Rpl\\Codecs\\14_43260.dll、Rpl\\Codecs\\28_83260.dll 等\n"},
    };
    for (const Case& c : cases) {
        RemoveCodecFolder();
        if (c.installed >= 0) InstallCodecs(c.installed);
        if (c.emptyCook) TempWinePrefix::WriteFile(CodecFolder() + "/Rpl/Codecs/cook.dll", "");
        Open();
        EXPECT_EQ(Find(L"status-bg")->GetToolTip(), c.lines + folder + placeholder) << c.installed;
        Close();
    }
    // A finished repair offers a restore, and says so.
    Open();
    Click(L"repairbtn");
    ASSERT_TRUE(WaitForPages(5, 2));
    EXPECT_EQ(Find(L"status-bg")->GetToolTip(),
              L"点击还原：删除解码器文件夹里的全部文件\n" + folder + placeholder);
    ASSERT_TRUE(WaitForRunsToEnd());
    Close();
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

// The end-of-run message only says that a run's channel has news: without a run it changes
// nothing, whatever page shows.
TEST_F(MainDlgTest, AStrayEndMessageChangesNothing) {
    Open();
    for (int i = 0; i < 3; ++i) {
        dlg_->PostMessageW(WM_OPERATION_DONE, 0, 0);
        CPaintManagerUI::ProcessPendingMessages();
        EXPECT_EQ(Pages(), std::make_pair(3, 0));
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
        dlg_->OnProgress(c.type, 1, 5, c.name);
        EXPECT_EQ(Text(c.label), c.shown);
    }
    EXPECT_EQ(Pages(), std::make_pair(3, 0)) << "labels change, pages don't";

    // The last item shows nothing: the outcome follows it.
    const std::wstring before = Text(L"repair-progress");
    dlg_->OnProgress(CMainDlg::OPERATOR_REPAIR, 5, 5, "sipr.dll");
    EXPECT_EQ(Text(L"repair-progress"), before);
    EXPECT_EQ(Pages(), std::make_pair(3, 0));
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

// A restore with nothing to remove has done its work; one whose folder went meanwhile makes
// no call and says why, on the page by detection.
TEST_F(MainDlgTest, RestoresWithoutCalls) {
    InstallCodecs(12);
    Open();
    ASSERT_EQ(Page(L"tab_status"), 1);
    RemoveCodecFolder();
    TempWinePrefix::MakeDirs(CodecFolder());  // empty: nothing to restore
    Click(L"restorebtn");
    EXPECT_EQ(Pages(), std::make_pair(6, 3));
    EXPECT_TRUE(WaitForPages(7, 4));
    EXPECT_TRUE(WaitForRunsToEnd());

    RemoveCodecFolder();
    Click(L"rerestorebtn");
    EXPECT_TRUE(WaitForPages(3, 3)) << "not found";
    EXPECT_TRUE(WaitForRunsToEnd());
    EXPECT_EQ(Text(L"restore-progress"), L"还原失败：找不到文件夹 C:\\Users\\Public\\rurez");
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
    EXPECT_TRUE(WaitForPages(3, 1));
    EXPECT_TRUE(WaitForRunsToEnd());
    EXPECT_EQ(Text(L"repair-progress"), L"修复失败：程序内的解码器包缺失或已损坏");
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

// Setups in which a repair can't do its work: each ends on the page detection gives, with
// a line that names the failure, and records no repair.
TEST_F(MainDlgTest, FailedRepairsSayWhy) {
    struct Expected {
        std::pair<int, int> pages;
        std::wstring line;  // empty: only its beginning is known (the prefix's path)
        std::wstring lineStart;
    };
    const std::wstring cannotMake = L"修复失败：无法创建文件夹 C:\\Users\\Public\\rurez";
    const std::map<RepairObstacleKind, Expected> expected = {
        {OBSTACLE_NO_PREFIX, {{3, 1}, L"", L"修复失败：找不到 Wine 前缀 /"}},
        {OBSTACLE_ONLY_DRIVE_C, {{3, 1}, cannotMake, L""}},
        {OBSTACLE_NO_USER_FOLDER,
         {{3, 1}, L"修复失败：找不到 AppData\\Local 文件夹，无法锁定", L""}},
        {OBSTACLE_FOLDER_A_FILE, {{2, 1}, cannotMake, L""}},
        // a link is no decoder folder, to status as to repair and restore
        {OBSTACLE_FOLDER_A_LINK, {{3, 1}, cannotMake, L""}},
        {OBSTACLE_RPL_A_FILE, {{2, 1}, L"修复失败：无法写入 Rpl", L""}},
        {OBSTACLE_PUBLIC_READ_ONLY, {{3, 1}, cannotMake, L""}},
        // the folder the run made went again with what it had staged
        {OBSTACLE_DISK_FILLS_UP, {{3, 1}, L"修复失败：磁盘空间不足", L""}},
    };
    for (const RepairObstacle& obstacle : RepairObstacles()) {
        SCOPED_TRACE(obstacle.what);
        const Expected& c = expected.at(obstacle.kind);
        TempWinePrefix prefix;  // in place of the fixture's, for this case alone
        std::unique_ptr<ScopedTmpfs> mount;
        if (!SetUpObstacle(obstacle, prefix, mount)) continue;
        const int64_t recorded = ReadLastRepairTime();
        Open();
        Click(L"repairbtn");
        EXPECT_TRUE(WaitForRunsToEnd());
        EXPECT_TRUE(WaitFor([&] { return Pages() == c.pages; })) << Pages().first;
        if (!c.line.empty()) {
            EXPECT_EQ(Text(L"repair-progress"), c.line);
        } else {
            EXPECT_EQ(Text(L"repair-progress").rfind(c.lineStart, 0), 0u);
        }
        EXPECT_EQ(ReadLastRepairTime(), recorded) << "a failed repair records nothing";
        Close();
        mount.reset();
    }
}

// While another run (another window, a command line) holds the folder, a repair ends at once
// with its line, drawn as a failure, and shows no item.
TEST_F(MainDlgTest, ARepairWhileAnotherRunsSaysSoAtOnce) {
    Open();
    RunLock other;
    ASSERT_EQ(other.Take(RunLockPath(dlg_->PreferredFolder()), false), RunLock::LOCK_TAKEN);
    Click(L"repairbtn");
    EXPECT_TRUE(WaitForRunsToEnd());
    EXPECT_TRUE(WaitForPages(3, 1));
    EXPECT_EQ(Text(L"repair-progress"), L"修复失败：另一个修复或还原正在进行");
    auto* label = dynamic_cast<CLabelUI*>(Find(L"repair-progress"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetTextColor(), kTroubleTextColor);
    EXPECT_FALSE(TempWinePrefix::Exists(CodecFolder()));
    Close();
}

TEST_F(MainDlgTest, RestoreThatLeavesItemsSaysHowMany) {
    InstallCodecs(12);
    ASSERT_EQ(::chmod((CodecFolder() + "/Rpl/Codecs/cook.dll").c_str(), 0444), 0);
    Open();
    Click(L"restorebtn");
    EXPECT_TRUE(WaitForRunsToEnd());
    EXPECT_TRUE(WaitForPages(2, 3)) << "cook.dll alone stays: found, incomplete";
    EXPECT_EQ(Text(L"restore-progress"), L"还原未完成：3 项未能删除");
}

// Names that have no Windows form (not code page 936 text, a trailing dot) may or may not
// be removable through the listing; either way the window tells the truth about what
// stayed on disk.
TEST_F(MainDlgTest, RestoreNeverSaysDoneWhileSomethingStayed) {
    InstallCodecs(12);
    TempWinePrefix::WriteFile(CodecFolder() + "/bad\xff.dll", "x");
    TempWinePrefix::WriteFile(CodecFolder() + "/Rpl/trailing.", "x");
    Open();
    Click(L"restorebtn");
    EXPECT_TRUE(WaitForRunsToEnd());
    EXPECT_TRUE(WaitFor([&] { return Page(L"tab_status") != 6; }));
    int left = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CodecFolder())) {
        (void)entry;
        ++left;
    }
    if (left == 0) {
        EXPECT_EQ(Pages(), std::make_pair(7, 4));
    } else {
        EXPECT_EQ(Pages(), std::make_pair(2, 3));
        EXPECT_EQ(Text(L"restore-progress"),
                  L"还原未完成：" + std::to_wstring(left) + L" 项未能删除");
    }
}

// Wine's rule: a prefix that belongs to another user is left alone. Both runs touch
// nothing there, not even the settings folder, and say why.
TEST_F(MainDlgTest, APrefixOfAnotherUserIsLeftAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows drive C: is the system's, with no Wine prefix to own";
#else
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the prefix to another uid";
    InstallCodecs(12);
    RemoveSettings();
    ASSERT_EQ(::chown(prefix_.Root().c_str(), 4242, 4242), 0);
    const std::wstring line = L"Wine 前缀 " +
                              std::wstring(prefix_.Root().begin(), prefix_.Root().end()) +
                              L" 不属于当前用户";
    Open();
    ASSERT_EQ(Pages(), std::make_pair(1, 0)) << "detection only reads";
    Click(L"restorebtn");
    EXPECT_TRUE(WaitForRunsToEnd());
    EXPECT_TRUE(WaitForPages(1, 3));
    EXPECT_EQ(Text(L"restore-progress"), L"还原失败：" + line);
    EXPECT_EQ(CodecsOnDisk(), 12);
    ::unlink((CodecFolder() + "/pncrt.dll").c_str());
    Send(Find(L"restorebtn"));  // still on page 1; the next run is a repair from page 2
    EXPECT_TRUE(WaitForRunsToEnd());
    Close();
    Open();
    ASSERT_EQ(Page(L"tab_status"), 2);
    Click(L"reinstallbtn");
    EXPECT_TRUE(WaitForRunsToEnd());
    EXPECT_TRUE(WaitForPages(2, 1));
    EXPECT_EQ(Text(L"repair-progress"), L"修复失败：" + line);
    EXPECT_EQ(CodecsOnDisk(), 11);
    EXPECT_FALSE(TempWinePrefix::Exists(SettingsFolder()));
    ASSERT_EQ(::chown(prefix_.Root().c_str(), 0, 0), 0);
#endif
}

// Closing while a run is under way: the worker stops at its next call, never reaching the
// deleted window, and touches no more files.
TEST_F(MainDlgTest, CloseDuringRunAbandonsTheRepair) {
    // A pause far longer than any close may take on a loaded machine: a close that waited
    // for it would show as a wait of tens of seconds, not as a slow machine.
    SetProgressPauseForTesting(20000);
    InstallCodecs(3);  // an incomplete folder that must come through as it was
    TempWinePrefix::WriteFile(CodecFolder() + "/RevavirOdavIV.dll", "old");
    const auto before = TreeOf(CodecFolder());
    const int64_t recorded = ReadLastRepairTime();
    Open();
    Click(L"repairbtn");
    ASSERT_TRUE(WaitFor([&] { return Text(L"repair-progress") != L"准备就绪，修复即将开始"; }));
    const auto started = std::chrono::steady_clock::now();
    Close();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "the pause doesn't hold the close up";
    // The worker gave the run up before its commit and put back what it had staged.
    EXPECT_EQ(RunsUnderWayForTesting(), parkedRuns_);
    EXPECT_EQ(TreeOf(CodecFolder()), before);
    EXPECT_EQ(ReadLastRepairTime(), recorded);
    SetProgressPauseForTesting(0);
}

}  // namespace
