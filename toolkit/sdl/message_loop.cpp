// The loop shared by every window of the process: SDL events and posted messages in, each
// to the window it is meant for; paints and timer ticks out. It sleeps in SDL_WaitEvent
// whenever no timer is running.
#include <SDL.h>

#include <algorithm>

#include "UIDriver.h"
#include "atk_bridge.h"
#include "native_window.h"
#include "posted_message.h"
#include "window_registry.h"

namespace toolkit {
namespace {

// The window an event of the system is meant for, by its SDL window id; 0 for none.
Uint32 TargetWindowId(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT:
            return e.window.windowID;
        case SDL_MOUSEMOTION:
            return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return e.button.windowID;
        case SDL_KEYDOWN:
            return e.key.windowID;
        default:
            return 0;
    }
}

// Hands an event to its window; false when it was WM_QUIT.
bool Dispatch(const SDL_Event& e) {
    PostedMessage posted;
    if (ReadPostedMessage(e, &posted)) {
        if (posted.message == WM_QUIT) return false;
        if (HWND window = WindowBySerial(posted.serial))
            window->HandlePosted(posted.message, posted.wParam, posted.lParam);
        return true;
    }
    if (e.type == SDL_QUIT || e.type == SDL_SYSWMEVENT) {
        // A termination request closes every window; a window system's event may concern
        // any. A window may destroy another meanwhile.
        for (HWND live : LiveWindows())
            if (IsLiveWindow(live)) live->HandleEvent(e);
        return true;
    }
    const Uint32 id = TargetWindowId(e);
    if (id == 0) return true;
    if (HWND window = WindowBySdlId(id)) {
        window->HandleEvent(e);
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        // Not a window of the registry: perhaps a window's tooltip.
        for (HWND live : LiveWindows()) live->HandleForeignExpose(id);
    }
    return true;
}

// Dispatches what is queued now; false when WM_QUIT was met.
bool DrainQueue() {
    SDL_Event e;
    bool running = true;
    while (running && SDL_PollEvent(&e)) running = Dispatch(e);
    return running;
}

void PaintAll() {
    for (HWND window : LiveWindows()) window->PaintDirty();
}

// Milliseconds until some window wants the loop back (0: now), or -1.
int64_t NextWakeIn(uint64_t now) {
    int64_t next = -1;
    for (HWND window : LiveWindows()) {
        const int64_t in = window->NextWakeIn(now);
        if (in >= 0 && (next < 0 || in < next)) next = in;
    }
    return next;
}

void FireTimers() {
    const uint64_t now = SDL_GetTicks64();
    for (HWND window : LiveWindows())
        if (IsLiveWindow(window)) window->FireDueTimers(now);
}

void FollowManagerMoves() {
    for (HWND window : LiveWindows()) window->FollowManagerMove();
}

}  // namespace

void RunMessageLoop() {
    for (;;) {
        if (TakeQuitKeptAside()) return;
        // Without a window nothing can end the loop any more: it returns instead.
        if (!AnyLiveWindow()) return;
        PaintAll();
        int64_t wait = NextWakeIn(SDL_GetTicks64());
        // GLib's context (the accessibility bus) is waited for alongside.
        const int64_t glibWait = PrepareAccessibilityWait();
        if (glibWait >= 0 && (wait < 0 || glibWait < wait)) wait = glibWait;
        SDL_Event e;
        const int got =
            wait < 0 ? SDL_WaitEvent(&e)
                     : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<int64_t>(wait, 1 << 30)));
        bool running = true;
        if (got) running = Dispatch(e);
        if (running) running = DrainQueue();
        FinishAccessibilityWait();
        if (!running) {
            TakeQuitKeptAside();  // this quit ends the loop; none waits behind it
            return;
        }
        FireTimers();
        FollowManagerMoves();
    }
}

void ProcessPendingMessages() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_PumpEvents();
    // A WM_QUIT met here is taken off the queue, as a peek would.
    if (!DrainQueue()) TakeQuitKeptAside();
    PollAccessibility();
    FireTimers();
    PaintAll();
}

}  // namespace toolkit
