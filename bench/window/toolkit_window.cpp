// The toolkit side of the window benchmark: the real layout and pictures, showing the
// status page given on the command line (0: a still button page, 4: the repair animation).
// It reports its first frame on stdout, then runs the message loop until closed.
#include <cstdio>
#include <cstdlib>

#include "UIlib.h"

namespace {

class BenchWindow : public WindowImplBase {
public:
    explicit BenchWindow(int page) : page_(page) {}

protected:
    LPCWSTR GetWindowClassName() const override { return L"UIMainFrame"; }
    std::wstring GetLayoutSource() override { return L"133"; }
    UILayoutKind GetLayoutKind() const override { return LAYOUT_FROM_RESOURCES; }
    void InitWindow() override {
        CenterWindow();
        if (auto* tabs = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(L"tab_status")))
            tabs->SelectItem(page_);
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override {
        PostQuitMessage(0);
        handled = TRUE;
        return 0;
    }

private:
    int page_;
};

}  // namespace

int main(int argc, char** argv) {
    const int page = argc > 1 ? std::atoi(argv[1]) : 0;
    CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    BenchWindow window(page);
    if (!window.Create(nullptr, L"Sonvira", 0x96C80000, 0x00060000, 0, 0, 570, 380)) return 1;
    window.ShowWindow(true, true);
    CPaintManagerUI::ProcessPendingMessages();  // paints the first frame
    std::printf("first-frame\n");
    std::fflush(stdout);
    CPaintManagerUI::MessageLoop();
    return 0;
}
