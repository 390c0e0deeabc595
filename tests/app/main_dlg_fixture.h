// A main window on the real layout and resources, made off-screen on a temporary prefix,
// with helpers to click its controls and to pump its messages.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "DecoderFiles.h"
#include "MainDlg.h"
#include "MainDlgTesting.h"
#include "fixture_calls.h"
#include "temp_wine_prefix.h"
#ifndef _WIN32
#include "resource_module.h"
#endif

// Gives the tests the window's control tree.
class TestMainDlg : public CMainDlg {
public:
    CPaintManagerUI& Manager() { return m_PaintManager; }
};

class MainDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SetProgressPauseForTesting(0);
        UseModule(ProgramModule());
    }

    void TearDown() override {
        Close();
        // No worker may still reach for the prefix when it goes.
        EXPECT_TRUE(WaitForRunsToEnd());
        CPaintManagerUI::ProcessPendingMessages();
    }

    // The module holding the program's resources: the test program's own on Windows.
    static HMODULE ProgramModule() {
#ifdef _WIN32
        return GetModuleHandleW(nullptr);
#else
        return ModuleFromResources(&sonvira_executable_resources);
#endif
    }
    static void UseModule(HMODULE module) { CPaintManagerUI::SetInstance(module); }

    // The codec folder as the program sees it, and on the Linux side.
    std::string CodecFolder() const { return prefix_.HostPath("users/Public/rurez"); }
    // The first `count` decoders, as the executable carries them.
    void InstallCodecs(int count = 12) {
        TempWinePrefix::MakeDirs(CodecFolder() + "/Rpl/Codecs");
        for (int i = 0; i < count; ++i) {
            const std::string& file = DecoderFileNames()[i];
            std::filesystem::copy_file(SONVIRA_PAYLOAD_FILES "/" + file, CodecFolder() + "/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // The settings file the program keeps below the user's local application data.
    void RemoveSettings() { std::filesystem::remove_all(SettingsFolder()); }
    std::string SettingsFolder() const {
        return prefix_.HostPath("users/" + TempWinePrefix::LoginName() + "/AppData/Local/sonvira");
    }
    void RemoveCodecFolder() { std::filesystem::remove_all(CodecFolder()); }
    // Every entry below folder with what it holds ("<dir>" for a folder), to show that a run
    // left it as it was.
    static std::map<std::string, std::string> TreeOf(const std::string& folder) {
        std::map<std::string, std::string> tree;
        if (!TempWinePrefix::Exists(folder)) return tree;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string path = entry.path().string();
            tree[path.substr(folder.size())] =
                entry.is_directory() ? "<dir>" : TempWinePrefix::ReadFile(path);
        }
        return tree;
    }
    int CodecsOnDisk() const {
        int n = 0;
        for (const std::string& file : DecoderFileNames())
            n += TempWinePrefix::Exists(CodecFolder() + "/" + file);
        return n;
    }

    TestMainDlg& Open() {
        dlg_ = std::make_unique<TestMainDlg>();
        HWND hwnd = dlg_->Create(NULL, L"Sonvira", 0x96C80000, 0x00060000, 0, 0, 570, 380);
        EXPECT_NE(hwnd, nullptr);
        return *dlg_;
    }
    void Close() {
        if (!dlg_) return;
        if (dlg_->GetHWND()) ::DestroyWindow(dlg_->GetHWND());
        CPaintManagerUI::ProcessPendingMessages();
        dlg_.reset();
    }

    CControlUI* Find(LPCWSTR name) { return dlg_->Manager().FindControl(name); }
    int Page(LPCWSTR tab) {
        auto* layout = dynamic_cast<CTabLayoutUI*>(Find(tab));
        return layout ? layout->GetCurSel() : -1;
    }
    std::pair<int, int> Pages() { return {Page(L"tab_status"), Page(L"progress")}; }
    std::wstring Text(LPCWSTR name) {
        CControlUI* control = Find(name);
        return control ? control->GetText() : L"<missing>";
    }

    void Send(CControlUI* sender, LPCWSTR type = L"click") {
        TNotifyUI msg;
        msg.sType = type;
        msg.pSender = sender;
        dlg_->Notify(msg);
    }
    // A click on the first control of that name, as the toolkit reports it.
    void Click(LPCWSTR name) {
        CControlUI* control = Find(name);
        ASSERT_NE(control, nullptr)
            << "no control named " << std::string(name, name + wcslen(name));
        Send(control);
    }

    template <class Done>
    static bool WaitFor(Done done, int timeoutMs = 15000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            CPaintManagerUI::ProcessPendingMessages();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool WaitForPages(int status, int progress) {
        return WaitFor([&] { return Pages() == std::make_pair(status, progress); });
    }
    // Runs parked for good by a window closed under them stay counted.
    bool WaitForRunsToEnd() {
        return WaitFor([] { return RunsUnderWayForTesting() == parkedRuns_; });
    }
    static inline int parkedRuns_ = 0;

    TempWinePrefix prefix_;
    std::unique_ptr<TestMainDlg> dlg_;
};
