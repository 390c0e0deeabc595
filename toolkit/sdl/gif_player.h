// Plays a GIF one frame at a time: each frame is decoded when it is shown and drawn over
// what the frames before it left, after their disposal, so an animation holds one screen
// of pixels and not every frame decoded.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "gif_frames.h"

namespace toolkit {

class GifPlayer {
public:
    // The data must outlive the player.
    GifPlayer(const unsigned char* data, size_t size);
    ~GifPlayer();
    GifPlayer(const GifPlayer&) = delete;
    GifPlayer& operator=(const GifPlayer&) = delete;

    int FrameCount() const { return static_cast<int>(gif_.frames.size()); }
    // The screen after frame `frame`, as ARGB8888 with transparency; null when out of range
    // or the screen can't be had. Going forward costs a frame each; going back starts again
    // from the first. The surface stays the same for the player's life.
    SDL_Surface* Frame(int frame);

private:
    void Dispose(const GifFrameBlocks& frame);
    void Draw(const GifFrameBlocks& frame);

    const unsigned char* data_;
    size_t size_;
    GifBlocks gif_;
    SDL_Surface* screen_ = nullptr;
    std::vector<Uint32> saved_;  // the screen before the frame shown, for disposal 3
    int shown_ = -1;
};

}  // namespace toolkit
