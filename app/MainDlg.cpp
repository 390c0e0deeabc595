// The window controller: construction, the toolkit's hooks, status pages, clicks and the
// product site's pages.
#include "MainDlg.h"

#include <cwchar>

#include "shellapi.h"
#include "CodecFolder.h"
#include "Cp936Text.h"
#include "Detection.h"
#include "Helper.h"
#include "RunChannel.h"
#include "RunOutcomeText.h"
#include "wine_prefix.h"

#ifndef SITE_HOST
#error "SITE_HOST must name the product site's host"
#endif

namespace {

constexpr int kLayoutResource = 133;
// Far longer than putting back a repair's staged files or finishing its commit takes.
constexpr unsigned kGiveUpWaitMs = 3000;

// The folder the window works on, and under Wine also where that is on the host.
std::wstring FolderLines(const std::string& folder) {
    std::wstring text = Cp936ToWide(folder);
    const std::string onHost = DriveCHostPathOf(folder);
    if (!onHost.empty()) text += L"\n" + toolkit::Utf8ToWide(onHost.c_str());
    return text;
}

// "缺少 3 个文件：a、b、c": the decoders of `report` in `state`, the first few by name, as
// Windows writes paths; empty when there are none.
std::wstring DecoderLine(const DetectionReport& report, DecoderState state, const wchar_t* what) {
    constexpr size_t kNamed = 4;
    std::wstring names;
    size_t count = 0;
    for (const DecoderCheck& check : report.decoders) {
        if (check.state != state) continue;
        if (++count > kNamed) continue;
        std::wstring name = Cp936ToWide(check.file);
        for (wchar_t& c : name)
            if (c == L'/') c = L'\\';
        names += (names.empty() ? L"" : L"、") + name;
    }
    if (count == 0) return {};
    return std::wstring(what) + L" " + std::to_wstring(count) + L" 个文件：" + names +
           (count > kNamed ? L" 等" : L"") + L"\n";
}

void OpenSitePage(const char* pathAndQuery) {
    const std::string address = std::string("http://") + SITE_HOST + pathAndQuery;
    ShellExecuteA(NULL, "open", address.c_str(), NULL, NULL, SW_SHOW);
}

}  // namespace

// What a press on the status circle does on `page`, what is wrong with the folder when it
// offers a repair, and which folder it is.
std::wstring StatusCircleToolTip(int page, const std::string& folder,
                                 const PayloadManifest& payload) {
    std::wstring action;
    switch (page) {
        case CMainDlg::STATUS_COMPLETE:
        case CMainDlg::STATUS_REPAIRED:
            action = L"点击还原：删除解码器文件夹里的全部文件\n";
            break;
        case CMainDlg::STATUS_REPAIRING:
            action = L"正在修复\n";
            break;
        case CMainDlg::STATUS_RESTORING:
            action = L"正在还原\n";
            break;
        default: {
            const DetectionReport report = DetectInstallationReport(folder, payload);
            if (!report.result.found) {
                action = L"点击安装：新建解码器文件夹并写入全部文件\n";
            } else {
                action = L"点击修复：重新写入全部解码器文件\n" +
                         DecoderLine(report, DECODER_MISSING, L"缺少") +
                         DecoderLine(report, DECODER_DAMAGED, L"已损坏");
            }
            break;
        }
    }
    // A build of placeholder decoders says that it is one.
    const std::wstring placeholder =
        payload.placeholder ? L"\n" + std::wstring(kPlaceholderBuildLine) : std::wstring();
    return action + FolderLines(folder) + placeholder;
}

CMainDlg::CMainDlg()
    : engine(new CHelper(CPaintManagerUI::GetResourceDll())),
      payload(ReadPayloadManifest(engine->resourceModule)) {
    preferredFolder = ChooseCodecFolder();
}

LPCWSTR CMainDlg::GetWindowClassName() const { return L"UIMainFrame"; }

CMainDlg::~CMainDlg() {
    // A run's worker has its own copy of the engine, and posts nothing once this is closed.
    if (run) run->Close();
    delete engine;
    engine = nullptr;
}

void CMainDlg::InitWindow() {
    CenterWindow();
    ShowStatus();
    ShowDaysSinceRepair();
    RememberProgressLabels();
    NameControlsForReaders();
}

std::wstring CMainDlg::GetLayoutSource() {
    wchar_t text[16];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%d", kLayoutResource);
    return text;
}

UILayoutKind CMainDlg::GetLayoutKind() const { return LAYOUT_FROM_RESOURCES; }

LRESULT CMainDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // From here on the window can't take posts; the worker learns it through the channel,
    // gives its run up at its next item, and a repair puts the folder back: a moment, waited
    // for so that the process doesn't end in the middle of it.
    if (run) {
        run->Close();
        run->WaitUntilFinished(kGiveUpWaitMs);
    }
    PostQuitMessage(0);
    handled = FALSE;
    return 0;
}

LRESULT CMainDlg::HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled) {
    if (message != WM_RUN_ITEM && message != WM_OPERATION_DONE) {
        handled = FALSE;
        return 0;
    }
    // Either message only says the run's channel has news; the channel keeps the order.
    TakeRunEvents();
    handled = TRUE;
    return 0;
}

void CMainDlg::Notify(TNotifyUI& msg) {
    if (msg.sType != L"click") return;
    if (msg.pSender == nullptr) return;
    const std::wstring& name = msg.pSender->GetName();

    if (name == L"minbtn") {
        ::ShowWindow(m_hWnd, SW_MINIMIZE);
    } else if (name == L"closebtn") {
        ::DestroyWindow(m_hWnd);
    } else if (name == L"checkbtn") {
        ShowStatus();
    } else if (name == L"reinstallbtn" || name == L"repairbtn" || name == L"rerepairbtn") {
        StartRepair();
    } else if (name == L"restorebtn" || name == L"rerestorebtn") {
        StartRestore();
    } else if (name == L"cancelbtn") {
        // Nothing: a run can't be cancelled.
    } else if (name == L"finishbtn") {
        SelectPage(L"tab_status", STATUS_START);
    } else if (name == L"help") {
        OpenHelpPage();
    } else if (name == L"official-website") {
        OpenHomePage();
    } else if (name == L"support") {
        OpenSupportPage();
    }
}

void CMainDlg::ShowStatus() { ShowStatusPage(DetectInstallation(preferredFolder, payload)); }

void CMainDlg::ShowStatusPage(const DetectionResult& detected) {
    const StatusPage page = !detected.found
                                ? STATUS_NOT_FOUND
                                : (detected.complete ? STATUS_COMPLETE : STATUS_INCOMPLETE);
    SelectPage(L"tab_status", page);
}

void CMainDlg::OpenHelpPage() { OpenSitePage("/help/?software"); }
void CMainDlg::OpenHomePage() { OpenSitePage("/?software"); }
void CMainDlg::OpenSupportPage() { OpenSitePage("/support/?software"); }

void CMainDlg::SelectPage(LPCWSTR tabName, int page) {
    auto* tab = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(tabName));
    if (!tab) return;
    tab->SelectItem(page);
    if (std::wstring(tabName) == L"tab_status") UpdateStatusToolTip();
}

void CMainDlg::UpdateStatusToolTip() {
    auto* tab = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(L"tab_status"));
    if (!tab) return;
    const std::wstring text = StatusCircleToolTip(tab->GetCurSel(), preferredFolder, payload);
    // The circle behind the button, and the animation in its place while a run goes.
    m_PaintManager.SetToolTip(L"status-bg", text.c_str());
    m_PaintManager.SetToolTip(L"status-anim", text.c_str());
}
