// The loop shared by every window of the process: SDL events and posted messages in, paints
// and timer ticks out. It sleeps in SDL_WaitEvent whenever no timer is running.
#include <SDL.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>

#include "UIDriver.h"
#include "UIModel.h"
#include "font_lookup.h"
#include "native_window.h"
#include "shadow_x11.h"
#include "UIValues.h"
#include "atk_bridge.h"
#include "display_scale.h"
#include "tooltip_window.h"
#include "window_icon.h"
#include "x11_window.h"

namespace toolkit {
namespace {

struct Registry {
    std::mutex mutex;
    std::set<HWND> live;                          // guarded by mutex
    std::unordered_map<uint32_t, HWND> bySerial;  // guarded by mutex
    std::unordered_map<Uint32, HWND> bySdlId;     // UI thread only
    uint32_t nextSerial = 1;
};

Registry& Windows() {
    static Registry registry;
    return registry;
}

std::atomic<Uint32> g_postedEvent{0};   // SDL user event type of posted messages
std::atomic<bool> g_quitPosted{false};  // a quit that the queue couldn't take
SDL_Cursor* g_cursors[6] = {};

HWND FindBySerial(uint32_t serial) {
    Registry& r = Windows();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.bySerial.find(serial);
    return it == r.bySerial.end() ? nullptr : it->second;
}

HWND FindBySdlId(Uint32 id) {
    auto& map = Windows().bySdlId;
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

bool AnyLiveWindow() {
    Registry& r = Windows();
    std::lock_guard<std::mutex> lock(r.mutex);
    return !r.live.empty();
}

std::vector<HWND> LiveWindows() {
    Registry& r = Windows();
    std::lock_guard<std::mutex> lock(r.mutex);
    return {r.live.begin(), r.live.end()};
}

SDL_HitTestResult HitTestCallback(SDL_Window*, const SDL_Point* point, void* data) {
    HWND window = static_cast<HWND>(data);
    if (!window->manager || window->destroyed) return SDL_HITTEST_NORMAL;
    switch (window->manager->HitTest(window->ToLayout(point->x, point->y))) {
        case HTCAPTION:
            return SDL_HITTEST_DRAGGABLE;
        case HTTOPLEFT:
            return SDL_HITTEST_RESIZE_TOPLEFT;
        case HTTOP:
            return SDL_HITTEST_RESIZE_TOP;
        case HTTOPRIGHT:
            return SDL_HITTEST_RESIZE_TOPRIGHT;
        case HTRIGHT:
            return SDL_HITTEST_RESIZE_RIGHT;
        case HTBOTTOMRIGHT:
            return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
        case HTBOTTOM:
            return SDL_HITTEST_RESIZE_BOTTOM;
        case HTBOTTOMLEFT:
            return SDL_HITTEST_RESIZE_BOTTOMLEFT;
        case HTLEFT:
            return SDL_HITTEST_RESIZE_LEFT;
        default:
            return SDL_HITTEST_NORMAL;
    }
}

// Without a display SDL falls back to drivers that show nothing, and a window there would
// wait unseen for ever. Such a driver counts only when it was asked for by name
// (SDL_VIDEODRIVER), as off-screen tests do; with no display named at all SDL isn't even
// asked, so that its probes print nothing.
bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = SDL_getenv(name);
        if (value && *value) return true;
    }
    return false;
}

bool ShowsRealWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver) return false;
    if (asked && *asked) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

bool IsWaylandVideo() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

void UpdateCursor(HWND window, POINT pt) {
    const UICursor wanted = window->manager->GetCursor(pt);
    // SDL has one diagonal shape each way, drawn for the top corners; X11 has all four.
    const LRESULT corner = wanted == UICursor::SizeNWSE || wanted == UICursor::SizeNESW
                               ? window->manager->HitTest(pt)
                               : HTNOWHERE;
    if (corner != HTNOWHERE && corner != window->cornerCursor &&
        SetX11CornerCursor(window->window, corner)) {
        window->cursor = wanted;
        window->cornerCursor = corner;
        return;
    }
    if (corner != HTNOWHERE && corner == window->cornerCursor) return;
    if (wanted == window->cursor && window->cornerCursor == HTNOWHERE) return;
    window->cursor = wanted;
    window->cornerCursor = HTNOWHERE;
    static const SDL_SystemCursor kShapes[] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_SIZEWE,
        SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW};
    const int index = static_cast<int>(wanted);
    if (!g_cursors[index]) g_cursors[index] = SDL_CreateSystemCursor(kShapes[index]);
    if (g_cursors[index]) SDL_SetCursor(g_cursors[index]);
}

