/*
 * Tracks the process's live windows in one shared Registry behind a mutex. RegisterWindow enters a
 * window under its handle, a fresh serial and its SDL id, and UnregisterWindow removes all three.
 * PostToWindow turns a handle into a serial before queuing, and WindowBySerial turns it back on
 * delivery. The SDL id map is used without the lock, so its callers must stay on the UI thread.
 */
#include "window_registry.h"

#include <mutex>
#include <set>
#include <unordered_map>

#include "native_window.h"
#include "posted_message.h"

namespace toolkit {
namespace {

struct Registry {
    std::mutex mutex;
    std::set<HWND> live;                          // guarded by mutex
    std::unordered_map<uint32_t, HWND> bySerial;  // guarded by mutex
    std::unordered_map<Uint32, HWND> bySdlId;     // UI thread only
    // Counts up by one for each registration, starting at 1.
    uint32_t nextSerial = 1;                      // guarded by mutex
};

Registry& Windows() {
    static Registry registry;
    return registry;
}

}  // namespace

uint32_t RegisterWindow(HWND window, Uint32 sdlId) {
    Registry& r = Windows();
    uint32_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        serial = r.nextSerial++;
        r.live.insert(window);
        r.bySerial[serial] = window;
    }
    r.bySdlId[sdlId] = window;
    return serial;
}

void UnregisterWindow(HWND window) {
    Registry& r = Windows();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        r.live.erase(window);
        // Reads the serial from the window itself, so the object must still be intact here.
        r.bySerial.erase(window->Serial());
    }
    r.bySdlId.erase(SDL_GetWindowID(window->SdlWindow()));
}

bool IsLiveWindow(HWND window) {
    if (!window) return false;
    Registry& r = Windows();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Compares the pointer without following it, so a stale handle is fine to ask about.
    return r.live.count(window) != 0;
}

std::vector<HWND> LiveWindows() {
    Registry& r = Windows();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A copy: windows can go while the caller walks it.
    return {r.live.begin(), r.live.end()};
}

bool AnyLiveWindow() {
    Registry& r = Windows();
    std::lock_guard<std::mutex> lock(r.mutex);
    return !r.live.empty();
}

HWND WindowBySdlId(Uint32 id) {
    const auto& map = Windows().bySdlId;
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

HWND WindowBySerial(uint32_t serial) {
    Registry& r = Windows();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.bySerial.find(serial);
    return it == r.bySerial.end() ? nullptr : it->second;
}

bool PostToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    uint32_t serial = 0;
    {
        Registry& r = Windows();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!window || !r.live.count(window)) return false;
        // The window is dereferenced only once found live, under the lock. If it goes before
        // delivery, its serial finds nothing.
        serial = window->Serial();
    }
    return PushPostedMessage({serial, message, wParam, lParam});
}

}  // namespace toolkit
