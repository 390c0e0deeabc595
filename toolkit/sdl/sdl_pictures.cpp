#include "sdl_pictures.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace toolkit {
namespace {

SDL_Surface* LoadImage(const unsigned char* data, size_t size) {
    if (!data || size == 0 || size > INT_MAX) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

// `surface` as ARGB8888: the same surface when it is already, else a converted copy and
// `surface` is freed. Null stays null.
SDL_Surface* ToArgb(SDL_Surface* surface) {
    if (!surface || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

bool DecodeWithSdlImage(const unsigned char* data, size_t size, DecodedPicture* picture) {
    SDL_Surface* loaded = LoadImage(data, size);
    if (!loaded) return false;
    const int w = loaded->w, h = loaded->h;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    // Converted straight into the picture's pixels where SDL can, so that a picture is never
    // held three times over while it is decoded; a palette or a colour key goes the long way.
    const Uint32 format = loaded->format->format;
    bool done = !SDL_ISPIXELFORMAT_INDEXED(format) && !SDL_HasColorKey(loaded) &&
                SDL_ConvertPixels(w, h, format, loaded->pixels, loaded->pitch,
                                  SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
    if (done) {
        SDL_FreeSurface(loaded);
    } else if (SDL_Surface* argb = ToArgb(loaded)) {
        for (int y = 0; y < h; ++y)
            std::memcpy(pixels.data() + static_cast<size_t>(y) * w,
                        static_cast<const unsigned char*>(argb->pixels) + y * argb->pitch,
                        static_cast<size_t>(w) * 4);
        SDL_FreeSurface(argb);
        done = true;
    }
    if (!done) return false;
    picture->width = w;
    picture->height = h;
    picture->pixels = std::move(pixels);
    picture->premultiplied = false;
    return true;
}

// The frame's rectangle as a GIF of its own: the header and global colours of the file, the
// frame's control block and its image placed at 0, 0.
std::vector<unsigned char> OneFrameGif(const unsigned char* data, const GifInfo& gif,
                                       const GifFrameInfo& frame) {
    std::vector<unsigned char> one(data, data + gif.headerSize);
    one[6] = static_cast<unsigned char>(frame.width);
    one[7] = static_cast<unsigned char>(frame.width >> 8);
    one[8] = static_cast<unsigned char>(frame.height);
    one[9] = static_cast<unsigned char>(frame.height >> 8);
    one.insert(one.end(), data + frame.control, data + frame.control + frame.controlSize);
    const size_t image = one.size();
    one.insert(one.end(), data + frame.image, data + frame.imageEnd);
    std::memset(one.data() + image + 1, 0, 4);  // left and top
    one.push_back(0x3B);
    return one;
}

}  // namespace

PictureCache& SharedPictures() {
    // The image library sets itself up on first use without a lock: that happens here,
    // before any decoding thread starts.
    static const int formats = IMG_Init(IMG_INIT_PNG);
    static PictureCache cache(PictureDecoder{DecodeWithSdlImage, {}});
    (void)formats;
    return cache;
}

GifFrameDecoder MakeGifFrameDecoder(const unsigned char* data, size_t size, const GifInfo& info) {
    // Only where the blocks lie is needed here: the composer has the palettes.
    auto blocks = std::make_shared<GifInfo>(info);
    for (GifFrameInfo& frame : blocks->frames) std::vector<uint32_t>().swap(frame.palette);
    std::shared_ptr<const GifInfo> gif = std::move(blocks);
    return [data, size, gif](int index, std::vector<uint8_t>* indices) {
        if (index < 0 || static_cast<size_t>(index) >= gif->frames.size()) return false;
        const GifFrameInfo& frame = gif->frames[static_cast<size_t>(index)];
        if (frame.width <= 0 || frame.height <= 0 || frame.imageEnd > size || gif->headerSize < 13)
            return false;
        const std::vector<unsigned char> one = OneFrameGif(data, *gif, frame);
        SDL_Surface* surface = LoadImage(one.data(), one.size());
        if (!surface) return false;
        // SDL_image reads a GIF's image as its palette indices, one byte each.
        const bool indexed = surface->format->format == SDL_PIXELFORMAT_INDEX8 &&
                             surface->w == frame.width && surface->h == frame.height;
        if (indexed) {
            indices->resize(static_cast<size_t>(frame.width) * frame.height);
            for (int y = 0; y < frame.height; ++y)
                std::memcpy(indices->data() + static_cast<size_t>(y) * frame.width,
                            static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch,
                            static_cast<size_t>(frame.width));
        }
        SDL_FreeSurface(surface);
        return indexed;
    };
}

SDL_Surface* SurfaceOver(const DecodedPicture& picture) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.pixels.data()),
                                              picture.width, picture.height, 32, picture.width * 4,
                                              SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace toolkit