UINT VirtualKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        default:
            return 0;
    }
}

void DispatchWindowEvent(HWND window, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The window manager's close, like the system menu's, is a system close.
            window->Send(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            window->InvalidateAll();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (window->manager) {
                const SIZE layout = window->scale.ToLayoutSize({e.data1, e.data2});
                window->manager->SetClientSize(layout.cx, layout.cy);
            }
            window->InvalidateAll();
            if (window->shadow) window->shadow->Follow();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            if (window->shadow) window->shadow->Follow();
            if (e.event == SDL_WINDOWEVENT_RESTORED) window->InvalidateAll();
            if ((e.event == SDL_WINDOWEVENT_HIDDEN || e.event == SDL_WINDOWEVENT_MINIMIZED) &&
                window->manager)
                window->manager->OnMouseLeave();  // and its tooltip goes
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (window->manager) window->manager->OnMouseLeave();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            WindowActivated(window, e.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        default:
            break;
    }
}

// Returns false when the event was WM_QUIT.
bool Dispatch(const SDL_Event& e) {
    if (e.type == g_postedEvent.load() && e.type != 0) {
        const auto message = static_cast<UINT>(e.user.code);
        if (message == WM_QUIT) return false;
        if (HWND window = FindBySerial(e.user.windowID); window && !window->destroyed)
            window->Send(message, reinterpret_cast<WPARAM>(e.user.data1),
                         reinterpret_cast<LPARAM>(e.user.data2));
        return true;
    }
    HWND window = nullptr;
    switch (e.type) {
        case SDL_QUIT:
            // SIGTERM or SIGINT: every window gets a system close, so the program ends the
            // way it does when the user closes it.
            for (HWND live : LiveWindows())
                if (IsLiveWindow(live) && !live->destroyed) live->Send(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_SYSWMEVENT:
            for (HWND live : LiveWindows())
                if (!live->destroyed && IsX11LeftRelease(e, live->window))
                    live->drag.ReleaseMissedByManager(live->window);
            break;
        case SDL_WINDOWEVENT:
            if ((window = FindBySdlId(e.window.windowID))) {
                DispatchWindowEvent(window, e.window);
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                for (HWND live : LiveWindows())
                    if (live->toolTip && live->toolTip->Owns(e.window.windowID))
                        live->toolTip->Paint();
            }
            break;
        case SDL_MOUSEMOTION:
            if ((window = FindBySdlId(e.motion.windowID)) && window->manager) {
                // The drag works on the screen's pixels, the manager in layout units.
                const POINT device{e.motion.x, e.motion.y};
                if (window->drag.Motion(window->window, device,
                                        e.motion.state & SDL_BUTTON_LMASK)) {
                    if (window->drag.IsHandedOff() && window->shadow) window->trackingMove = true;
                    break;
                }
                const POINT pt = window->ToLayout(e.motion.x, e.motion.y);
                window->manager->OnMouseMove(pt);
                UpdateCursor(window, pt);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && (window = FindBySdlId(e.button.windowID)) &&
                window->manager) {
                const POINT pt = window->ToLayout(e.button.x, e.button.y);
                // A press on the border or the caption may begin a drag; the manager takes
                // only presses on the client area as presses of its controls.
                window->drag.Press(window->window, window->manager->HitTest(pt),
                                   POINT{e.button.x, e.button.y});
                window->manager->OnLButtonDown(pt);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && (window = FindBySdlId(e.button.windowID)) &&
                window->manager && !window->drag.Release())
                window->manager->OnLButtonUp(window->ToLayout(e.button.x, e.button.y));
            break;
        case SDL_KEYDOWN:
            if ((window = FindBySdlId(e.key.windowID)) && !window->destroyed) {
                if (e.key.keysym.sym == SDLK_F4 && (e.key.keysym.mod & KMOD_ALT)) {
                    // Alt+F4 closes the window also where no window manager does it.
                    window->Send(WM_SYSCOMMAND, SC_CLOSE, 0);
                } else if (UINT vk = VirtualKey(e.key.keysym.sym); vk && window->manager) {
                    window->manager->OnKeyDown(vk, e.key.repeat != 0,
                                               (e.key.keysym.mod & KMOD_SHIFT) != 0);
                }
            }
            break;
        default:
            break;
    }
    return true;
}

void PaintAll() {
    for (HWND window : LiveWindows()) window->PaintDirty();
}

// How often a window moved by the window manager is looked for: once a frame.
constexpr int64_t kMoveTrackingMs = 16;

int64_t NextTimerIn(uint64_t now) {
    int64_t next = -1;
    for (HWND window : LiveWindows()) {
        int64_t in = window->NextTimerIn(now);
        if (window->trackingMove && (in < 0 || in > kMoveTrackingMs)) in = kMoveTrackingMs;
        if (in >= 0 && (next < 0 || in < next)) next = in;
    }
    return next;
}

// The shadow of a window the manager is moving goes where the window is now.
void TrackManagerMoves() {
    for (HWND window : LiveWindows()) {
        if (!window->trackingMove || window->destroyed) continue;
        if (!window->shadow) {
            window->trackingMove = false;
            continue;
        }
        const bool held = X11LeftButtonHeld(window->window);
        window->shadow->Follow(held);
        if (!held) window->trackingMove = false;
    }
}

void FireTimers() {
    const uint64_t now = SDL_GetTicks64();
    for (HWND window : LiveWindows())
        if (IsLiveWindow(window)) window->FireDueTimers(now);
}

// Dispatches what is queued now; false when WM_QUIT was met.
bool DrainQueue() {
    SDL_Event e;
    bool running = true;
    while (running && SDL_PollEvent(&e)) running = Dispatch(e);
    return running;
}

}  // namespace

bool StartVideo() {
    WarmUpFontLookup();  // on its own thread, while SDL connects to the display
    // The software renderer: GL costs time and memory at start and buys nothing here.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (!DisplayNamed() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    if (!ShowsRealWindows()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (g_postedEvent.load() == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type == static_cast<Uint32>(-1)) return false;
        g_postedEvent = type;
    }
    // The window system's own events, to see a button release meant for a window manager.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return true;
}

