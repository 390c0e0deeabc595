#include "UIWindowImplBase.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The only message box of the toolkit: the layout couldn't be read.
[[noreturn]] void FailOnLayout() {
    toolkit::ShowErrorBox(L"Duilib", L"加载资源文件失败");
    std::exit(1);
}

}  // namespace

WindowImplBase::WindowImplBase() = default;

// The window goes with this object, without calling back into it, while the manager it
// draws is still alive.
WindowImplBase::~WindowImplBase() { DestroyDisowned(); }

void WindowImplBase::InitWindow() {}

UILayoutKind WindowImplBase::GetLayoutKind() const { return LAYOUT_FROM_FILE; }

void WindowImplBase::Notify(TNotifyUI& msg) {
    if (msg.sType == L"click") OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) return;
    const std::wstring& name = msg.pSender->GetName();
    if (name == L"closebtn")
        PostMessageW(WM_CLOSE);
    else if (name == L"minbtn")
        ::ShowWindow(m_hWnd, SW_MINIMIZE);
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

// The layout is read once, here; its pictures start decoding while the driver connects to
// the display. A layout that can't be read stops the window in WM_CREATE.
void WindowImplBase::PrepareCreate(SIZE* size) {
    std::string error;
    m_layoutLoaded = m_PaintManager.LoadLayout(GetLayoutSource(), GetLayoutKind(), &error);
    if (!m_layoutLoaded)
        std::fprintf(stderr, "the window's layout can't be read: %s\n", error.c_str());
    std::vector<toolkit::PictureName> pictures;
    if (m_layoutLoaded) {
        pictures = m_PaintManager.GetPictures();
        // Made at the size it takes in WM_CREATE: the same window, without a resize.
        const SIZE layout = m_PaintManager.GetInitSize();
        if (layout.cx > 0 && layout.cy > 0) *size = layout;
    }
    toolkit::PrepareWindow(CPaintManagerUI::GetResourceDll(), pictures);
}

LRESULT WindowImplBase::OnCreate() {
    toolkit::NativeWindow* window = GetNativeWindow();
    if (!m_layoutLoaded) FailOnLayout();
    if (!window) return -1;
    const SIZE size = m_PaintManager.GetInitSize();
    if (size.cx > 0 && size.cy > 0) window->SetClientSize(size);
    const SIZE client = window->ClientSize();

    m_PaintManager.Init(window, window->Render());
    m_PaintManager.SetClientSize(client.cx, client.cy);
    m_PaintManager.AddNotifier(this);
    window->AttachManager(&m_PaintManager);

    if (m_PaintManager.IsShadowShown()) {
        toolkit::ShadowStyle style;
        style.size = m_PaintManager.GetShadowSize();
        style.offset = m_PaintManager.GetShadowPosition();
        style.color = m_PaintManager.GetShadowColor() & 0xFFFFFF;
        window->SetShadow(style);
    }
    InitWindow();
    return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL handled = TRUE;
    LRESULT result = 0;
    switch (message) {
        case WM_CREATE:
            return OnCreate();
        case WM_CLOSE:
            if (m_hWnd) ::DestroyWindow(m_hWnd);
            return 0;
        case WM_DESTROY:
            result = OnDestroy(message, wParam, lParam, handled);
            if (handled) return result;
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) return SendMessageW(WM_CLOSE);
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                ::ShowWindow(m_hWnd, SW_MINIMIZE);
                return 0;
            }
            break;
        default:
            break;
    }
    handled = FALSE;
    result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}
