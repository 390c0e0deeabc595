// The window controller: construction, the toolkit's hooks, status pages, clicks and the
// product site's pages.
#include "MainDlg.h"

#include <cwchar>

#include "shellapi.h"
#include "Cp936Text.h"
#include "Detection.h"
#include "Helper.h"
#include "RunLink.h"

#ifndef SITE_HOST
#error "SITE_HOST must name the product site's host"
#endif

namespace {

const char* const kFolderSinceVista = "C:\\Users\\Public\\rurez";
const char* const kFolderBeforeVista = "C:\\Documents and Settings\\All Users\\rurez";

constexpr int kLayoutResource = 133;

std::string ChooseCodecFolder() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExA(&version)) version.dwMajorVersion = 0;
    return version.dwMajorVersion >= 6 ? kFolderSinceVista : kFolderBeforeVista;
}

void OpenSitePage(const char* pathAndQuery) {
    const std::string address = std::string("http://") + SITE_HOST + pathAndQuery;
    ShellExecuteA(NULL, "open", address.c_str(), NULL, NULL, SW_SHOW);
}

}  // namespace

CMainDlg::CMainDlg()
    : engine(new CHelper(CPaintManagerUI::GetResourceDll())),
      link(std::make_shared<RunLink>(this)) {
    preferredFolder = ChooseCodecFolder();
}

LPCWSTR CMainDlg::GetWindowClassName() const { return L"UIMainFrame"; }

CMainDlg::~CMainDlg() {
    // No worker may be inside this window once it is gone.
    link->Close();
    delete engine;
    engine = nullptr;
}

void CMainDlg::InitWindow() {
    CenterWindow();
    m_PaintManager.SetToolTip(L"status-circle", Cp936ToWide(preferredFolder).c_str());
    ShowStatus();
    ShowDaysSinceRepair();
    RememberProgressLabels();
}

std::wstring CMainDlg::GetLayoutSource() {
    wchar_t text[16];
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%d", kLayoutResource);
    return text;
}

UILayoutKind CMainDlg::GetLayoutKind() const { return LAYOUT_FROM_RESOURCES; }

LRESULT CMainDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // From here on the window can't take posts; the workers learn it through the link.
    link->Close();
    PostQuitMessage(0);
    handled = FALSE;
    return 0;
}

LRESULT CMainDlg::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM, BOOL& handled) {
    switch (message) {
        case WM_OPERATION_DONE:
            for (LPCWSTR name : {L"tab_status", L"progress"}) {
                if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(name)))
                    tab->SelectItem(tab->GetCurSel() + 1);
            }
            return 0;
        case WM_PROGRESS_TEXT: {
            int operatorType = 0;
            std::wstring text;
            if (link->TakeText(&operatorType, &text)) ShowProgressText(operatorType, text);
            handled = TRUE;
            return 0;
        }
        case WM_RUN_ENDED:
            OnRunEnded(wParam != 0);
            handled = TRUE;
            return 0;
        default:
            handled = FALSE;
            return 0;
    }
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
        SelectPage(L"tab_status", 0);
    } else if (name == L"help") {
        OpenHelpPage();
    } else if (name == L"official-website") {
        OpenHomePage();
    } else if (name == L"support") {
        OpenSupportPage();
    }
}

void CMainDlg::ShowStatus() {
    const DetectionResult result = DetectInstallation(preferredFolder);
    const int page = !result.found ? 3 : (result.complete ? 1 : 2);
    SelectPage(L"tab_status", page);
}

void CMainDlg::OpenHelpPage() { OpenSitePage("/help/?software"); }
void CMainDlg::OpenHomePage() { OpenSitePage("/?software"); }
void CMainDlg::OpenSupportPage() { OpenSitePage("/support/?software"); }

void CMainDlg::SelectPage(LPCWSTR tabName, int page) {
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(tabName)))
        tab->SelectItem(page);
}