NativeWindow* CreateNativeWindow(WindowOwner* owner, const WindowParams& params) {
    if (!StartVideo()) return nullptr;
    auto window = std::make_unique<HWND__>();
    window->owner = owner;
    window->scale = DisplayScale();
    window->window = SDL_CreateWindow(WideToUtf8(params.title).c_str(), params.x, params.y,
                                      window->scale.ToDevice(std::max(params.cx, 1)),
                                      window->scale.ToDevice(std::max(params.cy, 1)),
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!window->window) return nullptr;
    SetX11WindowClass(window->window, WideToUtf8(params.className));
    window->renderer = SDL_CreateRenderer(window->window, -1, SDL_RENDERER_SOFTWARE);
    if (!window->renderer) return nullptr;
    window->render = std::make_unique<SdlRender>(window->renderer,
                                                 CPaintManagerUI::GetResourceDll(), window->scale);
    SetWindowIconFromModule(window->window, CPaintManagerUI::GetResourceDll());
    // Where a window can't place itself (Wayland) the compositor's own hit test moves and
    // sizes it; elsewhere the toolkit's drag does (window_drag.h).
    if (IsWaylandVideo()) SDL_SetWindowHitTest(window->window, HitTestCallback, window.get());

    HWND hwnd = window.release();
    Registry& r = Windows();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        hwnd->serial = r.nextSerial++;
        r.live.insert(hwnd);
        r.bySerial[hwnd->serial] = hwnd;
    }
    r.bySdlId[SDL_GetWindowID(hwnd->window)] = hwnd;
    if (owner) owner->OnWindowAttached(hwnd);
    if (hwnd->Send(WM_CREATE) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    return hwnd->destroyed ? nullptr : hwnd;
}

bool IsLiveWindow(HWND window) {
    if (!window) return false;
    Registry& r = Windows();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.live.count(window) != 0;
}

bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Uint32 serial = 0;
    {
        Registry& r = Windows();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!window || !r.live.count(window)) return false;
        serial = window->serial;
    }
    SDL_Event e{};
    e.type = g_postedEvent.load();
    e.user.windowID = serial;
    e.user.code = static_cast<Sint32>(message);
    e.user.data1 = reinterpret_cast<void*>(wParam);
    e.user.data2 = reinterpret_cast<void*>(lParam);
    return e.type != 0 && SDL_PushEvent(&e) == 1;
}

