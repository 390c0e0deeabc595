// Pictures decoded by SDL_image for the toolkit's picture cache and GIF composer
// (UIResources.h, UIGif.h), and decoded pixels handed to SDL as surfaces.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "UIGif.h"
#include "UIResources.h"

namespace toolkit {

// The pictures of the process, shared by every window, decoded by SDL_image as straight
// (not premultiplied) ARGB.
PictureCache& SharedPictures();

// A decoder of the frames of the GIF in `data` (which must outlive it) for GifComposer: each
// frame's rectangle goes to SDL_image as a GIF of its own, which answers its palette indices.
GifFrameDecoder MakeGifFrameDecoder(const unsigned char* data, size_t size, const GifInfo& info);

// An ARGB8888 surface over the picture's pixels, not a copy: it must not outlive `picture`.
// Null when SDL can't make one. Free it with SDL_FreeSurface.
SDL_Surface* SurfaceOver(const DecodedPicture& picture);

}  // namespace toolkit
