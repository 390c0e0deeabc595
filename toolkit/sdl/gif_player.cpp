/*
 * Rebuilds the animation's screen by replaying frames in order on one surface. Frame moves from
 * the frame shown to the one asked for, and at each step Dispose undoes the old frame as its
 * disposal says before Draw puts the next one on top. That order matters, because a frame with
 * disposal 3 saves the screen in Draw and Dispose later restores it from saved_.
 */
#include "gif_player.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "picture_store.h"

namespace toolkit {
namespace {

Uint32* Row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<unsigned char*>(s->pixels) + y * s->pitch);
}

}  // namespace

GifPlayer::GifPlayer(const unsigned char* data, size_t size) : data_(data), size_(size) {
    if (!ReadGifBlocks(data, size, &gif_) || gif_.width <= 0 || gif_.height <= 0)
        gif_.frames.clear();
}

GifPlayer::~GifPlayer() {
    if (screen_) SDL_FreeSurface(screen_);
}

SDL_Surface* GifPlayer::Frame(int frame) {
    if (frame < 0 || frame >= FrameCount()) return nullptr;
    if (!screen_) {
        screen_ = SDL_CreateRGBSurfaceWithFormat(0, gif_.width, gif_.height, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        if (!screen_) return nullptr;
    }
    // Earlier screens aren't kept, so going back clears everything and replays from frame 0. With
    // frame 5 shown, asking for 2 draws 0, 1 and 2; asking for 5 again skips the loop and returns
    // the screen as it is.
    if (shown_ < 0 || frame < shown_) {
        SDL_FillRect(screen_, nullptr, 0);
        saved_.clear();
        shown_ = -1;
    }
    while (shown_ < frame) {
        if (shown_ >= 0) Dispose(gif_.frames[static_cast<size_t>(shown_)]);
        Draw(gif_.frames[static_cast<size_t>(++shown_)]);
    }
    return screen_;
}

void GifPlayer::Dispose(const GifFrameBlocks& frame) {
    if (frame.disposal == 3) {
        // Draw filled saved_ just before this frame went on, so copying it back removes the frame
        // and leaves what lay beneath.
        if (saved_.size() == static_cast<size_t>(gif_.width) * gif_.height)
            for (int y = 0; y < gif_.height; ++y)
                std::copy_n(saved_.data() + static_cast<size_t>(y) * gif_.width, gif_.width,
                            Row(screen_, y));
        return;
    }
    if (frame.disposal != 2) return;
    const SDL_Rect area{frame.left, frame.top, frame.width, frame.height};
    SDL_FillRect(screen_, &area, 0);  // clipped to the screen
}

// The frame's own rectangle goes to the image decoder as a GIF of its own: the header and
// global colours of the file, the frame's control block and its image placed at 0, 0.
void GifPlayer::Draw(const GifFrameBlocks& frame) {
    // The copy is made before the checks and decoding below, so that disposal finds it even when
    // the frame turns out empty or undecodable.
    if (frame.disposal == 3) {
        saved_.resize(static_cast<size_t>(gif_.width) * gif_.height);
        for (int y = 0; y < gif_.height; ++y)
            std::copy_n(Row(screen_, y), gif_.width,
                        saved_.data() + static_cast<size_t>(y) * gif_.width);
    }
    if (frame.width <= 0 || frame.height <= 0) return;
    std::vector<unsigned char> one(data_, data_ + gif_.headerSize);
    // Bytes 6 to 9 hold the logical screen's size, low byte first; they become the frame's own
    // size, so a width of 300 is written as 44 and 1.
    one[6] = static_cast<unsigned char>(frame.width);
    one[7] = static_cast<unsigned char>(frame.width >> 8);
    one[8] = static_cast<unsigned char>(frame.height);
    one[9] = static_cast<unsigned char>(frame.height >> 8);
    one.insert(one.end(), data_ + frame.control, data_ + frame.control + frame.controlSize);
    const size_t image = one.size();
    one.insert(one.end(), data_ + frame.image, data_ + frame.imageEnd);
    // The four bytes after the image's marker byte are its position, cleared so that the image
    // fills the small screen from its corner.
    std::memset(one.data() + image + 1, 0, 4);  // left and top
    one.push_back(0x3B);

    SDL_RWops* rw = SDL_RWFromConstMem(one.data(), static_cast<int>(one.size()));
    SDL_Surface* pixels = ToArgb(rw ? IMG_Load_RW(rw, 1) : nullptr);
    // A frame that can't be decoded leaves the screen as it was.
    if (!pixels) return;
    const int x0 = std::max(frame.left, 0), y0 = std::max(frame.top, 0);
    // The copy stops at the frame's edge, the decoded picture's edge or the screen's, whichever
    // comes first: a frame 10 wide at left 8 on a screen 12 wide fills columns 8 to 11.
    const int x1 = std::min({frame.left + frame.width, frame.left + pixels->w, gif_.width});
    const int y1 = std::min({frame.top + frame.height, frame.top + pixels->h, gif_.height});
    for (int y = y0; y < y1; ++y) {
        const Uint32* from = Row(pixels, y - frame.top);
        Uint32* to = Row(screen_, y);
        for (int x = x0; x < x1; ++x) {
            const Uint32 p = from[x - frame.left];
            if (p >> 24) to[x] = p;  // GIF pixels are opaque or transparent
        }
    }
    SDL_FreeSurface(pixels);
}

}  // namespace toolkit
