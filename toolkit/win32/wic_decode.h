// Decoding pictures held in memory with the Windows Imaging Component: PNGs (and anything
// else WIC reads) as premultiplied 32-bit pixels, and the palette indices of a GIF's frames
// for the toolkit's own frame composition (gif_composer.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gif_composer.h"

namespace toolkit {

// Premultiplied BGRA, each pixel a little-endian 0xAARRGGBB, top row first.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Each thread decodes with a factory of its own. A thread that ends before the process does
// lets go of it here, before it leaves its COM apartment.
void ReleaseThreadFactory();

// The first frame of the picture. False when WIC can't read it; `image` is then empty.
bool DecodePicture(const void* data, size_t size, PixelImage* image);

// A decoder of the frames of the GIF in `data` (which must outlive it) for GifComposer, on
// the calling thread; it answers false for every frame when WIC can't open the file.
GifFrameDecoder MakeGifFrameDecoder(const void* data, size_t size, const GifInfo& info);

}  // namespace toolkit
