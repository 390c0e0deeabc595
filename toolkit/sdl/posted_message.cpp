/*
 * Packs a message into the fields of an SDL user event and unpacks it again, both sides relying on
 * one registered event type that stays 0 until registration succeeds.
 */
#include "posted_message.h"

#include <atomic>

namespace toolkit {
namespace {

std::atomic<Uint32> g_postedEvent{0};      // SDL user event type of posted messages
std::atomic<bool> g_quitKeptAside{false};  // a quit that the queue couldn't take

}  // namespace

bool RegisterPostedMessages() {
    if (g_postedEvent.load() != 0) return true;
    const Uint32 type = SDL_RegisterEvents(1);
    if (type == static_cast<Uint32>(-1)) return false;
    g_postedEvent = type;
    return true;
}

bool PushPostedMessage(const PostedMessage& posted) {
    SDL_Event e{};
    e.type = g_postedEvent.load();
    e.user.windowID = posted.serial;
    e.user.code = static_cast<Sint32>(posted.message);
    e.user.data1 = reinterpret_cast<void*>(posted.wParam);
    e.user.data2 = reinterpret_cast<void*>(posted.lParam);
    // SDL_PushEvent answers 0 for a filtered event and a negative value on error, so only 1 means
    // queued.
    return e.type != 0 && SDL_PushEvent(&e) == 1;
}

void PushQuit() {
    if (!PushPostedMessage({0, WM_QUIT, 0, 0})) g_quitKeptAside = true;
}

// Reading and clearing in one step keeps a quit set meanwhile by another thread from being lost.
bool TakeQuitKeptAside() { return g_quitKeptAside.exchange(false); }

bool ReadPostedMessage(const SDL_Event& e, PostedMessage* out) {
    const Uint32 type = g_postedEvent.load();
    // Without the zero test, an event of type 0 would match before registration.
    if (type == 0 || e.type != type) return false;
    out->serial = e.user.windowID;
    out->message = static_cast<UINT>(e.user.code);
    out->wParam = reinterpret_cast<WPARAM>(e.user.data1);
    out->lParam = reinterpret_cast<LPARAM>(e.user.data2);
    return true;
}

}  // namespace toolkit
