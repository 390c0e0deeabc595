#include "MainWindow.h"

#include <new>

#include "CommandLine.h"
#include "MainDlg.h"

namespace {

constexpr DWORD kMainWindowStyle =
    WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kMainWindowExStyle = WS_EX_APPWINDOW | WS_EX_STATICEDGE;
static_assert(kMainWindowStyle == 0x96C80000u, "main window style");
static_assert(kMainWindowExStyle == 0x00060000u, "main window extended style");

// Exit code when the toolkit gives us no window: the start failed, as with a bad layout.
constexpr int kNoWindowExitCode = 1;

}  // namespace

int RunMainWindow(HINSTANCE instance) {
    CPaintManagerUI::SetInstance(instance);

    if (FAILED(CoInitialize(NULL))) return 0;

    CMainDlg* window = new (std::nothrow) CMainDlg();
    if (window == nullptr) {
        CoUninitialize();
        return 0;
    }

    if (window->Create(NULL, L"Sonvira", kMainWindowStyle, kMainWindowExStyle, 0, 0, 570, 380) ==
        NULL) {
        // Without a window the message loop would wait for ever.
        ReportNoWindow();
        delete window;
        CoUninitialize();
        return kNoWindowExitCode;
    }
    window->ShowWindow(true, true);
    CPaintManagerUI::MessageLoop();

    delete window;
    CoUninitialize();
    return 0;
}
