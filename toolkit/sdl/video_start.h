// Starting SDL's video for the first window: the hints the toolkit draws with, and the
// refusal of a video driver that would show nothing.
#pragma once

namespace toolkit {

// Sets the hints, starts SDL's video and the posted messages' event type (posted_message.h);
// false when there is no display to show a window on.
bool StartVideo();
// Whether SDL runs on Wayland, where a window can't place itself.
bool IsWaylandVideo();

}  // namespace toolkit
