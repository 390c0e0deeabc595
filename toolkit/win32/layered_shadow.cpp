#include "layered_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dib_section.h"

namespace toolkit {
namespace {

constexpr wchar_t kShadowClass[] = L"UIShadow";

bool RegisterShadowClass(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // The class stays registered after the first shadow, and registering it twice would fail.
    if (GetClassInfoExW(instance, kShadowClass, &wc)) return true;
    // Default handling is enough: the picture is handed to the system by UpdateLayeredWindow, not
    // painted on WM_PAINT.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = kShadowClass;
    return RegisterClassExW(&wc) != 0;
}

// Windows blends layered windows with their desktop itself. Wine leaves it to the X server,
// which can do it only with a compositing manager, and its own composition stand-in says
// whether there is one: without, the shadow would be an opaque dark frame.
bool CanBlendLayeredWindows() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    if (!wine) return true;
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    if (!dwm) return false;
    using IsEnabled = HRESULT(WINAPI*)(BOOL*);
    auto isEnabled = reinterpret_cast<IsEnabled>(
        reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
    BOOL enabled = FALSE;
    const bool composed = isEnabled && SUCCEEDED(isEnabled(&enabled)) && enabled;
    FreeLibrary(dwm);
    return composed;
}

}  // namespace

// Fades with the square of the remaining distance: for size 10 and darkness 100, distance 0 gives
// 100, 5 gives 25, and 10 or more gives 0.
int ShadowAlpha(double distance, int size, int darkness) {
    if (size <= 0 || distance < 0 || distance >= size) return 0;
    const double t = 1.0 - distance / size;
    return std::clamp(static_cast<int>(std::lround(darkness * t * t)), 0, 255);
}

std::unique_ptr<Shadow> Shadow::Create(HWND owner, const ShadowStyle& style) {
    if (style.size <= 0 || !owner) return nullptr;
    static const bool canBlend = CanBlendLayeredWindows();
    if (!canBlend) return nullptr;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterShadowClass(instance)) return nullptr;
    // Not owned by the window (an owned window always lies above its owner): it is put
    // right behind the window each time the window moves or comes to the front.
    HWND window = CreateWindowExW(
        WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kShadowClass, L"",
        WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    return std::unique_ptr<Shadow>(new Shadow(owner, window, style));
}

Shadow::Shadow(HWND owner, HWND window, const ShadowStyle& style)
    : owner_(owner), window_(window), style_(style) {}

Shadow::~Shadow() { DestroyWindow(window_); }

bool Shadow::Paint(int width, int height, POINT at) {
    const int s = style_.size;
    const int cx = width + 2 * s, cy = height + 2 * s;
    uint32_t* pixels = nullptr;
    HBITMAP bitmap = MakeDibSection(cx, cy, &pixels);
    if (!bitmap) return false;
    const int r = (style_.color >> 16) & 0xFF, g = (style_.color >> 8) & 0xFF,
              b = style_.color & 0xFF;
    for (int y = 0; y < cy; ++y) {
        // Pixels from the window's rectangle (s, s)-(s + width, s + height): 1 for the first
        // row or column outside it. Measured to the nearest point, so the corners are round.
        const int dy = std::max({s - y, y - (s + height - 1), 0});
        for (int x = 0; x < cx; ++x) {
            // 0 between the window's left and right edges. The 1.0 taken off below makes the first
            // pixel outside count as distance 0, so it gets the full darkness.
            const int dx = std::max({s - x, x - (s + width - 1), 0});
            const int a =
                dx == 0 && dy == 0 ? 0 : ShadowAlpha(std::hypot(dx, dy) - 1.0, s, style_.darkness);
            // Layered windows need premultiplied colours: red 200 at alpha 51 is stored as 40.
            pixels[static_cast<size_t>(y) * cx + x] =
                (uint32_t(a) << 24) | (uint32_t(r * a / 255) << 16) | (uint32_t(g * a / 255) << 8) |
                uint32_t(b * a / 255);
        }
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    POINT origin{0, 0};
    SIZE size{cx, cy};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Sets place, size and pixels in one step. The system keeps its own copy, so the bitmap can be
    // deleted right after.
    const BOOL ok =
        UpdateLayeredWindow(window_, nullptr, &at, &size, dc, &origin, 0, &blend, ULW_ALPHA);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return ok != FALSE;
}

void Shadow::Follow() {
    if (!IsWindowVisible(owner_) || IsIconic(owner_)) {
        ShowWindow(window_, SW_HIDE);
        return;
    }
    RECT rect{};
    if (!GetWindowRect(owner_, &rect)) return;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const POINT at{rect.left - style_.size + style_.offset.x,
                   rect.top - style_.size + style_.offset.y};
    // painted_ is updated only after success, so a failed Paint is tried again at the next call.
    if (painted_.cx != width || painted_.cy != height) {
        if (!Paint(width, height, at)) return;
        painted_ = {width, height};
    }
    // Passing the owner as the window to insert after puts the shadow directly behind it. This
    // also shows the shadow again after it was hidden above.
    SetWindowPos(window_, owner_, at.x, at.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
}

}  // namespace toolkit
