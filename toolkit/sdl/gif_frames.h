// Reads the frame timing of a GIF straight from its blocks. The image decoder rounds small
// delays up on its own; the window shows each frame for the delay the file gives it.
#pragma once

#include <cstddef>
#include <vector>

namespace toolkit {

// Delay of every frame in milliseconds, in file order, with a delay of 0 counted as 100 ms.
// Empty when the data isn't a well-formed GIF.
std::vector<int> ReadGifFrameDelays(const unsigned char* data, size_t size);

}  // namespace toolkit
