// A small program on the toolkit for the X11 interaction test: the real layout, with every
// notification and the window's end written to stdout, one line each.
#include <cstdio>

#include "UIlib.h"

namespace {

class DemoWindow : public WindowImplBase {
protected:
    LPCWSTR GetWindowClassName() const override { return L"UIMainFrame"; }
    std::wstring GetLayoutSource() override { return L"133"; }
    UILayoutKind GetLayoutKind() const override { return LAYOUT_FROM_RESOURCES; }
    void InitWindow() override { CenterWindow(); }
    void Notify(TNotifyUI& msg) override {
        if (msg.pSender)
            std::printf("notify %ls %ls\n", msg.sType.c_str(), msg.pSender->GetName().c_str());
        std::fflush(stdout);
        WindowImplBase::Notify(msg);
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override {
        std::printf("destroy\n");
        std::fflush(stdout);
        PostQuitMessage(0);
        handled = TRUE;
        return 0;
    }
};

}  // namespace

int main() {
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    DemoWindow window;
    if (!window.Create(nullptr, L"Sonvira", 0x96C80000, 0x00060000, 0, 0, 570, 380)) return 2;
    window.ShowWindow(true, true);
    CPaintManagerUI::ProcessPendingMessages();
    std::printf("shown\n");
    std::fflush(stdout);
    CPaintManagerUI::MessageLoop();
    std::printf("loop ended\n");
    return 0;
}