// The end of a window: WM_DESTROY while it still exists, then the window and its renderer
// go, then OnFinalMessage. The handle stays valid memory (marked destroyed) so that a
// manager or a late message holding it finds a dead window, not freed memory.
bool DestroyNativeWindow(HWND window) {
    if (!IsLiveWindow(window) || window->destroyed) return false;
    window->destroyed = true;  // a second DestroyWindow from inside OnDestroy does nothing
    window->Send(WM_DESTROY, 0, 0);
    {
        Registry& r = Windows();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.live.erase(window);
        r.bySerial.erase(window->serial);
    }
    Windows().bySdlId.erase(SDL_GetWindowID(window->window));
    UnexposeWindow(window);
    // The manager outlives its window (it belongs to the window object): it lets go of the
    // host and the render, and its animations stop their timers.
    if (window->manager) window->manager->Init(nullptr, nullptr);
    window->manager = nullptr;
    window->toolTip.reset();
    window->shadow.reset();
    window->render.reset();
    SDL_DestroyRenderer(window->renderer);
    window->renderer = nullptr;
    SDL_DestroyWindow(window->window);
    window->window = nullptr;
    WindowOwner* owner = window->owner;
    window->owner = nullptr;
    if (owner) owner->OnWindowGone(window);
    return true;
}

}  // namespace toolkit

// ---- The loop -------------------------------------------------------------------------------

void toolkit::RunMessageLoop() {
    using namespace toolkit;
    for (;;) {
        if (g_quitPosted.exchange(false)) return;
        // Without a window nothing can end the loop any more: it returns instead.
        if (!AnyLiveWindow()) return;
        PaintAll();
        int64_t wait = NextTimerIn(SDL_GetTicks64());
        // GLib's context (the accessibility bus) is waited for alongside.
        const int64_t glibWait = PrepareAccessibilityWait();
        if (glibWait >= 0 && (wait < 0 || glibWait < wait)) wait = glibWait;
        SDL_Event e;
        int got =
            wait < 0 ? SDL_WaitEvent(&e)
                     : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<int64_t>(wait, 1 << 30)));
        bool running = true;
        if (got) running = Dispatch(e);
        if (running) running = DrainQueue();
        FinishAccessibilityWait();
        if (!running) {
            g_quitPosted = false;
            return;
        }
        FireTimers();
        TrackManagerMoves();
    }
}

void toolkit::ProcessPendingMessages() {
    using namespace toolkit;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_PumpEvents();
    // A WM_QUIT met here is taken off the queue, as a peek would.
    if (!DrainQueue()) g_quitPosted = false;
    PollAccessibility();
    FireTimers();
    PaintAll();
}

// ---- user32 stand-ins ----------------------------------------------------------------------

BOOL ShowWindow(HWND window, int showCommand) {
    if (!toolkit::IsLiveWindow(window) || window->destroyed) return FALSE;
    const bool wasVisible = (SDL_GetWindowFlags(window->window) & SDL_WINDOW_SHOWN) != 0;
    switch (showCommand) {
        case SW_HIDE:
            SDL_HideWindow(window->window);
            break;
        case SW_MINIMIZE:
            SDL_MinimizeWindow(window->window);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            // Shown, out of the task bar if minimised, and raised with the focus.
            SDL_ShowWindow(window->window);
            if (SDL_GetWindowFlags(window->window) & SDL_WINDOW_MINIMIZED)
                SDL_RestoreWindow(window->window);
            SDL_RaiseWindow(window->window);
            break;
        case SW_SHOW:
        default:
            SDL_ShowWindow(window->window);
            break;
    }
    if (window->shadow) window->shadow->Follow();
    window->InvalidateAll();
    return wasVisible ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND window) { return toolkit::DestroyNativeWindow(window) ? TRUE : FALSE; }

void PostQuitMessage(int) {
    // Queued behind what is posted already, and it wakes a loop asleep in SDL_WaitEvent.
    SDL_Event e{};
    e.type = toolkit::g_postedEvent.load();
    e.user.code = WM_QUIT;
    if (e.type == 0 || SDL_PushEvent(&e) != 1) toolkit::g_quitPosted = true;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return toolkit::PostToWindow(window, message, wParam, lParam) ? TRUE : FALSE;
}
