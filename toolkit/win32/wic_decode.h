// Decoding pictures held in memory with the Windows Imaging Component: PNGs (and anything
// else WIC reads) as premultiplied 32-bit pixels for the toolkit's picture cache, and the
// palette indices of a GIF's frames for its frame composition (UIResources.h, UIGif.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "UIGif.h"
#include "UIResources.h"

namespace toolkit {

// Each thread decodes with a factory of its own. A thread that ends before the process does
// lets go of it here, before it leaves its COM apartment.
void ReleaseThreadFactory();

// The first frame of the picture, premultiplied. False when WIC can't read it; `image` is
// then empty.
bool DecodePicture(const void* data, size_t size, DecodedPicture* image);

// The pictures of the process, shared by every window, decoded by WIC; its workers decode in
// a COM apartment of their own.
PictureCache& SharedPictures();

// A decoder of the frames of the GIF in `data` (which must outlive it) for GifComposer, on
// the calling thread; it answers false for every frame when WIC can't open the file.
GifFrameDecoder MakeGifFrameDecoder(const void* data, size_t size, const GifInfo& info);

}  // namespace toolkit
