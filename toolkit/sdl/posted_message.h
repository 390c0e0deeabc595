// Posted messages and WM_QUIT travel through SDL's queue as events of a type of the
// toolkit's own: they keep their order with the system's events, may come from any thread,
// and wake a loop asleep in SDL_WaitEvent.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "windows.h"

namespace toolkit {

struct PostedMessage {
    uint32_t serial = 0;  // the window's (window_registry.h); 0 for WM_QUIT
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Takes the event type, once, when SDL's video starts; false when SDL has none left.
bool RegisterPostedMessages();
// Queues a message; false before the type is registered or when the queue is full. Any
// thread.
bool PushPostedMessage(const PostedMessage& posted);
// Queues WM_QUIT behind what is posted already; one the queue can't take is kept aside for
// the loop (TakeQuitKeptAside). Any thread.
void PushQuit();
// Whether a WM_QUIT was kept aside since the last call; clears it.
bool TakeQuitKeptAside();
// The message `e` carries; false for an event of another type.
bool ReadPostedMessage(const SDL_Event& e, PostedMessage* out);

}  // namespace toolkit
