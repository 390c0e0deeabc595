/*
 * Builds a skinned window on top of CWindowWnd. Before the native window exists, WarmUp prepares
 * fonts and prefetches pictures; WM_CREATE then loads the layout, sizes the window from it, joins
 * paint manager, renderer and shadow to it, and calls InitWindow last. Later messages enter at
 * HandleMessage, which settles a few itself and offers the others to HandleCustomMessage and then
 * the base class. Clicks on controls come back through Notify.
 */
#include <SDL.h>

#include <cstdlib>

#include "UIWindowImplBase.h"
#include "font_lookup.h"
#include "native_window.h"
#include "picture_store.h"
#include "resource_bytes.h"
#include "window_icon.h"
#include "shadow_x11.h"

namespace {

// The only message box of the toolkit: the layout couldn't be read.
[[noreturn]] void FailOnLayout() {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Duilib", "加载资源文件失败", nullptr);
    std::exit(1);
}

}  // namespace

WindowImplBase::WindowImplBase() = default;

WindowImplBase::~WindowImplBase() {
    // The window goes with this object, without calling back into it; the manager is
    // still alive here and lets go of the window.
    if (HWND window = m_hWnd) {
        // WindowAccess's calls do nothing for a null owner. Clearing m_hWnd as well makes the base
        // destructor skip its own DestroyWindow.
        window->owner = nullptr;
        m_hWnd = nullptr;
        DestroyWindow(window);
    }
}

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

// `handled` arrives TRUE here, so an override that leaves it alone ends WM_DESTROY; setting it
// FALSE lets the message go on to HandleCustomMessage.
LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

// `handled` arrives FALSE here, the reverse of OnDestroy: an override must set it TRUE to keep a
// message from the base class.
LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

void WindowImplBase::PrepareCreate() { WarmUp(); }

void WindowImplBase::WarmUp() {
    toolkit::WarmUpFontLookup();
    const HINSTANCE module = CPaintManagerUI::GetResourceDll();
    std::vector<toolkit::PictureName> pictures;
    const toolkit::PictureName icon = toolkit::LargeIconPicture(module);
    if (!icon.first.empty()) pictures.push_back(icon);
    if (GetLayoutKind() == LAYOUT_FROM_RESOURCES) {
        const toolkit::Bytes layout = toolkit::ResourceBytes(module, GetLayoutSource(), L"xml");
        // A layout over the limit isn't scanned, so only the icon is prefetched.
        if (layout && layout.size <= CPaintManagerUI::kMaxLayoutBytes) {
            const auto named = toolkit::PicturesNamedIn(layout.data, layout.size);
            pictures.insert(pictures.end(), named.begin(), named.end());
        }
    }
    toolkit::PictureStore::Instance().Prefetch(module, pictures);
}

LRESULT WindowImplBase::OnCreate() {
    HWND window = m_hWnd;
    if (!m_PaintManager.LoadLayout(GetLayoutSource(), GetLayoutKind())) FailOnLayout();
    const SIZE size = m_PaintManager.GetInitSize();
    // A layout without a positive width and height keeps the size given to Create. The size is
    // read back below because the window may not get exactly what was asked.
    if (size.cx > 0 && size.cy > 0) SDL_SetWindowSize(window->window, size.cx, size.cy);
    int w = 0, h = 0;
    SDL_GetWindowSize(window->window, &w, &h);

    window->render->SetFonts(m_PaintManager.GetFonts());
    m_PaintManager.Init(window, window->render.get());
    m_PaintManager.SetClientSize(w, h);
    m_PaintManager.AddNotifier(this);
    toolkit::AttachManager(window, &m_PaintManager);

    if (m_PaintManager.IsShadowShown()) {
        toolkit::ShadowStyle style;
        style.size = m_PaintManager.GetShadowSize();
        style.offset = m_PaintManager.GetShadowPosition();
        // Drops the top byte, leaving the colour alone: 0xFF336699 becomes 0x336699.
        style.color = m_PaintManager.GetShadowColor() & 0xFFFFFF;
        window->shadow = toolkit::Shadow::Create(window->window, style);
    }
    // Runs last, so an override finds the layout loaded and the manager attached.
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
            if (m_hWnd) DestroyWindow(m_hWnd);
            return 0;
        case WM_DESTROY:
            result = OnDestroy(message, wParam, lParam, handled);
            if (handled) return result;
            break;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are the system's own: 0xF063 masks to 0xF060,
            // SC_CLOSE.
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
