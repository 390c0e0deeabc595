// The Win32 driver's entry points: windows, the UI thread's message loop, getting ready for
// a window, and the error box.
#include <windows.h>

#include "UIDriver.h"
#include "display_scale.h"
#include "wic_decode.h"
#include "win32_window.h"

namespace toolkit {

NativeWindow* CreateNativeWindow(WindowOwner* owner, const WindowParams& params) {
    return Win32Window::Create(owner, params);
}

void RunMessageLoop() {
    MSG msg;
    // Without a window nothing can end the loop any more: it returns instead.
    while (Win32Window::LiveCount() > 0) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) return;  // WM_QUIT, or a broken queue
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void ProcessPendingMessages() {
    MSG msg;
    // Due timers and paints come out of the queue too, after everything posted.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Loading WIC and decoding the layout's pictures overlap with making the window.
void PrepareWindow(HINSTANCE module, const std::vector<PictureName>& pictures) {
    // The variants drawn for the factor the window will have.
    BecomeDpiAware();
    const ScaleFactor scale = WindowScale(nullptr);
    std::vector<PictureName> variants;
    for (const PictureName& name : pictures)
        variants.push_back(ScaledPicture(module, name, scale, nullptr));
    SharedPictures().Prefetch(module, variants);
}

void ShowErrorBox(const std::wstring& caption, const std::wstring& text) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace toolkit
