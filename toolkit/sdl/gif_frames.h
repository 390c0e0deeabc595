// Reads a GIF straight from its blocks: the frame timing, and where each frame lies. The
// image decoder rounds small delays up on its own; the window shows each frame for the
// delay the file gives it.
#pragma once

#include <cstddef>
#include <vector>

namespace toolkit {

// One frame as its blocks give it.
struct GifFrameBlocks {
    int delayMs = 100;  // a delay of 0 counts as 100 ms
    int disposal = 0;   // 0 or 1 keep, 2 clear, 3 back to what was there before
    int left = 0, top = 0, width = 0, height = 0;
    size_t control = 0, controlSize = 0;  // its graphic control block; size 0: none
    size_t image = 0, imageEnd = 0;       // its image descriptor up to the end of its data
};

struct GifBlocks {
    int width = 0, height = 0;  // the logical screen
    size_t headerSize = 0;      // the header, screen descriptor and global colour table
    std::vector<GifFrameBlocks> frames;
};

// False when the data isn't a GIF; a file cut short keeps the frames it has whole.
bool ReadGifBlocks(const unsigned char* data, size_t size, GifBlocks* gif);

// Delay of every frame in milliseconds, in file order, with a delay of 0 counted as 100 ms.
// Empty when the data isn't a well-formed GIF.
std::vector<int> ReadGifFrameDelays(const unsigned char* data, size_t size);

}  // namespace toolkit
